#include "core/VirenFluxProcessor.h"
#include "support/TestEnvironment.h"
#include "synth/MipTable.h"
#include "synth/MipTableCache.h"
#include "synth/WavetableBank.h"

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
    vf::synth::releaseRetainedMipTables();
    VirenFluxProcessor first;
    const auto builds = MipTable::buildCount();

    VirenFluxProcessor second; // the same three default tables at 48000 Hz
    EXPECT_EQ(MipTable::buildCount(), builds);

    // Another rate takes the levels of the tables that live: no build.
    second.prepareToPlay(44100.0, 512);
    EXPECT_EQ(MipTable::buildCount(), builds);
    first.prepareToPlay(44100.0, 512);
    EXPECT_EQ(MipTable::buildCount(), builds);

    // The same rate again builds nothing; a host's rate that is no rate at all counts as 48000 Hz,
    // like the engine's, whose tables the cache still keeps.
    first.prepareToPlay(44100.0, 512);
    EXPECT_EQ(MipTable::buildCount(), builds);
    first.prepareToPlay(std::nan(""), 512);
    second.prepareToPlay(0.0, 512);
    EXPECT_EQ(MipTable::buildCount(), builds);
    EXPECT_FALSE(first.isWavetableMissing());

    // Without the cache's own references, the tables of a rate nobody holds are made again, on
    // the levels of those the instances hold at 48000 Hz; once no table of a name lives, it is
    // built again.
    vf::synth::releaseRetainedMipTables();
    first.prepareToPlay(44100.0, 512);
    EXPECT_EQ(MipTable::buildCount(), builds);
    first.prepareToPlay(48000.0, 512);
    second.prepareToPlay(44100.0, 512);
    vf::synth::releaseRetainedMipTables();
    first.extraState.oscTable = {"METAL BELL", "METAL BELL", "METAL BELL"};
    second.extraState.oscTable = first.extraState.oscTable;
    first.updateWavetables(48000.0);
    second.updateWavetables(44100.0);
    EXPECT_EQ(MipTable::buildCount(), builds + 1);
}

TEST_F(WavetableProcessorTest, ANewInstanceAfterTheLastOneClosedReusesItsTables)
{
    // What a host that creates, tests and destroys instances one after another pays: the tables
    // of construction's 48 kHz and of the host's rate are built once.
    vf::synth::releaseRetainedMipTables();
    const auto* sineSaw = vf::synth::WavetableBank::find("BASIC SINE-SAW");
    ASSERT_NE(sineSaw, nullptr);
    const auto before = MipTable::buildCount();
    uint64_t serial = 0;
    {
        VirenFluxProcessor first;
        first.prepareToPlay(44100.0, 512);
        serial = vf::synth::acquireMipTable(*sineSaw, 44100.0)->serial; // the one first plays
    }
    const auto builds = MipTable::buildCount();
    EXPECT_EQ(builds, before + 3); // the host's rate took the levels of construction's tables

    for (const double rate : {44100.0, 48000.0})
    {
        VirenFluxProcessor next;
        next.prepareToPlay(rate, 512);
        EXPECT_EQ(MipTable::buildCount(), builds) << rate;
    }
    EXPECT_EQ(vf::synth::acquireMipTable(*sineSaw, 44100.0)->serial, serial);
    EXPECT_EQ(MipTable::buildCount(), builds);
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
