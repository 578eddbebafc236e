#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// How every host parameter is declared: the five kinds, the centre-to-skew rule, the reversed
// time axis of rate knobs, choice defaults named by their text, and the ten group builders that
// add the parameters in host order.

using ParameterLayout = juce::AudioProcessorValueTreeState::ParameterLayout;

/** All parameters, the ten groups in host order. */
ParameterLayout createParameterLayout();

void addVoiceParameters(ParameterLayout& layout);
void addOscParameters(ParameterLayout& layout);
void addSubNoiseParameters(ParameterLayout& layout);
void addFilterParameters(ParameterLayout& layout);
void addEnvParameters(ParameterLayout& layout);
void addLfoParameters(ParameterLayout& layout);
void addMacroModParameters(ParameterLayout& layout);
void addVirenParameters(ParameterLayout& layout);
void addFxParameters(ParameterLayout& layout);
void addArpSeqParameters(ParameterLayout& layout);

/** A float parameter; a centre above 0 skews the range so the centre sits at normalised 0.5. */
void addFloatParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name, float minimum,
                       float maximum, float defaultValue, float centre);
/** A period in seconds on 0.025..20 whose normalised axis runs backwards: higher is faster. */
void addInvertedTimeParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name,
                              float defaultSeconds, float centreSeconds);
void addIntParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name, int minimum,
                     int maximum, int defaultValue);
void addBoolParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name, bool defaultValue);
/** A choice parameter whose default is the choice with the given text. */
void addChoiceParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name,
                        const juce::StringArray& choices, const juce::String& defaultText);
/** The four rate parameters every LFO and random source shares: SYNC, RATE SYNC, RATE, TRIGGER. */
void addRateParameters(ParameterLayout& layout, const juce::String& idPrefix, const juce::String& namePrefix);

/** The text hooks of float and time parameters: the instrument's own value texts both ways. */
juce::AudioParameterFloatAttributes makeTextConverters(const juce::String& id, float minimum, float maximum);

/** The skewed range of a float parameter (linear when the centre is 0 or below). */
juce::NormalisableRange<float> makeCentredRange(float minimum, float maximum, float centre);
/** The reversed 0.025..20 s range of a time parameter. */
juce::NormalisableRange<float> makeInvertedTimeRange(float centreSeconds);

/** Modulation row number as used in ids and names: at least two digits ("01" .. "64"). */
juce::String modRowNumber(int row);

// Choice lists shared by several groups.
extern const juce::StringArray routeChoices;
extern const juce::StringArray filterTypeChoices;
extern const juce::StringArray filterModeChoices;
extern const juce::StringArray polarityChoices;
const juce::StringArray& noteValueNames();
const juce::StringArray& delayNoteNames();
const juce::StringArray& moveCycleNames();
