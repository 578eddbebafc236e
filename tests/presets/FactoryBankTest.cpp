// The factory bank as a musician meets it: the nine categories filled, every name and line of
// description in place, INIT exactly the instrument's defaults, and every EXTRA element made of
// things the instrument honours (a misspelt table, source or destination is silently dropped
// when a sound loads, so the bank is checked here instead).

#include "FactoryPackData.h"
#include "presets/PresetPackData.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// The nine categories every preset after INIT must use. Each needs at least 8 presets, so 9 × 8 =
// 72 presets plus INIT make the 73 that the first test requires.
const juce::StringArray standardCategories{"BASS", "LEAD", "PAD", "PLUCK", "KEYS", "BELL", "ARP", "FX", "MOTION"};

// Parses the embedded factory pack once and hands every test the same PresetPack. Because the pack
// is a function-local static, the parse, and the EXPECT on its result, runs only in the first test
// that asks for it.
const PresetPack& factoryPack()
{
    static const PresetPack pack = []
    {
        PresetPack p;
        // A failed parse is reported but not fatal: the lambda still returns whatever p holds, so
        // later checks show what was read.
        EXPECT_EQ(parsePackData(FactoryPackData::factory_vflux, FactoryPackData::factory_vfluxSize, p), presetRead);
        return p;
    }();
    return pack;
}

// The wavetable names an OSC element's table may use. The last test compares this count with the
// distinct tables the bank uses, so each name must appear in some preset or be oscillator A's
// default.
juce::StringArray tableNames()
{
    return {"BASIC SINE-SAW", "BASIC PULSE",        "BASIC SYNC",    "BASIC FOLD",      "ANALOG WARM SAW",
            "ANALOG PWM",     "ANALOG TRI-SQUARE",  "ANALOG RESO",   "DIGITAL BITS",    "DIGITAL FM 2:1",
            "DIGITAL FM 3:1", "DIGITAL PHASE DIST", "VOCAL AEIOU",   "VOCAL FEMALE",    "VOCAL BREATH",
            "VOCAL CHOIR",    "ORGANIC DRAWBAR",    "ORGANIC REED",  "ORGANIC BELLOWS", "ORGANIC STRING",
            "METAL BELL",     "METAL RING",         "METAL GONG",    "METAL WIRE",      "TEXTURE NOISE CYCLE",
            "TEXTURE GRAIN",  "TEXTURE BLUR",       "TEXTURE STEPS", "VIREN NEAR-FAR",  "VIREN AIR",
            "VIREN HALO",     "VIREN ECHO"};
}

// Valid values for a MOD element's src: ENV2 to ENV6, LFO1 to LFO8 from the loop, then 14 more, 27
// in all. MACRO1 to MACRO4 are also what the renamed-macro check looks for.
juce::StringArray modSources()
{
    juce::StringArray s{"ENV2", "ENV3", "ENV4", "ENV5", "ENV6"};
    for (int i = 1; i <= 8; ++i)
        s.add("LFO" + juce::String(i));
    s.addArray({"RND1", "RND2", "MACRO1", "MACRO2", "MACRO3", "MACRO4", "VELOCITY", "RELEASE VELOCITY", "KEY",
                "MOD WHEEL", "PITCH BEND", "AFTERTOUCH", "MPE SLIDE", "MPE PRESSURE"});
    return s;
}

