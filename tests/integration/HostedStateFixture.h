#pragma once

#include "core/StateTestSupport.h"
#include "harness/FactoryPresets.h"
#include "harness/PluginHarness.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

// What the hosted state tests share: fresh instances of the built plug-in in a home of their own,
// and a host state that hands exactly the given bytes to the plug-in's component.
namespace vf::test
{
class HostedStateFixture : public ::testing::Test
{
protected:
    ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;

    static std::unique_ptr<vf::harness::HostedPlugin> load()
    {
        juce::String error;
        auto host = vf::harness::HostedPlugin::load(pluginBundle(), 48000.0, 256, error);
        EXPECT_NE(host, nullptr) << error;
        return host;
    }

    /** The VST3 component state JUCE's hosting keeps, holding just these bytes (the wrapper's
        trailer left out, as an older host's project would hold them). */
    static juce::MemoryBlock hostStateFor(const juce::MemoryBlock& blob)
    {
        juce::XmlElement state("VST3PluginState");
        state.createNewChildElement("IComponent")->addTextElement(blob.toBase64Encoding());
        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary(state, out);
        return out;
    }
};
} // namespace vf::test
