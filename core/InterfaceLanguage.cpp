/*
 * Chooses the interface language once from the system language and returns the matching half of a
 * Japanese/English text pair; a null half gives an empty string.
 */
#include "core/InterfaceLanguage.h"

#include "platform/UiLanguage.h"

bool useEnglish()
{
    // A change of the system language takes effect in the next process.
    static const bool english = !isJapaneseLanguage(vf::platform::systemUiLanguage());
    return english;
}

juce::String tr(const char* japanese, const char* english)
{
    return pickText(useEnglish(), japanese, english);
}

juce::String pickText(bool english, const char* japanese, const char* englishText)
{
    const char* text = english ? englishText : japanese;
    return text == nullptr ? juce::String() : juce::String(juce::CharPointer_UTF8(text));
}

bool isJapaneseLanguage(const juce::String& systemLanguage)
{
    const auto tag = systemLanguage.trim().toLowerCase();
    // Requiring a separator keeps longer codes that merely begin with "ja" in English.
    return tag == "ja" || tag.startsWith("ja-") || tag.startsWith("ja_");
}
