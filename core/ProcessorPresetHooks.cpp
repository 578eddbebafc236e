#include "core/ExtraStateXml.h"
#include "core/StateBlob.h"
#include "core/VirenFluxProcessor.h"

#include <cmath>

// The three callbacks the preset bank calls back into the processor with.

void VirenFluxProcessor::applyPresetValues(const ParamValueMap& values, const juce::String& extraXml)
{
    // Plain values snap to the range and its steps; a missing id or a non-finite value takes the default.
    setEveryParameter(
        [&values](const juce::RangedAudioParameter& p) -> std::optional<float>
        {
            const auto found = values.find(p.getParameterID());
            if (found == values.end() || !std::isfinite(found->second))
                return std::nullopt;
            return p.convertTo0to1(found->second);
        });

    const auto xml = parseBoundedXml(extraXml);
    replaceExtraState(xml != nullptr ? treeFromXml(*xml) : juce::ValueTree());
}

juce::String VirenFluxProcessor::extraStateAsXml() const
{
    return writeExtraStateLine(extraState);
}

bool VirenFluxProcessor::wavetableMissingQuery() const
{
    return isWavetableMissing();
}
