#pragma once

// A hosted instance of the built .vst3 with its editor open in an X window, for the conformance
// tests: the saved state read back as the plug-in's own XML, the user preset folder under the
// test's home, and a bounded wait for what the host sees.

#include "harness/EditorHost.h"
#include "harness/FactoryPresets.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHost.h"

#include <gtest/gtest.h>

namespace vf::test
{
class HostedEditorFixture : public ::testing::Test
{
protected:
    ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<vf::harness::HostedPlugin> plugin;
    std::unique_ptr<vf::harness::EditorWindow> window;

    void SetUp() override
    {
        juce::String error;
        plugin = vf::harness::HostedPlugin::load(pluginBundle(), 48000.0, 512, error);
        ASSERT_NE(plugin, nullptr) << error.toStdString();
    }

    void TearDown() override
    {
        window.reset();
        plugin.reset();
    }

    void openEditor()
    {
        window = std::make_unique<vf::harness::EditorWindow>(plugin->instance());
        ASSERT_TRUE(window->waitUntilShown());
    }

    void writeScale(const char* text)
    {
        const auto file = home.folder().getChildFile(".config/VIREN FLUX/ui.settings");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(file.replaceWithText(text, false, false, nullptr));
    }

    static std::unique_ptr<juce::XmlElement> stateOf(vf::harness::HostedPlugin& p)
    {
        const auto blob = vf::harness::pluginBlob(p.saveState());
        return juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
    }

    juce::String presetName()
    {
        auto xml = stateOf(*plugin);
        return xml != nullptr ? xml->getStringAttribute("vfPresetName") : juce::String();
    }

    juce::File presetFolder() const { return home.folder().getChildFile(".config/Ombrivale/VIREN FLUX/Presets"); }

    juce::Array<juce::File> userFiles() const
    {
        return presetFolder().findChildFiles(juce::File::findFiles, true, "*.vflux");
    }

    /** Pauses between steps are longer in a sanitizer build, which runs several times slower. */
    static int slowdown()
    {
#if defined(__SANITIZE_ADDRESS__)
        return 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        return 4;
#else
        return 1;
#endif
#else
        return 1;
#endif
    }
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 3000)
    {
        return vf::harness::pumpMessagesUntil(condition, timeoutMs * slowdown());
    }
    static void settle(int ms = 150) { vf::harness::pumpMessages(ms * slowdown()); }
};
} // namespace vf::test
