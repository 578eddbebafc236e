#include "core/VirenFluxProcessor.h"
#include "support/TestEnvironment.h"
#include "synth/MipTable.h"

#include <gtest/gtest.h>

#include <cmath>

// How an instance selects, shares and reports its oscillators' tables.

namespace
{
using vf::synth::MipTable;

class WavetableProcessorTest : public ::testing::Test
{
protected:
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

TEST_F(WavetableProcessorTest, InstancesShareTablesPerRate)
{
    VirenFluxProcessor first;
    const auto builds = MipTable::buildCount();

    VirenFluxProcessor second; // the same three default tables at 48000 Hz
    EXPECT_EQ(MipTable::buildCount(), builds);

    second.prepareToPlay(44100.0, 512);
    EXPECT_EQ(MipTable::buildCount(), builds + 3);
    first.prepareToPlay(44100.0, 512);
    EXPECT_EQ(MipTable::buildCount(), builds + 3);

    // The same rate again builds nothing; a host's rate that is no rate at all counts as 48000 Hz,
    // like the engine's.
    first.prepareToPlay(44100.0, 512);
    EXPECT_EQ(MipTable::buildCount(), builds + 3);
    first.prepareToPlay(std::nan(""), 512);
    second.prepareToPlay(0.0, 512);
    EXPECT_EQ(MipTable::buildCount(), builds + 6);
    EXPECT_FALSE(first.isWavetableMissing());
}

TEST_F(WavetableProcessorTest, MissingTableFlagFollowsTheSound)
{
    VirenFluxProcessor processor;
    EXPECT_FALSE(processor.isWavetableMissing());

    processor.extraState.oscTable[1] = "A TABLE FROM ANOTHER BANK";
    processor.updateWavetables(48000.0);
    EXPECT_TRUE(processor.isWavetableMissing());
    EXPECT_TRUE(processor.wavetableMissingQuery());

    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
    processor.processBlock(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f);

    processor.extraState.oscTable[1] = "METAL BELL";
    processor.updateWavetables(48000.0);
    EXPECT_FALSE(processor.isWavetableMissing());

    processor.extraState.oscTable = {"", "", "basic sine-saw"}; // names match exactly
    processor.updateWavetables(48000.0);
    EXPECT_TRUE(processor.isWavetableMissing());
    processor.extraState.oscTable = {};
    processor.updateWavetables(48000.0);
    EXPECT_FALSE(processor.isWavetableMissing());
}
