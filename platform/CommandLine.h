#pragma once

#include <juce_core/juce_core.h>

namespace vf::platform
{
/** A program's arguments after its own name, as the system handed them in. On Windows they are
    read from the wide command line: the narrow argv there is in the local code page, which holds
    few of the characters a file name may have. Elsewhere argv is UTF-8. */
juce::StringArray commandLineArguments(int argc, const char* const* argv);
} // namespace vf::platform
