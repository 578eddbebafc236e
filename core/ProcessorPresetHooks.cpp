#include "core/VirenFluxProcessor.h"

#include <cmath>

// The three callbacks the preset bank calls back into the processor with.

void VirenFluxProcessor::applyPresetValues(const ParamValueMap& values, const juce::String&)
{
    for (const auto& [id, plain] : values)
        if (auto* parameter = parameters.getParameter(id))
            if (std::isfinite(plain))
                parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

juce::String VirenFluxProcessor::extraStateAsXml() const
{
    return {};
}

bool VirenFluxProcessor::wavetableMissingQuery() const
{
    return isWavetableMissing();
}
