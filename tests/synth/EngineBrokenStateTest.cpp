#include "EngineProbe.h"
#include "support/AudioChannels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// A voice whose state turns to NaN or infinity must not sound so, nor carry it to later notes.
namespace
{
using vf::synth::EngineProbe;
using vf::test::allFinite;
using vf::test::EngineRig;

double rms(const juce::AudioBuffer<float>& audio)
{
    return audio.getRMSLevel(0, 0, audio.getNumSamples());
}

TEST(EngineBrokenStateTest, AVoiceWhoseFilterBreaksStopsAndTheNextNotePlays)
{
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE(bad);
        EngineRig rig;
        // The sub's sine through filter 1 (CLEAN, LP24): no wavetable needed.
        rig.set("osca_on", 0.0f);
        rig.set("sub_on", 1.0f);
        rig.set("flt1_cutoff", 2000.0f);
        juce::MidiBuffer on;
        on.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
        juce::AudioBuffer<float> out(2, 4800);
        rig.engine->render(out, on, {});
        ASSERT_GT(rms(out), 0.01);

        for (int v = 0; v < 32; ++v)
            for (auto& channel : EngineProbe::voice(*rig.engine, v).filters[0])
                channel.clean.stage1.ic2eq = bad;
        juce::MidiBuffer none;
        rig.engine->render(out, none, {});
        EXPECT_TRUE(allFinite(out));
        EXPECT_FALSE(EngineProbe::voice(*rig.engine, 0).isSounding());

        juce::MidiBuffer again;
        again.addEvent(juce::MidiMessage::noteOn(1, 64, 0.8f), 0);
        rig.engine->render(out, again, {});
        EXPECT_TRUE(allFinite(out));
        EXPECT_GT(rms(out), 0.01);
    }
}
} // namespace
