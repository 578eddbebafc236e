#include "presets/VfPresets.h"

VfPresets::VfPresets(juce::AudioProcessorValueTreeState& params,
                     std::function<void(const ParamValueMap&, const juce::String&)> applyCallback,
                     std::function<juce::String()> extraStateGetter) :
    applyPreset(std::move(applyCallback)), getExtraStateXml(std::move(extraStateGetter)), parameters(params)
{
}
