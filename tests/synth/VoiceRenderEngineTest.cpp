#include "EngineProbe.h"

#include <gtest/gtest.h>

namespace
{
using namespace vf::synth;

juce::MidiBuffer noteOn(int note)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
    return midi;
}

TEST(VoiceRenderEngine, FmSwitchedOnDuringASyncedNoteBringsAllThreeOscillatorsToItsRate)
{
    vf::test::EngineRig rig;
    rig.set("osca_warp1_type", 2.0f); // SYNC on a high note: oscillator A alone at 4x
    rig.set("osca_warp1_amt", 50.0f);
    rig.set("oscb_on", 1.0f);
    rig.render(80, noteOn(84)); // the control clock now stands at 16
    Voice& voice = EngineProbe::voice(*rig.engine, 0);
    ASSERT_TRUE(voice.isSounding());
    ASSERT_EQ(voice.oversampling, 4);
    ASSERT_EQ(voice.oversampledOscs, 1);

    // FM from A into B, with A at the base rate, would read A a quarter of the time.
    rig.set("oscb_warp1_type", 5.0f);
    rig.set("oscb_warp1_amt", 30.0f);
    rig.render(10); // within the control block: nothing changes yet
    EXPECT_EQ(voice.oversampledOscs, 1);
    rig.render(7); // over the next control-block start
    EXPECT_EQ(voice.oversampledOscs, 7);
    EXPECT_EQ(voice.oversampling, 4);

    // It stays for the rest of the note even when the FM goes again.
    rig.set("oscb_warp1_amt", 0.0f);
    rig.render(256);
    EXPECT_EQ(voice.oversampledOscs, 7);
}

TEST(VoiceRenderEngine, SubPhaseStaysInsideOneCycleUnderAnMpeBendOnATopNote)
{
    vf::test::EngineRig rig;
    rig.set("mpe", 1.0f);
    rig.set("mpe_bend", 96.0f);
    rig.set("sub_on", 1.0f);
    rig.set("sub_level", 100.0f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::pitchWheel(2, 16383), 0);
    midi.addEvent(juce::MidiMessage::noteOn(2, 127, (juce::uint8) 100), 0);
    rig.render(4096, midi);

    const Voice& voice = EngineProbe::voice(*rig.engine, 0);
    ASSERT_TRUE(voice.isSounding());
    ASSERT_GT(EngineProbe::voiceParams(*rig.engine, 0).pitchOffset, 60.0f); // a step past one cycle
    EXPECT_GE(voice.subPhase, 0.0f);
    EXPECT_LT(voice.subPhase, 1.0f);
}
} // namespace
