#pragma once

#include <juce_core/juce_core.h>

/** The text a parameter's plain value is shown as, in the editor and in the host. */
juce::String valueToText(const juce::String& id, float value);

/** The plain value of a typed text, clamped to the parameter's minimum and maximum. */
float textToValue(const juce::String& id, const juce::String& text, float minimum, float maximum);
