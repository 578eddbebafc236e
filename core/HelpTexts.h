#pragma once

#include <juce_core/juce_core.h>

/** The English and the Japanese explanation of one parameter; both null when it has none. */
struct HelpTextPair
{
    const char* english = nullptr;
    const char* japanese = nullptr;
};

/** The explanation the information line shows for a parameter id, in both languages. */
HelpTextPair findHelpText(const juce::String& id);

/** The explanation of a parameter in the interface language; empty when it has none. */
juce::String helpText(const juce::String& id);
