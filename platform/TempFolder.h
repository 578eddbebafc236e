#pragma once

#include <juce_core/juce_core.h>

namespace vf::platform
{
/** A folder for this user's short-lived files (the exported phrase). Windows and macOS give a
    per-user temporary folder; on Linux it is "VIREN FLUX" under $XDG_RUNTIME_DIR, else under the
    user's cache folder, created with owner-only rights, so no other user can plant or read a file
    there. An empty File when no such folder can be had. */
juce::File temporaryFolder();
} // namespace vf::platform
