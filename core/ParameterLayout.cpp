/*
 * Builds the parameter layout from shared choice lists, range makers, text hooks and five adders,
 * one per parameter kind, which addParameterRows calls for each table row. Float and time
 * parameters become ExactFloatParameter objects whose texts go both ways through valueToText and
 * textToValue, keyed by the parameter id. Int, bool and choice parameters use their own classes.
 * createParameterLayout runs the ten group builders in sequence, and every id is made with the
 * same version hint.
 */
#include "core/ParameterLayout.h"

#include "core/ExactFloatParameter.h"
#include "core/ParameterText.h"
#include "core/SteppedParameters.h"

#include <cmath>

namespace
{
constexpr float shortestPeriod = 0.025f;
constexpr float longestPeriod = 20.0f;
constexpr int versionHint = 1;

juce::ParameterID makeId(const juce::String& id)
{
    return {id, versionHint};
}
} // namespace

// A choice parameter holds the index of its entry, so inserting or reordering entries here changes
// which text an already stored index names.
const juce::StringArray routeChoices{"FILTER 1", "FILTER 2", "BOTH", "DIRECT"};
const juce::StringArray filterTypeChoices{"CLEAN", "LADDER", "COMB", "FORMANT"};
const juce::StringArray filterModeChoices{"LP12", "LP24", "HP12", "HP24", "BP", "NOTCH"};
const juce::StringArray polarityChoices{"+", "-"};

const juce::StringArray& noteValueNames()
{
    static const juce::StringArray names{"1/32T", "1/32", "1/16T", "1/16",   "1/16D",  "1/8T",
                                         "1/8",   "1/8D", "1/4T",  "1/4",    "1/4D",   "1/2T",
                                         "1/2",   "1/2D", "1/1",   "2 BARS", "4 BARS", "8 BARS"};
    return names;
}

const juce::StringArray& delayNoteNames()
{
    static const juce::StringArray names{"1/1", "1/2", "1/4", "1/8", "1/8D", "1/8T", "1/16", "1/16D", "1/16T"};
    return names;
}

const juce::StringArray& moveCycleNames()
{
    static const juce::StringArray names{"8 BARS", "4 BARS", "2 BARS", "1/1", "1/2"};
    return names;
}

juce::String modRowNumber(int row)
{
    // Pads to two digits only: 3 gives "03", 64 stays "64" and 100 gives "100".
    return juce::String(row).paddedLeft('0', 2);
}

juce::NormalisableRange<float> makeCentredRange(float minimum, float maximum, float centre)
{
    juce::NormalisableRange<float> range(minimum, maximum, 0.0f, 1.0f, false);
    // The skew puts the centre at normalised 0.5. For 0..100 with centre 25, the centre lies at
    // 0.25 of the span, so skew = log 0.5 / log 0.25 = 0.5, and 0.5 raised to 1/0.5 gives 0.25,
    // that is 25. A centre of 0 or below stays linear, even when the minimum is negative.
    if (centre > 0.0f)
        range.skew = std::log(0.5f) / std::log((centre - minimum) / (maximum - minimum));
    return range;
}

juce::NormalisableRange<float> makeInvertedTimeRange(float centreSeconds)
{
    juce::NormalisableRange<float> base(shortestPeriod, longestPeriod, 0.0f, 1.0f, false);
    // The same centre rule on the fixed 0.025..20 s span, applied before the axis is reversed.
    base.skew = std::log(0.5f) / std::log((centreSeconds - shortestPeriod) / (longestPeriod - shortestPeriod));

    // The bounds are kept but the mapping is replaced. Each direction passes 1 - x through the
    // skewed base, so normalised 0 is 20 s and 1 is 0.025 s, while 0.5 still maps to the centre.
    // The start and end the lambdas receive are ignored.
    return juce::NormalisableRange<float>(
        shortestPeriod, longestPeriod,
        [base](float, float, float normalised) { return base.convertFrom0to1(1.0f - normalised); },
        [base](float, float, float plain) { return 1.0f - base.convertTo0to1(plain); });
}

juce::AudioParameterFloatAttributes makeTextConverters(const juce::String& id, float minimum, float maximum)
{
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction([id](float value, int) { return valueToText(id, value); })
        // Held in range before narrowing: an unclamped pan text must not overflow the float.
        .withValueFromStringFunction(
            [id, minimum, maximum](const juce::String& text)
            { return (float) juce::jlimit<double>(minimum, maximum, textToValue(id, text, minimum, maximum)); });
}

void addFloatParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name, float minimum,
                       float maximum, float defaultValue, float centre)
{
    // A centre on or outside the bounds gives a proportion of 0, above 1 or below 0, whose
    // logarithm yields no usable skew.
    jassert(centre <= 0.0f || (centre > minimum && centre < maximum));
    layout.add(std::make_unique<ExactFloatParameter>(makeId(id), name, makeCentredRange(minimum, maximum, centre),
                                                     defaultValue, makeTextConverters(id, minimum, maximum)));
}

void addInvertedTimeParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name,
                              float defaultSeconds, float centreSeconds)
{
    layout.add(std::make_unique<ExactFloatParameter>(makeId(id), name, makeInvertedTimeRange(centreSeconds),
                                                     defaultSeconds,
                                                     makeTextConverters(id, shortestPeriod, longestPeriod)));
}

void addIntParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name, int minimum,
                     int maximum, int defaultValue)
{
    layout.add(std::make_unique<IntParameter>(makeId(id), name, minimum, maximum, defaultValue));
}

void addBoolParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    layout.add(std::make_unique<BoolParameter>(makeId(id), name, defaultValue));
}

void addChoiceParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name,
                        const juce::StringArray& choices, const juce::String& defaultText)
{
    // Exact, case-sensitive match; every default the layout names is one of its choices.
    const int defaultIndex = choices.indexOf(defaultText, false);
    jassert(defaultIndex >= 0);
    // When the text is not found, release builds fall back to the first choice rather than index
    // -1.
    layout.add(std::make_unique<ChoiceParameter>(makeId(id), name, choices, juce::jmax(0, defaultIndex)));
}

ParameterLayout createParameterLayout()
{
    ParameterLayout layout;
    addVoiceParameters(layout);
    addOscParameters(layout);
    addSubNoiseParameters(layout);
    addFilterParameters(layout);
    addEnvParameters(layout);
    addLfoParameters(layout);
    addMacroModParameters(layout);
    addVirenParameters(layout);
    addFxParameters(layout);
    addArpSeqParameters(layout);
    return layout;
}
