#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** The characters a font file maps to glyphs, read from its character map (the 'cmap' table,
    formats 4 and 12). It tells which of the editor's fonts has a character from the font's own
    bytes, so the choice is the same on every platform. */
class FontCharacterMap
{
public:
    FontCharacterMap() = default;

    /** Reads a TrueType or OpenType file; a file it cannot read gives an empty map. */
    static FontCharacterMap read(const void* fontData, size_t size);

    bool contains(juce::juce_wchar c) const;
    bool isEmpty() const noexcept { return ranges.empty(); }

private:
    struct Range
    {
        uint32_t first, last;
    };
    void add(uint32_t first, uint32_t last);
    void mergeRanges();

    std::vector<Range> ranges; // ascending, neither overlapping nor touching once read
};
