/*
 * Parses a font file's bytes into a sorted list of character ranges. read finds the cmap table
 * through the table directory and prefers a format 12 subtable over a format 4 one, both from a
 * Unicode encoding. Each mapped character or group goes to add. mergeRanges then sorts and joins
 * the ranges, and contains relies on that order for its binary search. Any read past the data
 * answers 0, which ends loops early or finds nothing.
 */
#include "ui/kit/FontCharacterMap.h"

#include <algorithm>

namespace
{
/** Big-endian reads that answer 0 past the end, so a damaged file gives fewer characters, never a
    read outside the data. */
struct Bytes
{
    const uint8_t* data;
    size_t size;

    // A read that would run past size answers 0 instead of touching memory. u32 is built from two
    // u16 reads.
    uint32_t u16(size_t at) const { return at + 2 <= size ? (uint32_t) (data[at] << 8 | data[at + 1]) : 0; }
    uint32_t u32(size_t at) const { return at + 4 <= size ? (u16(at) << 16 | u16(at + 2)) : 0; }
};

// Finds a table by its four-byte tag in the directory after the 12-byte header. The table count is
// at byte 4, and each 16-byte record holds the tag with the table's offset at +8. Returns 0 when
// the tag is not found.
size_t findTable(const Bytes& file, const char* tag)
{
    const auto count = file.u16(4);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t record = 12 + 16 * i;
        if (record + 16 <= file.size && std::equal(tag, tag + 4, file.data + record))
            return file.u32(record + 8);
    }
    return 0;
}

/** The offset of the best subtable of a format: Unicode full repertoire first, then the BMP. */
size_t findSubtable(const Bytes& file, size_t cmap, uint32_t format)
{
    const auto count = file.u16(cmap + 2);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t record = cmap + 4 + 8 * i;
        const auto platform = file.u16(record), encoding = file.u16(record + 2);
        // Platform 0, or platform 3 with encoding 1 or 10, counts as Unicode. The first such
        // record with the asked format wins.
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        // Subtable offsets count from the start of the cmap table.
        const size_t offset = cmap + file.u32(record + 4);
        if (unicode && file.u16(offset) == format)
            return offset;
    }
    return 0;
}
} // namespace

FontCharacterMap FontCharacterMap::read(const void* fontData, size_t size)
{
    FontCharacterMap map;
    const Bytes file{static_cast<const uint8_t*>(fontData), size};
    const auto cmap = findTable(file, "cmap");
    if (cmap == 0)
        return map;

    if (const auto table = findSubtable(file, cmap, 12); table != 0)
    {
        // In format 12 the group count sits at +12, followed from +16 by 12-byte groups of first
        // character, last character and start glyph. The loop also stops at the end of the data.
        const auto groups = file.u32(table + 12);
        for (size_t i = 0; i < groups && table + 16 + 12 * (i + 1) <= size; ++i)
        {
            const size_t group = table + 16 + 12 * i;
            const auto first = file.u32(group), last = file.u32(group + 4), glyph = file.u32(group + 8);
            // A group that starts at glyph 0 maps its first character to the missing glyph.
            if (first <= last && last <= 0x10ffff)
                map.add(glyph == 0 ? first + 1 : first, last);
        }
        // add only joins ranges that follow in order, so sorting and merging are still needed.
        map.mergeRanges();
        return map;
    }

    if (const auto table = findSubtable(file, cmap, 4); table != 0)
    {
        // Format 4 stores twice the segment count at +6. End codes start at +14, then come a
        // 2-byte pad, the start codes, the deltas and the range offsets, each array segments
        // entries long.
        const size_t segments = file.u16(table + 6) / 2;
        const size_t ends = table + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                     rangeOffsets = deltas + 2 * segments;
        for (size_t s = 0; s < segments; ++s)
        {
            const auto first = file.u16(starts + 2 * s), last = file.u16(ends + 2 * s);
            const auto delta = file.u16(deltas + 2 * s), rangeOffset = file.u16(rangeOffsets + 2 * s);
            // c stops below 0xffff, so a segment ending at 0xffff never adds that code.
            for (uint32_t c = first; c <= last && c < 0xffff; ++c)
            {
                uint32_t glyph = 0;
                if (rangeOffset == 0)
                    glyph = (c + delta) & 0xffff;
                else if (const auto index = file.u16(rangeOffsets + 2 * s + rangeOffset + 2 * (c - first)); index != 0)
                    glyph = (index + delta) & 0xffff;
                // Only characters that reach a glyph other than glyph 0 count.
                if (glyph != 0)
                    map.add(c, c);
            }
        }
        map.mergeRanges();
    }
    return map;
}

void FontCharacterMap::add(uint32_t first, uint32_t last)
{
    // Subtables list their characters in ascending order: a new range mostly extends the last one.
    if (!ranges.empty() && first == ranges.back().last + 1)
        ranges.back().last = last;
    else if (first <= last)
        ranges.push_back({first, last});
}

void FontCharacterMap::mergeRanges()
{
    // Sorts by first character, then joins each range that overlaps or touches the one before:
    // 1..5, 3..9 and 10..12 become 1..12.
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
    std::vector<Range> merged;
    for (const auto& r : ranges)
        if (!merged.empty() && r.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, r.last);
        else
            merged.push_back(r);
    ranges = std::move(merged);
}

bool FontCharacterMap::contains(juce::juce_wchar c) const
{
    const auto code = (uint32_t) c;
    // Finds the first range that starts after the code; only the range before it can hold the
    // code.
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), code,
                                        [](uint32_t value, const Range& r) { return value < r.first; });
    return after != ranges.begin() && code <= std::prev(after)->last;
}
