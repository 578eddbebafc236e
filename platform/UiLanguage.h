#pragma once

#include <juce_core/juce_core.h>

namespace vf::platform
{
/** The user's first interface language as a tag such as "ja-JP" or "en_US"; "en" when the system
    names none. On Linux JUCE gives display names ("Japanese-Japan"), so the locale variables are read. */
juce::String systemUiLanguage();

/** The language the POSIX locale variables name: the first one set of LANGUAGE (its first entry),
    LC_ALL, LC_MESSAGES and LANG, without encoding and modifier ("ja_JP.UTF-8@x" gives "ja_JP");
    empty when none is set. */
juce::String languageFromLocaleVariables(const juce::String& language, const juce::String& lcAll,
                                         const juce::String& lcMessages, const juce::String& lang);
} // namespace vf::platform
