#include "core/ExactFloatParameter.h"

#include <cmath>

ExactFloatParameter::ExactFloatParameter(const juce::ParameterID& parameterId, const juce::String& name,
                                         juce::NormalisableRange<float> rangeToUse, float defaultValue,
                                         const juce::AudioParameterFloatAttributes& attributes) :
    juce::RangedAudioParameter(parameterId, name, attributes.getAudioProcessorParameterWithIDAttributes()),
    range(std::move(rangeToUse)),
    defaultNormalised(range.convertTo0to1(range.snapToLegalValue(defaultValue))),
    normalised(defaultNormalised),
    stringFromValue(attributes.getStringFromValueFunction()),
    valueFromString(attributes.getValueFromStringFunction())
{
    jassert(range.interval == 0.0f);

    // The framework's float texts, for a caller that brings none.
    if (stringFromValue == nullptr)
        stringFromValue = [](float v, int length)
        {
            const juce::String text(v, 7);
            return length > 0 ? text.substring(0, length) : text;
        };
    if (valueFromString == nullptr)
        valueFromString = [](const juce::String& text) { return text.getFloatValue(); };
}

float ExactFloatParameter::get() const noexcept
{
    return convertFrom0to1(normalised.load());
}

float ExactFloatParameter::getValue() const
{
    return normalised.load();
}

void ExactFloatParameter::setValue(float newValue)
{
    // A host may send a NaN or an infinity: the last good value holds, so nothing downstream (the
    // sound, the saved state, the editor) ever sees one.
    if (std::isfinite(newValue))
        normalised = juce::jlimit(0.0f, 1.0f, newValue);
}

float ExactFloatParameter::getDefaultValue() const
{
    return defaultNormalised;
}

juce::String ExactFloatParameter::getText(float normalisedValue, int maximumLength) const
{
    return stringFromValue(convertFrom0to1(normalisedValue), maximumLength);
}

float ExactFloatParameter::getValueForText(const juce::String& text) const
{
    return convertTo0to1(valueFromString(text));
}
