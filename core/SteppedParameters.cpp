#include "core/SteppedParameters.h"

#include <cmath>

namespace
{
/** A range of whole numbers, step 1, whose ends hold every value in: the framework's ranges of
    choices and whole numbers (a choice's range starts at 0 and maps by the end alone). */
juce::NormalisableRange<float> wholeNumberRange(float start, float end, bool fromZero)
{
    using Map = std::function<float(float, float, float)>;
    const Map from = fromZero ? Map([](float, float e, float v) { return juce::jlimit(0.0f, e, v * e); })
                              : Map([](float s, float e, float v) { return juce::jlimit(s, e, v * (e - s) + s); });
    const Map to = fromZero
                       ? Map([](float, float e, float v) { return juce::jlimit(0.0f, 1.0f, v / e); })
                       : Map([](float s, float e, float v) { return juce::jlimit(0.0f, 1.0f, (v - s) / (e - s)); });
    juce::NormalisableRange<float> range{start, end, from, to, [](float s, float e, float v) {
                                             return (float) juce::roundToInt(juce::jlimit(s, e, v));
                                         }};
    range.interval = 1.0f;
    return range;
}
} // namespace

BoolParameter::BoolParameter(const juce::ParameterID& parameterId, const juce::String& name, bool defaultValue,
                             const juce::AudioParameterBoolAttributes& attributes) :
    juce::RangedAudioParameter(parameterId, name, attributes.getAudioProcessorParameterWithIDAttributes()),
    value(defaultValue ? 1.0f : 0.0f),
    defaultNormalised(defaultValue ? 1.0f : 0.0f),
    stringFromBool(attributes.getStringFromValueFunction()),
    boolFromString(attributes.getValueFromStringFunction())
{
    // The framework's switch texts, for a caller that brings none.
    if (stringFromBool == nullptr)
        stringFromBool = [](bool on, int) { return on ? TRANS("On") : TRANS("Off"); };
    if (boolFromString == nullptr)
        boolFromString = [](const juce::String& text)
        {
            static const juce::StringArray onTexts{TRANS("on"), TRANS("yes"), TRANS("true")};
            static const juce::StringArray offTexts{TRANS("off"), TRANS("no"), TRANS("false")};
            const juce::String lower = text.toLowerCase();
            for (const auto& on : onTexts)
                if (lower == on)
                    return true;
            for (const auto& off : offTexts)
                if (lower == off)
                    return false;
            return text.getIntValue() != 0;
        };
}

float BoolParameter::getValue() const
{
    return value.load();
}

void BoolParameter::setValue(float newValue)
{
    // A host may send a NaN or an infinity: the last good value holds. A number beyond 0..1 is
    // taken as the nearer end, so the saved state holds what sounded and reads back the same.
    if (std::isfinite(newValue))
        value = juce::jlimit(0.0f, 1.0f, newValue);
}

float BoolParameter::getDefaultValue() const
{
    return defaultNormalised;
}

int BoolParameter::getNumSteps() const
{
    return 2;
}

bool BoolParameter::isDiscrete() const
{
    return true;
}

bool BoolParameter::isBoolean() const
{
    return true;
}

juce::String BoolParameter::getText(float normalisedValue, int maximumLength) const
{
    return stringFromBool(normalisedValue >= 0.5f, maximumLength);
}

float BoolParameter::getValueForText(const juce::String& text) const
{
    return boolFromString(text) ? 1.0f : 0.0f;
}

SteppedParameter::SteppedParameter(const juce::ParameterID& parameterId, const juce::String& name,
                                   juce::NormalisableRange<float> steppedRange, int defaultValue,
                                   const juce::AudioProcessorParameterWithIDAttributes& attributes) :
    juce::RangedAudioParameter(parameterId, name, attributes),
    range(std::move(steppedRange)),
    value((float) defaultValue),
    defaultNormalised(convertTo0to1((float) defaultValue))
{
}

float SteppedParameter::getValue() const
{
    return convertTo0to1(value.load());
}

void SteppedParameter::setValue(float newValue)
{
    // A host may send a NaN or an infinity: the last good value holds, and the range never sees it.
    // A finite number beyond 0..1 lands on the nearer end (the conversion clamps, then snaps).
    if (std::isfinite(newValue))
        value = convertFrom0to1(newValue);
}

float SteppedParameter::getDefaultValue() const
{
    return defaultNormalised;
}

bool SteppedParameter::isDiscrete() const
{
    return true;
}

ChoiceParameter::ChoiceParameter(const juce::ParameterID& parameterId, const juce::String& name,
                                 const juce::StringArray& choicesToUse, int defaultIndex,
                                 const juce::AudioParameterChoiceAttributes& attributes) :
    SteppedParameter(parameterId, name, wholeNumberRange(0.0f, (float) choicesToUse.size() - 1.0f, true), defaultIndex,
                     attributes.getAudioProcessorParameterWithIDAttributes()),
    choices(choicesToUse),
    stringFromIndex(attributes.getStringFromValueFunction()),
    indexFromString(attributes.getValueFromStringFunction())
{
    jassert(choices.size() > 1);
    // The framework's choice texts, for a caller that brings none: the choice itself both ways.
    if (stringFromIndex == nullptr)
        stringFromIndex = [this](int index, int) { return choices[index]; };
    if (indexFromString == nullptr)
        indexFromString = [this](const juce::String& text) { return choices.indexOf(text); };
}

int ChoiceParameter::getNumSteps() const
{
    return choices.size();
}

juce::String ChoiceParameter::getText(float normalisedValue, int maximumLength) const
{
    return stringFromIndex((int) convertFrom0to1(normalisedValue), maximumLength);
}

float ChoiceParameter::getValueForText(const juce::String& text) const
{
    return convertTo0to1((float) indexFromString(text));
}

IntParameter::IntParameter(const juce::ParameterID& parameterId, const juce::String& name, int minimum, int maximum,
                           int defaultValue, const juce::AudioParameterIntAttributes& attributes) :
    SteppedParameter(parameterId, name, wholeNumberRange((float) minimum, (float) maximum, false), defaultValue,
                     attributes.getAudioProcessorParameterWithIDAttributes()),
    stringFromInt(attributes.getStringFromValueFunction()),
    intFromString(attributes.getValueFromStringFunction())
{
    jassert(minimum < maximum);
    // The framework's whole-number texts, for a caller that brings none.
    if (stringFromInt == nullptr)
        stringFromInt = [](int v, int) { return juce::String(v); };
    if (intFromString == nullptr)
        intFromString = [](const juce::String& text) { return text.getIntValue(); };
}

int IntParameter::getNumSteps() const
{
    return ((int) getNormalisableRange().getRange().getLength()) + 1;
}

juce::String IntParameter::getText(float normalisedValue, int maximumLength) const
{
    return stringFromInt((int) convertFrom0to1(normalisedValue), maximumLength);
}

float IntParameter::getValueForText(const juce::String& text) const
{
    return convertTo0to1((float) intFromString(text));
}