// The parameters a modulation row can reach.
std::set<juce::String> modDestinations()
{
    // Ids are built as prefix plus suffix, e.g. "osca_" + "pos" gives "osca_pos". A set is used so
    // count() answers 0 or 1.
    std::set<juce::String> d;
    // Three oscillators × ten suffixes give 30 ids.
    for (auto osc : {"osca_", "oscb_", "oscc_"})
        for (auto s : {"pos", "semi", "fine", "level", "pan", "detune", "blend", "warp1_amt", "warp2_amt", "phase"})
            d.insert(juce::String(osc) + s);
    d.insert({"sub_level", "noise_level", "noise_tone", "flt_blend", "glide", "viren_x", "viren_y", "space",
              "unison_spread", "out", "rnd1_period", "rnd2_period"});
    for (auto f : {"flt1_", "flt2_"})
        for (auto s : {"cutoff", "reso", "drive", "keytrk", "env_amt"})
            d.insert(juce::String(f) + s);
    // Envelopes 1 to 6 × nine suffixes give 54 ids, from env1_delay to env6_curve_r.
    for (int n = 1; n <= 6; ++n)
        for (auto s : {"delay", "attack", "hold", "decay", "sustain", "release", "curve_a", "curve_d", "curve_r"})
            d.insert("env" + juce::String(n) + "_" + s);
    for (int n = 1; n <= 8; ++n)
        for (auto s : {"period", "fade", "phase"})
            d.insert("lfo" + juce::String(n) + "_" + s);
    // Every effect id takes the "fx_" prefix, e.g. "delay_mix" becomes "fx_delay_mix".
    for (auto s :
         {"drive_amt",         "drive_tone",   "chorus_period", "chorus_depth", "chorus_width",    "flanger_period",
          "flanger_depth",     "flanger_fb",   "phaser_period", "phaser_depth", "phaser_fb",       "eq_low_gain",
          "eq_mid_gain",       "eq_high_gain", "eq_low_freq",   "eq_mid_freq",  "eq_high_freq",    "eq_mid_width",
          "eq_lowcut",         "eq_highcut",   "comp_down",     "comp_up",      "comp_attack",     "comp_release",
          "filter_cutoff",     "filter_reso",  "filter_drive",  "delay_time",   "delay_time_r",    "delay_move_speed",
          "delay_move_radius", "reverb_size",  "reverb_decay",  "reverb_damp",  "reverb_predelay", "drive_mix",
          "chorus_mix",        "flanger_mix",  "phaser_mix",    "eq_mix",       "comp_mix",        "filter_mix",
          "delay_mix",         "reverb_mix",   "delay_fb"})
        d.insert(juce::String("fx_") + s);
    return d;
}

// Rows are zero-based, ids one-based with two digits: row 0 gives "mod01_amt" and row 63 gives
// "mod64_amt".
juce::String modAmountId(int row)
{
    return "mod" + juce::String(row + 1).paddedLeft('0', 2) + "_amt";
}

// An id the preset does not store yields fallback; the tests pass 0 so an absent parameter reads
// as zero.
float paramOr(const PresetRecord& r, const juce::String& id, float fallback)
{
    const auto found = r.params.find(id);
    return found == r.params.end() ? fallback : found->second;
}

bool within(const juce::XmlElement& e, const char* attribute, double low, double high)
{
    // getDoubleAttribute returns 0 for a missing attribute, so a missing one passes any range that
    // includes 0. isfinite rejects nan or inf text, and both bounds are inclusive.
    const auto v = e.getDoubleAttribute(attribute);
    return std::isfinite(v) && v >= low && v <= high;
}

// True as soon as one ARP step has a nonzero x or y; no ARP children, or steps without offsets,
// give false.
bool hasStepOffsets(const juce::XmlElement& extra)
{
    for (auto* step : extra.getChildWithTagNameIterator("ARP"))
        if (step->getDoubleAttribute("x") != 0.0 || step->getDoubleAttribute("y") != 0.0)
            return true;
    return false;
}

std::unique_ptr<juce::XmlElement> extraOf(const PresetRecord& r)
{
    // An empty string means no extra state and gives nullptr; juce::parseXML also returns nullptr
    // for text it cannot parse.
    return r.extraXml.isEmpty() ? nullptr : juce::parseXML(r.extraXml);
}

TEST(FactoryBank, EveryCategoryIsFilledAndEveryPresetNamedAndDescribed)
{
    const auto& pack = factoryPack();
    ASSERT_GE(pack.presets.size(), 73u);

    std::map<juce::String, int> perCategory;
    std::set<juce::String> names;
    // Starts at 1 because index 0 is INIT, whose empty category is checked in its own test.
    for (std::size_t i = 1; i < pack.presets.size(); ++i)
    {
        const auto& r = pack.presets[i];
        ++perCategory[r.category];
        EXPECT_TRUE(standardCategories.contains(r.category)) << r.name << ": " << r.category;
        // Names are compared upper-cased, so "Pad" and "PAD" count as a duplicate; insert's second
        // is false on a repeat.
        EXPECT_TRUE(names.insert(r.name.toUpperCase()).second) << "two presets named " << r.name;
        EXPECT_EQ(r.name, r.name.trim()) << r.name;
        EXPECT_LE(r.name.length(), 24) << r.name;
        EXPECT_TRUE(r.description.isNotEmpty()) << r.name;
        // Descriptions must fit on one line: no carriage return, line feed or tab.
        EXPECT_FALSE(r.description.containsAnyOf("\r\n\t")) << r.name;
        EXPECT_LE(r.description.length(), 120) << r.name;
    }
    // perCategory's operator[] inserts 0 for a category no preset used, so an empty category fails
    // the minimum of 8 instead of being skipped.
    for (const auto& category : standardCategories)
        EXPECT_GE(perCategory[category], 8) << category;
}

