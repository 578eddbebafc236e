/*
 * Holds shared helpers and a fixture for the bank tests. The helpers build preset records and pack
 * bytes, read the single preset name in a file, and supply a nonce source that always fails. The
 * fixture keeps a temporary home and a real processor. Its bank stays null until makeBank builds
 * it, and each onChange notice is counted in changes.
 */
#pragma once

#include "core/VirenFluxProcessor.h"
#include "presets/PresetPackData.h"
#include "presets/VfPresets.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The preset bank on a user folder and a factory pack of the test's own, wired to a real
// processor the way the processor wires its own bank.

namespace vf::test
{
// Only the name is required; the other fields default to empty.
inline PresetRecord record(const juce::String& name, const juce::String& category = {}, ParamValueMap params = {},
                           const juce::String& extraXml = {})
{
    PresetRecord r;
    r.name = name;
    r.category = category;
    r.params = std::move(params);
    r.extraXml = extraXml;
    return r;
}

inline std::vector<std::uint8_t> packBytes(std::vector<PresetRecord> records)
{
    PresetPack pack;
    pack.presets = std::move(records);
    return buildPackData(pack);
}

/** The name of the one preset a file holds; empty when it holds no single preset. */
inline juce::String presetNameIn(const juce::File& file)
{
    PresetPack pack;
    if (parsePackData(readPresetFile(file), pack) != presetRead || pack.presets.size() != 1)
        return {};
    return pack.presets.front().name;
}

// Reports failure without filling the buffer.
inline bool failingSource(std::uint8_t*, std::size_t)
{
    return false;
}

class BankTest : public ::testing::Test
{
protected:
    // Members initialise in declaration order, so home must come before folder, which is built
    // from it, and juceInit before the processor.
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    VirenFluxProcessor processor;
    juce::File folder = home.folder().getChildFile("bank");
    std::unique_ptr<VfPresets> bank;
    int changes = 0;

    // Replaces any earlier bank. An empty factory list passes no bytes, so the bank starts with
    // INIT alone.
    void makeBank(std::vector<PresetRecord> factory, juce::File userFolder)
    {
        bank = std::make_unique<VfPresets>(
            processor.parameters,
            [this](const ParamValueMap& values, const juce::String& xml) { processor.applyPresetValues(values, xml); },
            [this] { return processor.extraStateAsXml(); }, std::move(userFolder),
            factory.empty() ? std::vector<std::uint8_t>() : packBytes(std::move(factory)));
        bank->currentExtraState = [this]() -> const ExtraState& { return processor.extraState; };
        bank->onChange = [this] { ++changes; };
    }

    void makeBank(std::vector<PresetRecord> factory) { makeBank(std::move(factory), folder); }

    // An ASSERT in a void helper ends only this helper, not the calling test.
    void writeUserFile(const juce::String& fileName, std::vector<PresetRecord> records)
    {
        ASSERT_TRUE(writePresetFile(folder.getChildFile(fileName), packBytes(std::move(records))));
    }

    std::vector<juce::String> names()
    {
        std::vector<juce::String> result;
        for (int i = 0; i < bank->getNumPresets(); ++i)
            result.push_back(bank->getPresetName(i));
        return result;
    }

    void setPlain(const juce::String& id, float plain)
    {
        auto* p = processor.parameters.getParameter(id);
        ASSERT_NE(p, nullptr) << id;
        // Takes a plain value and converts it to the 0..1 scale the host call expects.
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }

    // Reads the plain value straight from the processor's parameter store.
    float plain(const juce::String& id) { return processor.parameters.getRawParameterValue(id)->load(); }
};

} // namespace vf::test
