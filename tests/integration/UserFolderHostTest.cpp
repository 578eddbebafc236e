// Instances of the built plug-in start and play whatever the user preset folder holds: a FIFO, a
// link to a device, a huge sparse file, presets that unpack without end. A hang here is bounded
// by the test's own time limit.

#include "harness/PluginHarness.h"
#include "support/TestEnvironment.h"
#include "support/UserFolderOddities.h"

#include <gtest/gtest.h>

namespace
{
TEST(UserFolderHostTest, InstancesStartAndPlayBesideFilesThatAreNoPresets)
{
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto folder = home.folder().getChildFile(".config/Ombrivale/VIREN FLUX/Presets");
    bool made = false;
    vf::test::makeOddities(folder, home.folder().getChildFile("elsewhere"), made);
    ASSERT_TRUE(made);

    // Every instance reads the folder again: two of them, side by side.
    std::unique_ptr<vf::harness::HostedPlugin> instances[2];
    for (auto& instance : instances)
    {
        juce::String error;
        instance = vf::harness::HostedPlugin::load(vf::test::pluginBundle(), 48000.0, 256, error);
        ASSERT_NE(instance, nullptr) << error;
    }
    for (auto& instance : instances)
    {
        const auto audio = instance->render(vf::harness::notesToSequence({{60, 0.0, 0.2, 100}}), 0.3);
        float peak = 0.0f;
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                ASSERT_TRUE(std::isfinite(audio.getSample(c, i)));
                peak = std::max(peak, std::abs(audio.getSample(c, i)));
            }
        EXPECT_GT(peak, 1.0e-3f);
    }
}
} // namespace
