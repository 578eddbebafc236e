#pragma once

// A fixture for the tests that drive the built .vst3: a fresh temporary home, JUCE's GUI
// initialised, one hosted instance at 48 kHz, the plug-in's own saved state as XML and the preset
// it names, and the user's preset folder.

#include "harness/EditorHost.h"
#include "harness/FactoryPresets.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHost.h"

#include <gtest/gtest.h>

namespace vf::test
{
class HostedPluginTest : public ::testing::Test
{
protected:
    ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<vf::harness::HostedPlugin> plugin;

    void SetUp() override
    {
        juce::String error;
        plugin = vf::harness::HostedPlugin::load(pluginBundle(), 48000.0, 512, error);
        ASSERT_NE(plugin, nullptr) << error.toStdString();
    }

    void TearDown() override { plugin.reset(); }

    /** The plug-in's own saved state (inside the host's wrapper) as XML; null when unreadable. */
    std::unique_ptr<juce::XmlElement> savedStateXml()
    {
        const auto state = vf::harness::pluginBlob(plugin->saveState());
        return juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
    }

    /** The name of the preset the saved state says is loaded; empty when none is. */
    juce::String presetName()
    {
        const auto xml = savedStateXml();
        return xml != nullptr ? xml->getStringAttribute("vfPresetName") : juce::String();
    }

    /** The user's preset folder under the temporary home. */
    juce::File presetFolder() const { return home.folder().getChildFile(".config/Ombrivale/VIREN FLUX/Presets"); }
};
} // namespace vf::test
