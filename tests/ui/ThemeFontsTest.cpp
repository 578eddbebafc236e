/*
 * Checks the theme's four font getters and the typeface slots behind them. Before
 * `loadPanelTypefaces`, the getters fall back to family names plus a bold flag. After loading,
 * they use the slot typefaces. Heights never go below 10. Deleting the releaser empties the slots,
 * and a later load fills them with new typefaces while older fonts keep drawing. The slots are
 * global state shared between tests, so each test that needs them empty or loaded sets that up
 * itself. The last test scans the help texts and the sources' string literals and requires a glyph
 * for every visible non-ASCII character in both sans faces.
 */
#include "KitTestSupport.h"

#include "core/HelpTexts.h"
#include "support/ParameterTable.h"
#include "ui/kit/OmbrivaleTheme.h"

#include <set>

namespace
{
using vf::test::KitTest;
namespace theme = OmbrivaleTheme;

// Pairs each font getter with access to its global slot, so one loop can build fonts, read a slot
// or empty it.
struct Getter
{
    const char* name;
    juce::Font (*font)(float);
    // Returns a reference to the slot, so assigning through it changes the typeface that later
    // fonts get.
    juce::Typeface::Ptr& (*slot)();
};

const Getter getters[] = {
    {"sans", theme::sans, theme::sansTypeface},
    {"sansBold", theme::sansBold, theme::sansBoldTypeface},
    {"mono", theme::mono, theme::monoTypeface},
    {"monoBold", theme::monoBold, theme::monoBoldTypeface},
};

// Puts all four slots back to nullptr, the state before any load.
void emptySlots()
{
    for (const auto& getter : getters)
        getter.slot() = nullptr;
}

using ThemeFonts = KitTest;

TEST_F(ThemeFonts, FallbacksBeforeLoadingByFamilyAndBoldFlag)
{
    emptySlots();
    // The fallback sans family is whatever the platform default sans serif name is, so it is read
    // at run time.
    const juce::String defaultSans = juce::Font::getDefaultSansSerifFontName();
    const struct
    {
        juce::Font font;
        juce::String family;
        bool bold;
    } cases[] = {
        {theme::sans(12.0f), defaultSans, false},
        {theme::sansBold(12.0f), defaultSans, true},
        {theme::mono(12.0f), "JetBrains Mono", false},
        {theme::monoBold(12.0f), "JetBrains Mono", true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.font.getTypefaceName(), c.family);
        EXPECT_EQ(c.font.isBold(), c.bold) << c.family;
        EXPECT_FLOAT_EQ(c.font.getHeight(), 12.0f);
    }

    // Only the sans slot filled: sans bold is the sans typeface with the bold flag.
    theme::loadPanelTypefaces();
    const auto sansName = theme::sansTypeface()->getName();
    theme::sansBoldTypeface() = nullptr;
    const auto bold = theme::sansBold(12.0f);
    EXPECT_EQ(bold.getTypefaceName(), sansName);
    EXPECT_TRUE(bold.isBold());
    // Reload so the slots end this test filled.
    theme::loadPanelTypefaces();
}

TEST_F(ThemeFonts, HeightIsAtLeastTen)
{
    // Pairs of asked and expected heights. 8 and -3 rise to 10, while 10.5 and 30 pass through
    // unchanged.
    const std::pair<float, float> heights[] = {
        {8.0f, 10.0f}, {-3.0f, 10.0f}, {10.0f, 10.0f}, {10.5f, 10.5f}, {30.0f, 30.0f}};
    // The clamp must hold both with empty slots and with loaded typefaces.
    for (const bool loaded : {false, true})
    {
        if (loaded)
            theme::loadPanelTypefaces();
        else
            emptySlots();
        for (const auto& getter : getters)
            for (const auto& [asked, expected] : heights)
                EXPECT_FLOAT_EQ(getter.font(asked).getHeight(), expected)
                    << getter.name << " at " << asked << (loaded ? " loaded" : " before loading");
    }
}

TEST_F(ThemeFonts, LoadedFontsUseTheEmbeddedTypefaces)
{
    theme::loadPanelTypefaces();
    const struct
    {
        const Getter& getter;
        const char* family;
        const char* style;
    } cases[] = {
        {getters[0], "Noto Sans CJK JP", "Regular"},
        {getters[1], "Noto Sans CJK JP", "Bold"},
        {getters[2], "JetBrains Mono", "Regular"},
        {getters[3], "JetBrains Mono", "Bold"},
    };
    for (const auto& c : cases)
    {
        const auto font = c.getter.font(14.0f);
        ASSERT_NE(c.getter.slot(), nullptr) << c.getter.name;
        // The font must hold the very typeface object in the slot, not just one with the same
        // name.
        EXPECT_EQ(font.getTypefacePtr(), c.getter.slot()) << c.getter.name;
        EXPECT_EQ(font.getTypefaceName(), c.family) << c.getter.name;
        EXPECT_EQ(font.getTypefaceStyle(), c.style) << c.getter.name;
    }

    // Kerning keeps the typeface and widens the text.
    const auto plain = theme::monoBold(15.0f);
    const auto kerned = plain.withExtraKerningFactor(0.18f);
    EXPECT_EQ(kerned.getTypefacePtr(), theme::monoBoldTypeface());
    // Extra kerning scales with the font height. At 15, the three characters must gain more than 4
    // units of width in total.
    EXPECT_GT(theme::textWidth(kerned, "OSC"), theme::textWidth(plain, "OSC") + 4.0f);
    // Monospaced: every character as wide as the next.
    EXPECT_FLOAT_EQ(theme::textWidth(plain, "iiii"), theme::textWidth(plain, "WWWW"));
}

TEST_F(ThemeFonts, ReleaserEmptiesTheSlotsAndTheNextLoadMakesANewOne)
{
    theme::loadPanelTypefaces();
    // The releaser is the object whose deletion empties the slots. It must exist once typefaces
    // are loaded.
    auto* releaser = theme::detail::currentReleaser();
    ASSERT_NE(releaser, nullptr);
    const auto madeBefore = theme::sans(14.0f);

    delete releaser; // what JUCE's shutdown does
    EXPECT_EQ(theme::detail::currentReleaser(), nullptr);
    for (const auto& getter : getters)
        EXPECT_EQ(getter.slot(), nullptr) << getter.name;
    // madeBefore was built before the slots were emptied, yet must still measure text.
    EXPECT_GT(theme::textWidth(madeBefore, "VIREN"), 0.0f) << "a font keeps its typeface alive";

    theme::loadPanelTypefaces();
    // A load after release must create a new releaser and refill every slot.
    EXPECT_NE(theme::detail::currentReleaser(), nullptr);
    for (const auto& getter : getters)
        EXPECT_NE(getter.slot(), nullptr) << getter.name;
}

TEST_F(ThemeFonts, ASecondLoadLeavesEarlierFontsDrawing)
{
    theme::loadPanelTypefaces();
    const auto first = theme::sansBold(20.0f);
    theme::loadPanelTypefaces();
    const auto second = theme::sansBold(20.0f);
    // Each load makes new typeface objects rather than reusing the earlier ones.
    EXPECT_NE(first.getTypefacePtr(), second.getTypefacePtr());
    EXPECT_GT(theme::textWidth(first, "VIREN FLUX"), 0.0f);
    // Old and new fonts must measure the same, since both come from the same embedded face.
    EXPECT_FLOAT_EQ(theme::textWidth(first, "VIREN FLUX"), theme::textWidth(second, "VIREN FLUX"));
}

// ---------------------------------------------------------------------------------------------
// Every Japanese text of the project must be drawable: JUCE 7 draws a character the typeface
// lacks as nothing.

/** The non-ASCII characters inside the string literals of a C++ source. */
void addLiteralCharacters(const juce::String& source, std::set<juce::juce_wchar>& into)
{
    // A small lexer that tells code, string and character literals, and both comment kinds apart.
    // Only literal contents are collected.
    enum
    {
        code,
        string,
        character,
        lineComment,
        blockComment
    } state = code;
    for (auto p = source.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        switch (state)
        {
        case code:
            if (c == '"')
                state = string;
            else if (c == '\'')
                state = character;
            else if (c == '/' && *p == '/')
                state = lineComment;
            else if (c == '/' && *p == '*')
                state = blockComment;
            break;
        case string:
        case character:
            // A backslash consumes the escaped character too, so an escaped quote such as \" does
            // not end the literal.
            if (c == '\\')
                p.getAndAdvance();
            else if ((state == string && c == '"') || (state == character && c == '\''))
                state = code;
            else if (c > 0x7e)
                into.insert(c);
            break;
        case lineComment:
            if (c == '\n')
                state = code;
            break;
        case blockComment:
            if (c == '*' && *p == '/')
            {
                p.getAndAdvance();
                state = code;
            }
            break;
        }
    }
}

// The union of non-ASCII characters from every parameter's Japanese help text and every string
// literal under the scanned source folders.
std::set<juce::juce_wchar> projectTextCharacters()
{
    std::set<juce::juce_wchar> chars;
    const auto addText = [&chars](const juce::String& text)
    {
        for (auto p = text.getCharPointer(); !p.isEmpty();)
            if (const auto c = p.getAndAdvance(); c > 0x7e)
                chars.insert(c);
    };

    // The help texts of every parameter.
    const auto parameters = vf::test::readExpectedParameters(VF_TEST_DATA_DIR "/parameters.tsv");
    // Without rows, the help-text part would add nothing and the check would pass trivially.
    EXPECT_FALSE(parameters.empty());
    for (const auto& row : parameters)
        if (const auto pair = findHelpText(row.id); pair.japanese != nullptr)
            addText(juce::String(juce::CharPointer_UTF8(pair.japanese)));

    // Every other text of the sources, so that new tables join by themselves.
    for (const char* folder : {"core", "ui", "presets", "arp"})
        for (const auto& entry :
             juce::RangedDirectoryIterator(vf::test::sourceRoot().getChildFile(folder), true, "*.cpp;*.h"))
            addLiteralCharacters(entry.getFile().loadFileAsString(), chars);
    return chars;
}

// A character counts as drawable only if it maps to exactly one glyph whose outline has non-empty
// bounds. A missing glyph draws as nothing.
bool hasOutline(const juce::Typeface::Ptr& typeface, juce::juce_wchar c)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions(juce::String::charToString(c), glyphs, offsets);
    juce::Path outline;
    return glyphs.size() == 1 && typeface->getOutlineForGlyph(glyphs[0], outline) && !outline.getBounds().isEmpty();
}

TEST_F(ThemeFonts, EveryJapaneseTextOfTheProjectHasGlyphsInBothSansFaces)
{
    theme::loadPanelTypefaces();
    const auto chars = projectTextCharacters();
    EXPECT_GT(chars.size(), 100u) << "the help texts alone hold more characters";

    // Whitespace, the ideographic space and the no-break space have no ink, so they are not
    // required to have outlines.
    const auto isBlank = [](juce::juce_wchar c)
    { return juce::CharacterFunctions::isWhitespace(c) || c == 0x3000 || c == 0x00a0; };
    for (const auto* slot : {&theme::sansTypeface(), &theme::sansBoldTypeface()})
    {
        // The check itself sees a missing glyph.
        EXPECT_FALSE(hasOutline(*slot, 0xe000));
        juce::String missing;
        for (const auto c : chars)
            if (!isBlank(c) && !hasOutline(*slot, c))
                missing << juce::String::charToString(c) << " (U+" << juce::String::toHexString((int) c) << ") ";
        EXPECT_TRUE(missing.isEmpty()) << (*slot)->getStyle() << " lacks: " << missing
                                       << "(run tools/fonts/make_font_subsets.py --collect, then without options)";
    }
}
} // namespace
