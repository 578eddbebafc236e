/*
 * Loads the built plugin into a host harness under a temporary home and plays eight warm-up
 * blocks. It then counts heap allocations while processBlock runs blocks of mixed sizes, each with
 * notes, bend, a controller and pressure at offsets taken modulo the block size. No allocation may
 * happen.
 */
#include "harness/PluginHarness.h"
#include "support/AllocationCounter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
TEST(EngineHostedTest, TheHostedPluginRendersWithoutAllocatingOnTheAudioThread)
{
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::String error;
    auto host = vf::harness::HostedPlugin::load(vf::test::pluginBundle(), 48000.0, 512, error);
    ASSERT_NE(host, nullptr) << error;
    auto& plugin = host->instance();

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    // Reserved ahead, so adding the five events never grows the buffer while counting.
    midi.ensureSize(4096);
    auto block = [&](int n, int step)
    {
        // The last argument keeps the storage, so resizing to 512 or less never reallocates.
        buffer.setSize(2, n, false, false, true);
        midi.clear();
        // Notes, controllers and pressure at odd offsets inside the block.
        midi.addEvent(juce::MidiMessage::noteOn(1, 48 + step % 24, (juce::uint8) 100), 3 % n);
        midi.addEvent(juce::MidiMessage::pitchWheel(1, 4096 + 97 * step), 17 % n);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, step % 128), 29 % n);
        midi.addEvent(juce::MidiMessage::channelPressureChange(2, 64), 31 % n);
        midi.addEvent(juce::MidiMessage::noteOff(1, 48 + (step + 12) % 24), (n - 1));
        plugin.processBlock(buffer, midi);
    };

    for (int step = 0; step < 8; ++step) // let the host side settle its own buffers
        block(512, step);

    vf::test::ScopedAllocationCounter counter;
    int step = 0;
    for (int n : {512, 37, 1, 256, 480, 64, 511, 512})
        block(n, ++step);
    EXPECT_EQ(counter.count(), 0u);
}
} // namespace
