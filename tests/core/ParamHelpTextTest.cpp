/*
 * Checks the help-text lookup for parameter ids and how the language of that text is chosen.
 * findHelpText gives an English and Japanese pair for an id, and helpText, pickText and tr pick
 * one member of such a pair through useEnglish(). isJapaneseLanguage reads a language tag, and
 * languageFromLocaleVariables and systemUiLanguage derive that tag from LANGUAGE, LC_ALL,
 * LC_MESSAGES and LANG. The full test walks every row of parameters.tsv, so a new parameter needs
 * help text in both languages or an entry in the unexplained set.
 */
#include "core/HelpTexts.h"
#include "core/InterfaceLanguage.h"
#include "platform/Environment.h"
#include "platform/UiLanguage.h"
#include "support/ParameterTable.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Decodes the u8 literals and the table's Japanese texts as UTF-8, so comparisons are between
// decoded strings and not char pointers or raw bytes.
juce::String utf8(const char* text)
{
    return juce::String(juce::CharPointer_UTF8(text));
}

// The cases show that an id is matched against rows in order and the first match wins:
// "osca_phase_rand" gets the random-phase text rather than the PHASE row, and PHASE reads
// differently for an OSC and an LFO. Ids with no help, including unknown ones, give an empty
// English text.
TEST(ParamHelpTextTest, RowsAreTriedFromTheTop)
{
    struct Case
    {
        const char* id;
        const char* english;
    };
    const Case cases[] = {
        {"osca_phase_rand", "RANDOM PHASE: each note starts the wave at a random point"},
        {"osca_phase", "PHASE: where in the wave a note starts"},
        {"lfo2_phase", "PHASE: where in the shape it starts"},
        {"osca_level", "Level"},
        {"noise_level", "Level"},
        {"osca_warp1_amt", "How much WARP"},
        {"oscc_warp2_type", "WARP: bends how the wave is read. SYNC, FM and RM are heavy: use them when needed"},
        {"oscb_warp1_src", "WARP SOURCE: the OSC that FM / RM uses"},
        {"oscb_pan", "PAN: this OSC's left / right place (with VIREN off)"},
        {"flt1_on", "Turns this filter on or off"},
        {"flt_blend", "BLEND: FILTER 1 against 2 in PARALLEL"},
        {"flt1_mode", "MODE: low pass (LP), high pass (HP) and so on"},
        {"flt2_env_amt", "ENV AMT: how far ENV 2 moves CUTOFF"},
        {"lfo1_mode", "MODE: LOOP repeats, ONE SHOT runs once"},
        {"rnd2_mode", "MODE: S&H steps, SMOOTH glides"},
        {"rnd1_period", "RATE: the length of one cycle; turning right is faster"},
        {"lfo8_note", "RATE: the length of one cycle; turning right is faster"},
        {"env4_curve_d", "CURVE: how the stage bends; 0 is straight"},
        {"env1_delay", "DELAY: the time before it starts"},
        {"fx_delay_mix", "MIX: the echoes' level; 100 is as loud as the sound"},
        {"fx_reverb_mix", "MIX: how much of the effect"},
        {"fx_delay_time", "VIREN DELAY: echoes from the sound's place. MIX sets their level, FEEDBACK how long, MOVE "
                          "moves them"},
        {"fx_delay_move_note", "M.SPEED: how long one MOVE cycle takes (it starts on the bar)"},
        {"fx_drive_on", "DRIVE: distortion. TYPE sets its kind, TONE its brightness"},
        {"fx_filter_cutoff", "FILTER: a filter on the whole sound"},
        {"play_mode", "MODE: POLY plays chords, MONO one note, LEGATO glides between joined notes"},
        {"seq_density", "DENSITY: how many steps RANDOM's phrase fills"},
        {"osca_unison", ""},
        {"osca_pos", ""},
        {"out", ""},
        {"not_a_parameter", ""},
    };
    for (const auto& c : cases)
    {
        const auto pair = findHelpText(c.id);
        EXPECT_EQ(juce::String(pair.english), c.english) << c.id;
        // The two members are absent together, so a caller may test either one.
        EXPECT_EQ(pair.japanese == nullptr, pair.english == nullptr) << c.id;
    }
}

