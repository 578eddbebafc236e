/*
 * Checks that modulation rows survive a save and restore through the processor's state blob and
 * then drive rendering. The fixture's processor gets rows, a macro value and amounts, and its
 * state is written and loaded into a fresh processor. The restored engine's slots, active
 * destinations and UI snapshot are then read back.
 */
#include "EngineProbe.h"

#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
using vf::synth::EngineProbe;

class ModStateTest : public vf::test::ProcessorFixture
{
protected:
    // One 256-sample stereo buffer and one empty MIDI buffer are reused for every block.
    void renderBlocks(VirenFluxProcessor& p, int blocks)
    {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
            p.processBlock(buffer, midi);
    }
};

TEST_F(ModStateTest, RowsRestoredFromTheStateBlobDriveTheEngine)
{
    processor.extraState.mod[4] = {"MACRO2", "viren_x", false, 0.0f, true};
    processor.extraState.mod[9] = {"MACRO2", "fx_reverb_size", true, -0.5f, true};
    processor.extraState.mod[12] = {"LFO2", "flt1_cutoff", false, 0.0f, false};
    // With macro2 at 100, the amounts -30 and 40 are expected below as offsets of -0.3 on viren_x
    // and +0.4 on fx_reverb_size, each being the amount divided by 100.
    setPlain("macro2", 100.0f);
    setPlain("mod05_amt", -30.0f);
    setPlain("mod10_amt", 40.0f);
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);

    VirenFluxProcessor restored;
    restored.setStateInformation(blob.getData(), (int) blob.getSize());
    EXPECT_EQ(EngineProbe::slot(restored.engine, 4).source, 16);
    EXPECT_EQ(EngineProbe::slot(restored.engine, 9).destination, 160);
    EXPECT_TRUE(EngineProbe::slot(restored.engine, 9).bipolar);
    EXPECT_EQ(EngineProbe::slot(restored.engine, 12).source, -1) << "a row that is off";
    // Row 12 is off, so only 125 (viren_x) and 160 (fx_reverb_size) are reached.
    EXPECT_EQ(EngineProbe::activeDestinations(restored.engine), (std::vector<int>{125, 160}));

    // The snapshot is read only after two blocks have been rendered.
    renderBlocks(restored, 2);
    const auto& s = restored.engine.latestUiSnapshot();
    const float knob = restored.parameters.getParameter("viren_x")->getValue();
    EXPECT_TRUE(s.destModulated[125]);
    EXPECT_NEAR(s.destValue[125], knob - 0.3f, 1e-6f);
    EXPECT_TRUE(s.destModulated[160]);
    EXPECT_NEAR(s.destValue[160], restored.parameters.getParameter("fx_reverb_size")->getValue() + 0.4f, 1e-6f);
}
} // namespace