TEST(FactoryBank, InitIsTheInstrumentsDefaults)
{
    const auto& init = factoryPack().presets.front();
    EXPECT_EQ(init.name, "INIT");
    EXPECT_EQ(init.category, "");
    // Nothing stored means every parameter at its default and the default extra state.
    EXPECT_TRUE(init.params.empty());
    EXPECT_TRUE(init.extraXml.isEmpty());
}

TEST(FactoryBank, EveryExtraElementIsOneTheInstrumentHonours)
{
    const auto tables = tableNames();
    const auto sources = modSources();
    const auto destinations = modDestinations();

    // Includes INIT, which passes trivially with no extra and no parameters.
    for (const auto& r : factoryPack().presets)
    {
        // Labels every failure inside the loop with the preset's name.
        SCOPED_TRACE(r.name.toStdString());
        const auto extra = extraOf(r);
        // Rows and sources seen in MOD elements, kept for the macro and amount cross-checks after
        // the element loop.
        std::set<int> rows;
        std::set<juce::String> usedSources;
        if (extra != nullptr)
        {
            // ASSERT rather than EXPECT: a wrong root ends the whole test, so the presets after it
            // go unchecked.
            ASSERT_EQ(extra->getTagName(), "EXTRA");
            for (auto* e : extra->getChildIterator())
            {
                const auto tag = e->getTagName();
                // -1 when the element has no i, so a missing index fails every range check; FX
                // elements ignore it.
                const int i = e->getIntAttribute("i", -1);
                if (tag == "OSC")
                {
                    EXPECT_TRUE(i >= 0 && i <= 2) << i;
                    EXPECT_TRUE(tables.contains(e->getStringAttribute("table"))) << e->getStringAttribute("table");
                }
                else if (tag == "LFO")
                {
                    EXPECT_TRUE(i >= 0 && i <= 7) << i;
                    // At least two PT points, each with x and y in 0 to 1 and curve in -1 to 1;
                    // any other child tag fails.
                    EXPECT_GE(e->getNumChildElements(), 2) << "LFO " << i;
                    for (auto* p : e->getChildIterator())
                        EXPECT_TRUE(p->getTagName() == "PT" && within(*p, "x", 0, 1) && within(*p, "y", 0, 1) &&
                                    within(*p, "curve", -1, 1))
                            << p->toString().toStdString();
                }
                else if (tag == "MOD")
                {
                    // Row indices 0 to 63, the same 64 rows the amount loop below walks.
                    EXPECT_TRUE(i >= 0 && i <= 63) << i;
                    EXPECT_TRUE(sources.contains(e->getStringAttribute("src"))) << e->getStringAttribute("src");
                    EXPECT_EQ(destinations.count(e->getStringAttribute("dst")), 1u) << e->getStringAttribute("dst");
                    EXPECT_TRUE(within(*e, "curve", -1, 1));
                    // A row whose amount parameter is absent or zero fails, because paramOr falls
                    // back to 0.
                    EXPECT_NE(paramOr(r, modAmountId(i), 0.0f), 0.0f) << "row " << i << " has no amount";
                    rows.insert(i);
                    usedSources.insert(e->getStringAttribute("src"));
                }
                else if (tag == "FX")
                {
                    // The order must be a permutation of 0 to 8. Nine tokens with the set equal to
                    // 0 to 8 rules out repeats: "0,1,2,3,4,5,6,7,7" has nine tokens but only eight
                    // distinct slots.
                    const auto order = juce::StringArray::fromTokens(e->getStringAttribute("order"), ",", "");
                    std::set<juce::String> slots(order.begin(), order.end());
                    EXPECT_EQ(order.size(), 9);
                    EXPECT_EQ(slots, (std::set<juce::String>{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
                }
                else if (tag == "MACRO")
                {
                    EXPECT_TRUE(i >= 0 && i <= 3) << i;
                    EXPECT_TRUE(e->getStringAttribute("name").isNotEmpty());
                }
                else if (tag == "ARP")
                {
                    // Sixteen steps, with inclusive bounds; vel is checked only when present.
                    EXPECT_TRUE(i >= 0 && i <= 15) << i;
                    EXPECT_TRUE(within(*e, "gate", 0, 2) && within(*e, "x", -1, 1) && within(*e, "y", -1, 1) &&
                                within(*e, "deg", -7, 14) && within(*e, "oct", -1, 1) &&
                                (!e->hasAttribute("vel") || within(*e, "vel", 0.01, 1)))
                        << e->toString().toStdString();
                }
                else
                    ADD_FAILURE() << "unknown element " << tag;
            }

            // A renamed macro is one the sound uses.
            for (auto* macro : extra->getChildWithTagNameIterator("MACRO"))
                EXPECT_EQ(usedSources.count("MACRO" + juce::String(macro->getIntAttribute("i") + 1)), 1u)
                    << macro->getStringAttribute("name");
        }

        // An amount without a row would be a knob that does nothing.
        for (int row = 0; row < 64; ++row)
        {
            // Together with the amount check in the MOD branch, this pairs rows and nonzero
            // amounts one to one: mod05_amt at 0.3 needs a MOD element with i = 4.
            if (paramOr(r, modAmountId(row), 0.0f) != 0.0f)
            {
                EXPECT_EQ(rows.count(row), 1u) << modAmountId(row) << " has no row";
            }
        }
    }
}

TEST(FactoryBank, OnlyArpAndMotionPresetsCarryAPattern)
{
    for (const auto& r : factoryPack().presets)
    {
        SCOPED_TRACE(r.name.toStdString());
        // Category alone decides whether a preset should carry a pattern.
        const bool patterned = r.category == "ARP" || r.category == "MOTION";
        bool arpOrSeqValues = false;
        // Any stored id beginning "arp_" or "seq_" counts, even with a value of 0.
        for (const auto& [id, value] : r.params)
            arpOrSeqValues = arpOrSeqValues || id.startsWith("arp_") || id.startsWith("seq_");
        const auto extra = extraOf(r);
        const bool steps = extra != nullptr && extra->getChildByName("ARP") != nullptr;

        // Other sounds leave a running pattern alone when browsed; patterned ones play theirs
        // and move the VIREN point with it.
        EXPECT_EQ(arpOrSeqValues || steps, patterned);
        if (patterned)
        {
            // An absent arp_mode reads 0 and fails; viren_on must be stored as exactly 1.
            EXPECT_GT(paramOr(r, "arp_mode", 0.0f), 0.0f);
            EXPECT_EQ(paramOr(r, "viren_on", 0.0f), 1.0f);
            EXPECT_TRUE(extra != nullptr && hasStepOffsets(*extra));
        }
        if (r.category == "MOTION")
        {
            EXPECT_GT(paramOr(r, "fx_delay_move", 0.0f), 0.0f) << "the point does not move by itself";
        }
    }
}

TEST(FactoryBank, TheBankShowsEveryTableAndEveryMovement)
{
    std::set<juce::String> tablesUsed;
    std::set<int> moves, warps, filterTypes;
    for (const auto& r : factoryPack().presets)
    {
        if (const auto extra = extraOf(r))
            for (auto* osc : extra->getChildWithTagNameIterator("OSC"))
                tablesUsed.insert(osc->getStringAttribute("table"));
        // The cast truncates stored values to choice indices. Absent parameters read 0, so presets
        // that store nothing, such as INIT, supply the 0 entry.
        moves.insert((int) paramOr(r, "fx_delay_move", 0.0f));
        for (auto id : {"osca_warp1_type", "oscb_warp1_type", "oscc_warp1_type"})
            warps.insert((int) paramOr(r, id, 0.0f));
        for (auto id : {"flt1_type", "flt2_type"})
            filterTypes.insert((int) paramOr(r, id, 0.0f));
    }
    // Oscillator A's default table counts as shown by INIT.
    tablesUsed.insert("BASIC SINE-SAW");
    // Comparing sizes is enough because the extra-element test already requires every table used
    // to be one of these names.
    EXPECT_EQ(tablesUsed.size(), (std::size_t) tableNames().size());
    EXPECT_EQ(moves.size(), 10u);      // OFF, the four MOVE figures and the five note motions
    EXPECT_EQ(warps.size(), 7u);       // OFF and the six warps
    EXPECT_EQ(filterTypes.size(), 4u); // CLEAN, LADDER, COMB, FORMANT
}
} // namespace
