#pragma once

#include <juce_core/juce_core.h>

// The value texts of every parameter, both ways, keyed by parameter id: what the knobs' read-outs
// show, what a host shows, and what a user may type back ("1.5k", "L30", "250ms", "off").
// Pure functions: any thread may call them.

/** The text a parameter's plain value is shown as. Never fails. */
juce::String valueToText(const juce::String& id, double value);

/** The plain value of a typed text, clamped to minimum..maximum (pan texts are left for the
    parameter's own range to clamp). A text without a number reads as 0; the result is always finite. */
double textToValue(const juce::String& id, const juce::String& text, double minimum, double maximum);

/** The value rounded to a whole number, halves away from zero: "+" before numbers above 0,
    no sign for 0 (never "-0"), then the unit with no space. */
juce::String formatSigned(double value, const juce::String& unit);
