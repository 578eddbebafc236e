#pragma once

#include <juce_core/juce_core.h>

// The interface speaks English or Japanese, chosen once per process from the system's language.

/** True for English, false for Japanese. Fixed on the first call, from any thread. */
bool useEnglish();

/** The English or the Japanese text of a pair (UTF-8, Japanese first) in the interface language;
    a null text gives an empty string. */
juce::String tr(const char* japanese, const char* english);

/** tr for a given language. */
juce::String pickText(bool english, const char* japanese, const char* englishText);

/** Whether a system language names Japanese: "ja", or a tag that begins "ja-" or "ja_", ignoring
    case and surrounding white space. */
bool isJapaneseLanguage(const juce::String& systemLanguage);
