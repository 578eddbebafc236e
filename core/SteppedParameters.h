#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// The switch, choice and whole-number parameters. The framework's own classes take whatever
// normalised value a host hands over, a NaN or an infinity included, and pass it through their
// ranges; these refuse a value that is not a finite number before any range sees it (the last good
// value holds), and take a finite one beyond 0..1 as the nearer end (the framework's switch keeps
// it as it came, and the saved state would then carry a value that no range holds). Everything
// else is the framework's: the ranges and steps, what they tell a host (discrete, boolean, step
// count), the texts both ways, the labels, the defaults, the values that go into the saved state.

/** An on/off switch: normalised 0 is off, 1 on; any value from one half up reads as on. */
class BoolParameter final : public juce::RangedAudioParameter
{
public:
    BoolParameter(const juce::ParameterID& parameterId, const juce::String& name, bool defaultValue,
                  const juce::AudioParameterBoolAttributes& attributes = {});

    /** Any thread. */
    bool get() const noexcept { return value.load() >= 0.5f; }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }
    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText(float normalisedValue, int maximumLength) const override;
    float getValueForText(const juce::String& text) const override;

private:
    const juce::NormalisableRange<float> range{0.0f, 1.0f, 1.0f};
    // Written by setValue (the host's audio thread or the message thread), read from any thread.
    // Kept as handed over within 0..1, as the framework's switch keeps it.
    std::atomic<float> value;
    const float defaultNormalised;
    std::function<juce::String(bool, int)> stringFromBool;
    std::function<bool(const juce::String&)> boolFromString;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoolParameter)
};

/** The common part of the choice and whole-number parameters: a plain value on a range whose
    step is 1, kept as the snapped plain value and handed out normalised. Discrete to the host. */
class SteppedParameter : public juce::RangedAudioParameter
{
public:
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }
    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    bool isDiscrete() const override;

protected:
    SteppedParameter(const juce::ParameterID& parameterId, const juce::String& name,
                     juce::NormalisableRange<float> steppedRange, int defaultValue,
                     const juce::AudioProcessorParameterWithIDAttributes& attributes);

    /** The plain value as a whole number. Any thread. */
    int whole() const noexcept { return juce::roundToInt(value.load()); }

private:
    const juce::NormalisableRange<float> range;
    // Written by setValue (the host's audio thread or the message thread), read from any thread.
    std::atomic<float> value;
    const float defaultNormalised;
};

/** One of a list of texts: index 0 to n - 1, normalised index / (n - 1). */
class ChoiceParameter final : public SteppedParameter
{
public:
    ChoiceParameter(const juce::ParameterID& parameterId, const juce::String& name, const juce::StringArray& choices,
                    int defaultIndex, const juce::AudioParameterChoiceAttributes& attributes = {});

    /** Any thread. */
    int getIndex() const noexcept { return whole(); }
    juce::String getCurrentChoiceName() const noexcept { return choices[getIndex()]; }

    int getNumSteps() const override;
    juce::String getText(float normalisedValue, int maximumLength) const override;
    float getValueForText(const juce::String& text) const override;

    const juce::StringArray choices;

private:
    std::function<juce::String(int, int)> stringFromIndex;
    std::function<int(const juce::String&)> indexFromString;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChoiceParameter)
};

/** A whole number from minimum to maximum, step 1. It tells a host that it is stepped (the
    framework's class counts its steps but calls itself continuous, and a VST3 host learns the step
    count only of a parameter that says it is discrete). */
class IntParameter final : public SteppedParameter
{
public:
    IntParameter(const juce::ParameterID& parameterId, const juce::String& name, int minimum, int maximum,
                 int defaultValue, const juce::AudioParameterIntAttributes& attributes = {});

    /** Any thread. */
    int get() const noexcept { return whole(); }
    juce::Range<int> getRange() const noexcept
    {
        return {(int) getNormalisableRange().start, (int) getNormalisableRange().end};
    }

    int getNumSteps() const override;
    juce::String getText(float normalisedValue, int maximumLength) const override;
    float getValueForText(const juce::String& text) const override;

private:
    std::function<juce::String(int, int)> stringFromInt;
    std::function<int(const juce::String&)> intFromString;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IntParameter)
};
