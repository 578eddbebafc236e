#pragma once

#include "core/ParamValueMap.h"
#include "presets/PresetSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The preset bank: factory presets from the built-in pack, then the user's preset files.
    Message thread only. */
class VfPresets : public ombrivale::PresetSource
{
public:
    VfPresets(juce::AudioProcessorValueTreeState& parameters,
              std::function<void(const ParamValueMap&, const juce::String&)> applyCallback,
              std::function<juce::String()> extraStateGetter);

    // Properties of the parameter tree's state that name the current preset; they travel with the
    // host state.
    static inline const juce::Identifier vfPresetRef{"vfPresetRef"};
    static inline const juce::Identifier vfPresetName{"vfPresetName"};

    std::function<void(const ParamValueMap&, const juce::String&)> applyPreset;
    std::function<juce::String()> getExtraStateXml;
    std::function<bool()> editionTagHook;
    bool arpLock = false; // the ARP/SEQ lock

private:
    juce::AudioProcessorValueTreeState& parameters;
};