TEST(ParamHelpTextTest, JapaneseTwins)
{
    // Several ids here differ from those in the English cases (osca_pan against oscb_pan, flt2_on
    // against flt1_on), so shared rows are checked across more than one OSC or filter.
    const std::pair<const char*, const char*> cases[] = {
        {"osca_pan", u8"PAN: この OSC の左右の位置（VIREN がオフのとき）"},
        {"oscb_warp2_amt", u8"WARP の量"},
        {"sub_level", u8"音量"},
        {"flt2_on", u8"このフィルターを通す・通さない"},
        {"env1_curve_a", u8"CURVE: その段の曲がり方。0 で直線"},
        {"rnd1_mode", u8"MODE: S&H は段々に、SMOOTH はなめらかに変わる"},
        {"quality", u8"QUALITY: フィルターと DRIVE のオーバーサンプリング（ECO 1 倍 / NORMAL 2 倍 / HIGH 4 倍）"},
    };
    for (const auto& [id, japanese] : cases)
        EXPECT_EQ(utf8(findHelpText(id).japanese), utf8(japanese)) << id;
}

TEST(ParamHelpTextTest, EveryParameterHasHelpButTheUnexplainedOnes)
{
    // Ids that must have no help in either language; helpText must also be empty for them.
    std::set<juce::String> unexplained{"out",         "viren_on",   "viren_x",    "viren_y",  "unison_spread",
                                       "space",       "sub_dest",   "noise_dest", "osca_on",  "oscb_on",
                                       "oscc_on",     "osca_pos",   "oscb_pos",   "oscc_pos", "osca_unison",
                                       "oscb_unison", "oscc_unison"};
    for (int n = 1; n <= 4; ++n)
        unexplained.insert("macro" + juce::String(n));
    // Gives mod01_amt to mod64_amt; the padding matches the two-digit ids.
    for (int row = 1; row <= 64; ++row)
        unexplained.insert("mod" + juce::String(row).paddedLeft('0', 2) + "_amt");

    const auto parameters = vf::test::readExpectedParameters(VF_TEST_DATA_DIR "/parameters.tsv");
    // A changed parameter count stops the test here, so the unexplained set gets looked at
    // together with the new table.
    ASSERT_EQ(parameters.size(), 373u);
    for (const auto& p : parameters)
    {
        const juce::String id(p.id);
        const auto pair = findHelpText(id);
        const auto english = juce::String(pair.english), japanese = utf8(pair.japanese);
        if (unexplained.count(id) != 0)
        {
            EXPECT_TRUE(english.isEmpty() && japanese.isEmpty()) << id;
            EXPECT_TRUE(helpText(id).isEmpty()) << id;
            continue;
        }

        ASSERT_TRUE(english.isNotEmpty() && japanese.isNotEmpty()) << id;
        // helpText follows the running environment's language, so the expected member depends on
        // useEnglish() rather than on a fixed language.
        EXPECT_EQ(helpText(id), useEnglish() ? english : japanese) << id;
        // A row whose Japanese slot held the English text fails here.
        EXPECT_NE(japanese, english) << id;

        // A twin starts with its English text's upper-case term and colon, in Latin letters.
        const auto term = english.upToFirstOccurrenceOf(":", true, false);
        // The term keeps its colon. For "MIX: how much of the effect" the term is "MIX:", and
        // "MIX" holds only capitals, so the Japanese must start with "MIX: ". "How much WARP" has
        // no colon and is skipped. "ENV AMT:", "M.SPEED:" and "FEEDBACK:"-style terms pass because
        // space, dot and slash are allowed.
        if (english.contains(":") && term.dropLastCharacters(1).containsOnly("ABCDEFGHIJKLMNOPQRSTUVWXYZ ./"))
        {
            EXPECT_TRUE(japanese.startsWith(term + " ")) << id << ": " << japanese;
        }
    }
}

