// The preset bar of the built .vst3 over a user folder that holds more than preset files.

#include "harness/EditorHost.h"
#include "harness/FactoryPresets.h"
#include "support/PresetBarPoints.h"
#include "support/TestEnvironment.h"
#include "support/UserFolderOddities.h"

#include <gtest/gtest.h>

namespace vf::test
{
namespace
{
class UserFolderEditorTest : public ::testing::Test
{
protected:
    ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File folder = home.folder().getChildFile(".config/Ombrivale/VIREN FLUX/Presets");
    std::unique_ptr<vf::harness::HostedPlugin> plugin;
    std::unique_ptr<vf::harness::EditorWindow> window;

    void open()
    {
        juce::String error;
        plugin = vf::harness::HostedPlugin::load(pluginBundle(), 48000.0, 512, error);
        ASSERT_NE(plugin, nullptr) << error.toStdString();
        window = std::make_unique<vf::harness::EditorWindow>(plugin->instance());
        ASSERT_TRUE(window->waitUntilShown());
    }

    void TearDown() override
    {
        window.reset();
        plugin.reset();
    }

    juce::String presetName()
    {
        const auto blob = vf::harness::pluginBlob(plugin->saveState());
        const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
        return xml != nullptr ? xml->getStringAttribute("vfPresetName") : juce::String();
    }
};

TEST_F(UserFolderEditorTest, TheOnlyPresetAmongOtherFilesIsTheLinkedOne)
{
    bool made = false;
    makeOddities(folder, home.folder().getChildFile("elsewhere"), made);
    ASSERT_TRUE(made);
    open();

    // Back from the first factory preset wraps to the last entry: the one user preset.
    ASSERT_TRUE(window->click(prevChevron));
    EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return presetName() == "Linked"; }, 10000)) << presetName();
}
} // namespace
} // namespace vf::test
