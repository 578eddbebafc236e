/*
 * Picks the interface language as a locale name. On Linux and BSD it comes from the locale
 * environment variables in priority order; elsewhere it comes from JUCE's display language, with
 * "en" when nothing is found.
 */
#include "platform/UiLanguage.h"

namespace vf::platform
{
juce::String languageFromLocaleVariables(const juce::String& language, const juce::String& lcAll,
                                         const juce::String& lcMessages, const juce::String& lang)
{
    // LANGUAGE is a priority list ("ja:en"); the others name one locale.
    for (const auto& value : {language.upToFirstOccurrenceOf(":", false, false), lcAll, lcMessages, lang})
    {
        // Encoding and modifier suffixes are cut, so "de_DE.UTF-8@euro" gives "de_DE"; a blank
        // value falls through to the next variable.
        const auto locale =
            value.trim().upToFirstOccurrenceOf(".", false, false).upToFirstOccurrenceOf("@", false, false);
        if (locale.isNotEmpty())
            return locale;
    }
    return {};
}

juce::String systemUiLanguage()
{
#if JUCE_LINUX || JUCE_BSD
    auto variable = [](const char* name) { return juce::SystemStats::getEnvironmentVariable(name, {}); };
    const auto language = languageFromLocaleVariables(variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"),
                                                      variable("LANG"));
    return language.isNotEmpty() ? language : juce::String("en");
#else
    const auto language = juce::SystemStats::getDisplayLanguage();
    return language.isNotEmpty() ? language : juce::String("en");
#endif
}
} // namespace vf::platform