TEST(ParamHelpTextTest, JapaneseIsChosenByTheLanguageTag)
{
    // A tag counts as Japanese when, ignoring case and surrounding whitespace, it is "ja" alone or
    // "ja" followed by '-' or '_'. "jam", "jax" and "ja." are rejected, and so is a "ja" that does
    // not come first ("zh-ja").
    const std::pair<const char*, bool> cases[] = {
        {"ja-JP", true},           {"JA", true},   {"ja_JP", true},  {"  ja \t", true}, {"ja", true},  {"jam", false},
        {"en-US", false},          {"ja.", false}, {"jax", false},   {"", false},       {"en", false}, {"j", false},
        {"Japanese-Japan", false}, {"ja-", true},  {"zh-ja", false},
    };
    for (const auto& [tag, japanese] : cases)
        EXPECT_EQ(isJapaneseLanguage(tag), japanese) << '"' << tag << '"';
}

TEST(ParamHelpTextTest, PickTextChoosesOneMemberOfThePair)
{
    const char* japanese = u8"音量";
    // A true first argument picks the English member.
    EXPECT_EQ(pickText(true, japanese, "Level"), "Level");
    EXPECT_EQ(pickText(false, japanese, "Level"), utf8(japanese));
    // Two characters, not the UTF-8 byte count, which shows the result is decoded text.
    EXPECT_EQ(pickText(false, japanese, "Level").length(), 2);
    // A missing member gives an empty string. There is no fallback to the other language.
    EXPECT_EQ(pickText(false, nullptr, "Level"), "");
    EXPECT_EQ(pickText(true, japanese, nullptr), "");
    EXPECT_EQ(tr(japanese, "Level"), useEnglish() ? "Level" : utf8(japanese));
}

TEST(ParamHelpTextTest, LocaleVariablesNameTheLanguage)
{
    struct Case
    {
        const char *language, *lcAll, *lcMessages, *lang;
        const char* expected;
    };
    // The cases give the order. LANGUAGE comes first, but only its first colon-separated entry,
    // and an empty one (":en") falls through. Then LC_ALL, LC_MESSAGES and LANG are tried, and the
    // first non-empty value wins. The encoding after '.' and the modifier after '@' are cut. "C"
    // stays "C", and all empty gives "".
    const Case cases[] = {
        {"", "", "", "ja_JP.UTF-8", "ja_JP"},
        {"", "", "ja_JP.eucJP@cjknarrow", "en_US.UTF-8", "ja_JP"},
        {"", "en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", "en_GB"},
        {"ja:en_US", "en_US.UTF-8", "", "", "ja"},
        {"", "", "", "C", "C"},
        {"", "", "", "de_DE@euro", "de_DE"},
        {"", "", "", "", ""},
        {":en", "", "", "ja_JP", "ja_JP"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vf::platform::languageFromLocaleVariables(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << c.language << " | " << c.lcAll << " | " << c.lcMessages << " | " << c.lang;
}

#if JUCE_LINUX
TEST(ParamHelpTextTest, LinuxReadsTheLocaleVariables)
{
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // The four variables are saved here and written back at the end, so later tests see the
    // original environment. Only EXPECTs come between, so the restore always runs.
    std::vector<juce::String> saved;
    for (const char* name : names)
        saved.push_back(vf::platform::getEnvironmentVariable(name));

    auto set = [&](const char* language, const char* lcAll, const char* lcMessages, const char* lang)
    {
        const char* values[] = {language, lcAll, lcMessages, lang};
        for (size_t i = 0; i < 4; ++i)
            vf::platform::setEnvironmentVariable(names[i], values[i]);
    };

    set("", "", "", "ja_JP.UTF-8");
    EXPECT_EQ(vf::platform::systemUiLanguage(), "ja_JP");
    EXPECT_TRUE(isJapaneseLanguage(vf::platform::systemUiLanguage()));
    set("", "en_US.UTF-8", "", "ja_JP.UTF-8");
    // LC_ALL outranks LANG, so the Japanese LANG is ignored.
    EXPECT_FALSE(isJapaneseLanguage(vf::platform::systemUiLanguage()));
    set("", "", "", "");
    // With every variable empty, systemUiLanguage gives "en" where languageFromLocaleVariables
    // gives "".
    EXPECT_EQ(vf::platform::systemUiLanguage(), "en");

    for (size_t i = 0; i < 4; ++i)
        vf::platform::setEnvironmentVariable(names[i], saved[i]);
}
#endif
} // namespace
