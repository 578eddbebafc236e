#pragma once

#include <juce_core/juce_core.h>

namespace vf::platform
{
/** The user's roaming application-data folder: the shell folder CSIDL_APPDATA on Windows
    (%APPDATA%), on Linux JUCE's user application-data folder, taken from $HOME. An empty File when
    the system cannot name one. */
juce::File roamingAppDataFolder();
} // namespace vf::platform
