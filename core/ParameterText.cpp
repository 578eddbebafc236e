#include "core/ParameterText.h"

#include <cmath>

juce::String valueToText(const juce::String&, float value)
{
    return juce::String(value, 2);
}

float textToValue(const juce::String&, const juce::String& text, float minimum, float maximum)
{
    const double parsed = text.trim().getDoubleValue();
    const float value = std::isfinite(parsed) ? (float) parsed : 0.0f;
    return juce::jlimit(minimum, maximum, value);
}
