/*
 * Pins down the modulation vocabulary: the list of source names and their lookup, and the engine's
 * destination ids with the kind, unit and sub index stored for each. Source lookup is checked for
 * matching that is exact and sensitive to case and spaces, and for a round trip over every name.
 * Destinations are checked at fixed positions, then each one is checked to point at the rig's
 * parameter and raw value.
 */
#include "EngineProbe.h"

#include <gtest/gtest.h>

namespace
{
using vf::synth::EngineProbe;
using vf::synth::ModDestinationKind;

TEST(ModVocabularyTest, SourceNamesAndIndices)
{
    const auto names = vf::synth::modSourceNames();
    // There are 27 sources, indices 0 through 26, and MPE PRESSURE below takes the last one.
    ASSERT_EQ(names.size(), 27);
    EXPECT_EQ(names[0], "ENV2");
    EXPECT_EQ(names[12], "LFO8");
    EXPECT_EQ(names[20], "RELEASE VELOCITY");

    // Misses return -1: the lower-case name, the trailing space, the empty name, and ENV1, which
    // is not in the list that starts at ENV2.
    const std::pair<const char*, int> cases[] = {
        {"MPE PRESSURE", 26}, {"PITCH BEND", 23}, {"LFO3", 7},   {"RND2", 14}, {"MACRO1", 15},
        {"KEY", 21},          {"lfo3", -1},       {"LFO3 ", -1}, {"", -1},     {"ENV1", -1}};
    for (const auto& [name, index] : cases)
        EXPECT_EQ(vf::synth::modSourceIndex(name), index) << name;
    // Each name must map back to its own position, which also rules out duplicate names.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(vf::synth::modSourceIndex(names[i]), i);
}

TEST(ModVocabularyTest, DestinationsAreRegisteredInOrderOnTheLayout)
{
    vf::test::EngineRig rig;
    const auto ids = rig.engine->modDestinationIds();
    // There are 175 destinations, indices 0 to 174, and the last one is out.
    ASSERT_EQ(ids.size(), 175);

    struct Case
    {
        int index;
        const char* id;
        ModDestinationKind kind;
        int unit, sub;
    };
    using K = ModDestinationKind;
    // unit counts from 0 within a family, so oscc is unit 2, flt2 is unit 1 and lfo8 is unit 7.
    // sub picks a part within a unit, such as 4 for env2_sustain and 8 for env6_curve_r.
    const Case cases[] = {{0, "osca_pos", K::OscPosition, 0, 0},
                          {8, "osca_warp2_amt", K::OscWarpAmount, 0, 1},
                          {9, "osca_phase", K::OscPhase, 0, 0},
                          {21, "oscc_semi", K::OscSemi, 2, 0},
                          {30, "sub_level", K::SubLevel, 0, 0},
                          {33, "flt1_cutoff", K::FilterCutoff, 0, 0},
                          {42, "flt2_env_amt", K::FilterEnvAmount, 1, 0},
                          {43, "flt_blend", K::FilterBlend, 0, 0},
                          {44, "env1_delay", K::Envelope, 0, 0},
                          {57, "env2_sustain", K::Envelope, 1, 4},
                          {97, "env6_curve_r", K::Envelope, 5, 8},
                          {98, "lfo1_period", K::Lfo, 0, 0},
                          {121, "lfo8_phase", K::Lfo, 7, 2},
                          {123, "rnd2_period", K::Random, 1, 0},
                          {124, "glide", K::Glide, 0, 0},
                          {125, "viren_x", K::VirenX, 0, 0},
                          {128, "unison_spread", K::UnisonSpread, 0, 0},
                          {129, "fx_drive_amt", K::Effect, 0, 0},
                          {173, "fx_delay_fb", K::Effect, 0, 0},
                          {174, "out", K::OutputGain, 0, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ids[c.index], c.id);
        const auto& d = EngineProbe::destination(*rig.engine, c.index);
        EXPECT_EQ(d.kind, c.kind) << c.id;
        EXPECT_EQ(d.unit, c.unit) << c.id;
        EXPECT_EQ(d.sub, c.sub) << c.id;
    }

    // Every id names a parameter of the shipped layout, each exactly once.
    for (int j = 0; j < ids.size(); ++j)
    {
        const auto& d = EngineProbe::destination(*rig.engine, j);
        EXPECT_NE(d.parameter, nullptr) << ids[j];
        // The destination's value pointer must be the very pointer the tree hands out for that id.
        EXPECT_EQ(d.value, rig.tree.getRawParameterValue(ids[j])) << ids[j];
        // indexOf returns the first match, so equality with j shows that the id does not occur
        // earlier.
        EXPECT_EQ(ids.indexOf(ids[j]), j) << ids[j];
    }
}
} // namespace
