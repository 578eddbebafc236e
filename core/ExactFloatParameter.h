#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** A continuous parameter that keeps the normalised value it was handed and derives its plain
    value from it. The framework's float parameter keeps the plain value instead, so a normalised
    value comes back from it only after a trip through the range and back: on skewed and reversed
    ranges that trip lands a few ulps away, and a state saved, restored and saved again would not
    give back the same bytes. Here getValue returns exactly what setValue took, and a value that
    is not a finite number is refused (the last good one holds).

    Everything the host sees otherwise is the framework's float parameter: the range, the default,
    the step count and the texts. */
class ExactFloatParameter final : public juce::RangedAudioParameter
{
public:
    /** The range must be continuous (interval 0): a stepped range would need its normalised value
        snapped, which only the round trip through the plain value does. */
    ExactFloatParameter(const juce::ParameterID& parameterId, const juce::String& name,
                        juce::NormalisableRange<float> range, float defaultValue,
                        const juce::AudioParameterFloatAttributes& attributes = {});

    /** The plain value, in the range's units. Any thread. */
    float get() const noexcept;

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }
    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    juce::String getText(float normalisedValue, int maximumLength) const override;
    float getValueForText(const juce::String& text) const override;

private:
    const juce::NormalisableRange<float> range;
    const float defaultNormalised;
    // Written by setValue (the host's audio thread or the message thread), read from any thread.
    // The plain value is derived from it, so the two can never disagree.
    std::atomic<float> normalised;
    std::function<juce::String(float, int)> stringFromValue;
    std::function<float(const juce::String&)> valueFromString;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ExactFloatParameter)
};
