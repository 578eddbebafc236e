/*
 * Loads the built plug-in as a host would and checks what the host sees: its description, one
 * stereo output bus with MIDI in and no inputs, no program-change parameter, zero tail and an
 * editor. It also checks which output-only layouts the inactive processor accepts, and that
 * rendering gives finite audio. Finally, a state saved from one instance and restored into a fresh
 * one saves back to the same bytes. The fixture gives each test a temporary home and JUCE's GUI
 * initialiser.
 */
#include "harness/PluginHarness.h"
#include "support/BusLayoutCases.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
class HostedPluginTest : public ::testing::Test
{
protected:
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;

    // A failed load is reported as a non-fatal failure carrying the host's error text and returns
    // null, so each test still asserts non-null before using the instance.
    std::unique_ptr<vf::harness::HostedPlugin> load(double rate = 48000.0, int block = 256)
    {
        juce::String error;
        auto host = vf::harness::HostedPlugin::load(vf::test::pluginBundle(), rate, block, error);
        EXPECT_NE(host, nullptr) << error;
        return host;
    }
};

TEST_F(HostedPluginTest, HostSeesTheInstrument)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    const auto& d = host->description();
    EXPECT_EQ(d.name, "VIREN FLUX");
    EXPECT_EQ(d.manufacturerName, "Ombrivale Studio");
    EXPECT_EQ(d.version, "1.0.0");
    EXPECT_EQ(d.category, "Instrument|Synth");
    EXPECT_TRUE(d.isInstrument);

    auto& plugin = host->instance();
    EXPECT_EQ(plugin.getBusCount(true), 0);
    ASSERT_EQ(plugin.getBusCount(false), 1);
    EXPECT_EQ(plugin.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(plugin.getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE(plugin.acceptsMidi());
    EXPECT_FALSE(plugin.producesMidi());
    // One program: the VST3 wrapper offers a program list of one entry and no program-change
    // parameter, which JUCE's host side shows as no list at all.
    EXPECT_LE(plugin.getNumPrograms(), 1);
    EXPECT_EQ(host->findParameter("Program"), nullptr);
    EXPECT_EQ(plugin.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(plugin.hasEditor());
}

TEST_F(HostedPluginTest, OnlyStereoOutputIsAccepted)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    auto& plugin = host->instance();
    plugin.releaseResources(); // a VST3 host can only ask an inactive processor

    for (const auto& c : vf::test::busLayoutCases())
    {
        if (!c.input.isDisabled()) // the output offers; the contract test offers inputs too
            continue;
        EXPECT_EQ(plugin.checkBusesLayoutSupported(vf::test::layoutOf(c)), c.accepted) << c.output.getDescription();
    }
}

TEST_F(HostedPluginTest, RendersFiniteAudioAndRestoresState)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    const auto audio = host->render(vf::harness::notesToSequence({{60, 0.0, 0.2, 100}, {64, 0.1, 0.3, 80}}), 0.5);
    // 0.5 s at the default 48 kHz is 24000 samples.
    ASSERT_EQ(audio.getNumSamples(), 24000);
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE(std::isfinite(audio.getSample(c, i)));

    const auto state = host->saveState();
    EXPECT_GT(state.getSize(), 0u);
    auto fresh = load();
    ASSERT_NE(fresh, nullptr);
    fresh->restoreState(state);
    // Byte equality means the restored instance saves back exactly the state it was given.
    EXPECT_EQ(fresh->saveState(), state);
}
} // namespace
