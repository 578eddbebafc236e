#pragma once

#include <juce_core/juce_core.h>

namespace vf::platform
{
/** The value of an environment variable, empty when unset. */
juce::String getEnvironmentVariable(const juce::String& name);
/** Sets a variable for this process; an empty value removes it. */
void setEnvironmentVariable(const juce::String& name, const juce::String& value);
} // namespace vf::platform
