/*
 * Reads and sets this process's environment variables through JUCE and the C runtime.
 */
#include "platform/Environment.h"

#include <cstdlib>

namespace vf::platform
{
juce::String getEnvironmentVariable(const juce::String& name)
{
    return juce::SystemStats::getEnvironmentVariable(name, {});
}

void setEnvironmentVariable(const juce::String& name, const juce::String& value)
{
#if JUCE_WINDOWS
    _putenv_s(name.toRawUTF8(), value.toRawUTF8());
#else
    // Here an empty value unsets the variable instead of storing an empty string.
    if (value.isEmpty())
        ::unsetenv(name.toRawUTF8());
    else
        ::setenv(name.toRawUTF8(), value.toRawUTF8(), 1);
#endif
}
} // namespace vf::platform
