/*
 * Names the user's application-data folder through JUCE's special locations.
 */
#include "platform/SpecialFolders.h"

namespace vf::platform
{
juce::File roamingAppDataFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
}
} // namespace vf::platform
