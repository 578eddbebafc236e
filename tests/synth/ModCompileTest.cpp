/*
 * Builds the engine's modulation model through a test rig and reads it back with EngineProbe. Each
 * row of source name, destination id, bipolar flag, curve and on flag becomes a numbered slot, and
 * the rows together give a list of reached destinations. The rig also carries the effect order and
 * the filter-level flag. The processor's own compile also fills LFO tables and copies step gates,
 * and a rig compile of the same state must give identical tables.
 */
#include "EngineProbe.h"

#include "core/VirenFluxProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using vf::synth::EngineProbe;

TEST(ModCompileTest, RowsCompileToSlotsAndUsedDestinations)
{
    vf::test::EngineRig rig;
    auto& rows = rig.extra.mod;
    // Row fields in order: source, destination, bipolar, curve, on.
    rows[0] = {"LFO3", "flt1_cutoff", true, 0.25f, true};
    rows[1] = {"LFO3", "flt1_cutoff", false, 0.0f, false}; // off
    rows[2] = {"lfo3", "viren_x", false, 0.0f, true};      // unknown source: keeps its destination
    rows[3] = {"", "out", false, 0.0f, true};
    rows[4] = {"MACRO1", "osca_oct", false, 0.0f, true}; // not a destination
    // The expected slots hold the curves 1.7 and -3.0 of this row and the next at 1.0 and -1.0.
    rows[5] = {"VELOCITY", "viren_x", true, 1.7f, true};
    rows[6] = {"KEY", "out", false, -3.0f, true};
    rows[7] = {"KEY", "viren_x", false, 0.0f, true};
    rig.compile();

    struct Expected
    {
        int source, destination;
        bool bipolar;
        float curve;
    };
    // One entry per slot, where -1 marks an unresolved source or destination. Slot 4 keeps source
    // 15 with no destination, and slot 8, never written, reads as empty.
    const Expected expected[] = {{7, 33, true, 0.25f},    {-1, -1, false, 0.0f},  {-1, 125, false, 0.0f},
                                 {-1, 174, false, 0.0f},  {15, -1, false, 0.0f},  {19, 125, true, 1.0f},
                                 {21, 174, false, -1.0f}, {21, 125, false, 0.0f}, {-1, -1, false, 0.0f}};
    for (int k = 0; k < 9; ++k)
    {
        const auto& slot = EngineProbe::slot(*rig.engine, k);
        EXPECT_EQ(slot.source, expected[k].source) << k;
        EXPECT_EQ(slot.destination, expected[k].destination) << k;
        EXPECT_EQ(slot.bipolar, expected[k].bipolar) << k;
        EXPECT_EQ(slot.curve, expected[k].curve) << k;
    }
    // Each reached destination once, in order of first use; rows with no source do not count.
    EXPECT_EQ(EngineProbe::activeDestinations(*rig.engine), (std::vector<int>{33, 125, 174}));

    // Worked: rows 5, 6 and 7 reach 125, 174 and 125, and the repeated 125 counts once, so turning
    // row 0 off only drops 33.
    rows[0].on = false;
    rig.compile();
    EXPECT_EQ(EngineProbe::activeDestinations(*rig.engine), (std::vector<int>{125, 174}));
}

TEST(ModCompileTest, EffectOrderAndFilterLevelFlagAreCopied)
{
    vf::test::EngineRig rig;
    // The first eight entries are expected back unchanged, but the last entry, 12, is expected
    // back as 8.
    rig.extra.fxOrder = {8, 7, 6, 5, 4, 3, 2, 1, 12};
    rig.extra.legacyFilterLevel = true;
    rig.compile();
    const int32_t* order = EngineProbe::fxOrder(*rig.engine);
    EXPECT_EQ(std::vector<int>(order, order + 9), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 8}));
    // Although legacyFilterLevel was set, both the engine flag and filter[1].levelFlag are
    // expected to read false.
    EXPECT_FALSE(EngineProbe::filterLevelFlag(*rig.engine));
    EXPECT_FALSE(EngineProbe::readParameters(*rig.engine).filter[1].levelFlag);
}

TEST(ModCompileTest, TheProcessorCompilesCurvesStepsAndRows)
{
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    VirenFluxProcessor processor;

    // The default triangle: up from 0 to 1 at the middle, back to 0, and the guard point.
    const auto& tables = EngineProbe::lfoTables(processor.engine);
    for (const auto& table : tables)
    {
        // Entries 512, 1024 and 1536 are the quarter, half and three-quarter points of a 2048-step
        // cycle.
        EXPECT_EQ(table[0], 0.0f);
        EXPECT_EQ(table[512], 0.5f);
        EXPECT_EQ(table[1024], 1.0f);
        EXPECT_EQ(table[1536], 0.5f);
        EXPECT_EQ(table[2048], table[0]);
    }

    processor.extraState.lfoCurve[2] = {{0.25f, 1.0f, 0.0f}};
    processor.extraState.lfoCurve[5] = {};
    processor.extraState.mod[9] = {"MOD WHEEL", "space", false, 0.0f, true};
    processor.extraState.step[3].gate = 2;
    processor.compileModulation();

    // The compile fills the model beside the one in force and puts it in force.
    const auto& compiled = EngineProbe::lfoTables(processor.engine);
    // tables was bound to the model in force before the compile, so a different address shows that
    // the compile switched models instead of rewriting the old one.
    EXPECT_NE(&compiled, &tables);
    EXPECT_EQ(compiled[2][0], 1.0f);
    EXPECT_EQ(compiled[2][1777], 1.0f);
    EXPECT_EQ(compiled[5][512], 1.0f) << "an empty curve plays the default sine";
    EXPECT_EQ(compiled[5][1536], 0.0f);
    // Curve 1 was left alone and still peaks at the middle entry.
    EXPECT_EQ(compiled[1][1024], 1.0f);
    EXPECT_EQ(EngineProbe::slot(processor.engine, 9).source, 22);
    EXPECT_EQ(processor.arp.steps[3].gate, 2);

    // Computing the tables before the lock gives what compiling in place gives.
    vf::test::EngineRig rig;
    // Copying the processor's state into a fresh rig and compiling there must reproduce the tables
    // bit for bit.
    rig.extra = processor.extraState;
    rig.compile();
    EXPECT_EQ(EngineProbe::lfoTables(*rig.engine), compiled);
}
} // namespace
