#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

// What a user preset folder may hold besides the files the bank wrote: special files, links, and
// files that open as presets but unpack far beyond any preset.

namespace vf::test
{
/** A preset file holding this document text and its NUL, gzipped and sealed as the bank seals its
    own files, so that the container opens whatever the text is. */
std::vector<std::uint8_t> presetFileOfDocument(const std::string& text);

/** A preset document of one preset `name` whose EXTRA element holds `count` empty elements. */
std::string documentWithEmptyElements(const juce::String& name, int count);

/** A preset document of one preset `name` whose description is `bytes` letters long. */
std::string documentWithDescription(const juce::String& name, std::size_t bytes);

struct Oddity
{
    juce::String fileName;
    bool readable; // a small regular file, or a link to one: its bytes are read
    bool listed;   // the bank lists it as a preset
};

/** Fills `folder` with one of each: a FIFO, a link to /dev/zero, a link to a folder, a dangling
    link, a sparse file of 500 MB, a preset whose text inflates to 64 MB, a preset of 200,000
    empty elements, and a link to a regular preset file named "Linked" kept in `elsewhere`. Returns
    what was made; false in `made` when something could not be made. */
std::vector<Oddity> makeOddities(const juce::File& folder, const juce::File& elsewhere, bool& made);
} // namespace vf::test
