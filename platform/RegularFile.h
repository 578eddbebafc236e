#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vf::platform
{
/** Reads the whole of `file` into `out` when the path names a regular file (a link to one counts)
    of at most `maxBytes`. A FIFO, a device, a socket or a folder is never opened for reading, so a
    read neither blocks nor runs without end. False, with `out` untouched, when the path names
    anything else, the file is larger, cannot be opened or is read short. */
bool readRegularFile(const juce::File& file, std::size_t maxBytes, std::vector<std::uint8_t>& out);
} // namespace vf::platform
