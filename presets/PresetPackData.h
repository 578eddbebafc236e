#pragma once

#include "platform/SystemRandom.h"
#include "presets/PresetRecord.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// The bytes of a preset file or of the factory pack: the document with a trailing NUL,
// gzip-compressed, sealed in a "VNFX" container under the built-in key. Message thread.

/** Product code of every container this system writes or reads. */
extern const char presetProductCode[4];

/** Results of parsePackData: the container's codes, with 4 also covering a payload that is not
    gzip, not XML or not a valid preset document. */
enum PresetReadResult : int
{
    presetRead = 0,
    presetNotAContainer = 1,
    presetOtherProduct = 2,
    presetOtherVersion = 3,
    presetRefused = 4
};

/** The sealed bytes of `pack`.
    Throws std::runtime_error("BCryptGenRandom failed") when no nonce can be drawn; code called
    from the editor (the bank's save and export) must use tryBuildPackData instead. */
std::vector<std::uint8_t> buildPackData(const PresetPack& pack,
                                        vf::platform::RandomBytesSource random = vf::platform::systemRandomBytes);

/** buildPackData that reports failure instead of throwing: false, with `bytesOut` untouched, when
    the bytes could not be made (a failed random draw). A save or export given false must write
    nothing and report a failed save. */
bool tryBuildPackData(const PresetPack& pack, std::vector<std::uint8_t>& bytesOut,
                      vf::platform::RandomBytesSource random = vf::platform::systemRandomBytes) noexcept;

/** The longest document text read from a payload: far above a full preset (tens of kilobytes)
    and the factory pack (about a hundred). */
constexpr std::size_t maxPresetDocumentBytes = 4 << 20;

/** Opens, decompresses and reads `size` bytes: a PresetReadResult. Only on presetRead is
    `packOut` replaced. */
int parsePackData(const void* data, std::size_t size, PresetPack& packOut);

inline int parsePackData(const std::vector<std::uint8_t>& bytes, PresetPack& packOut)
{
    return parsePackData(bytes.data(), bytes.size(), packOut);
}

/** Replaces `file` as a whole with `bytes` (written beside it first, then moved over it), creating
    its folder when needed. False when anything failed (also when the file is marked read-only, or
    the bytes read back differ); the old file is then unchanged and nothing is left beside it. */
bool writePresetFile(const juce::File& file, const std::vector<std::uint8_t>& bytes);

/** The largest preset file read: far above any preset (a full one takes a few kilobytes). */
constexpr std::size_t maxPresetFileBytes = 1 << 20;

/** The whole content of `file`; empty when it is no regular file (a FIFO, a device, a folder or a
    link to one of them), is larger than maxPresetFileBytes, or is unreadable or read short. */
std::vector<std::uint8_t> readPresetFile(const juce::File& file);
