#include "presets/PresetPackData.h"

#include "platform/RegularFile.h"
#include "presets/PackContainer.h"
#include "presets/PackKey.h"
#include "presets/PresetDocument.h"

#include <algorithm>
#include <cstring>

const char presetProductCode[4] = {'V', 'N', 'F', 'X'};

namespace
{
constexpr int gzipLevel = 9;
constexpr int writeBufferSize = 16384;
constexpr int inflateChunkSize = 16384;

std::vector<std::uint8_t> compressDocument(const juce::String& text)
{
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream gzip(compressed, gzipLevel, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        // The document's UTF-8 bytes and their terminating NUL.
        gzip.write(text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
        gzip.flush();
    }
    const auto* bytes = static_cast<const std::uint8_t*>(compressed.getData());
    return {bytes, bytes + compressed.getDataSize()};
}

// The text up to the first NUL, or to the end; empty when the payload is not gzip, its text runs
// past maxPresetDocumentBytes, or it is not whole UTF-8 sequences (the framework's string reader
// steps over a broken sequence as if it were whole). Inflating stops at the NUL or the bound, so a
// small payload that inflates without end costs no more than a full document.
juce::String decompressDocument(const std::vector<std::uint8_t>& payload)
{
    juce::MemoryInputStream raw(payload.data(), payload.size(), false);
    juce::GZIPDecompressorInputStream gzip(&raw, false, juce::GZIPDecompressorInputStream::gzipFormat);
    std::vector<char> text;
    char chunk[inflateChunkSize];
    for (;;)
    {
        const int got = gzip.read(chunk, (int) sizeof(chunk));
        if (got <= 0)
            break;
        const char* end = std::find(chunk, chunk + got, '\0');
        text.insert(text.end(), static_cast<const char*>(chunk), end);
        if (text.size() > maxPresetDocumentBytes)
            return {};
        if (end != chunk + got)
            break;
    }

    const auto length = (int) text.size();
    if (length == 0 || !juce::CharPointer_UTF8::isValidString(text.data(), length))
        return {};
    return juce::String::fromUTF8(text.data(), length);
}

// Whether a file holds exactly these bytes. The output stream reports neither a short write (a
// disk that fills up part way through a buffer) nor a failed close: only the file read back does.
bool holdsExactly(const juce::File& file, const std::vector<std::uint8_t>& bytes)
{
    juce::MemoryBlock written;
    if (!file.loadFileAsData(written) || written.getSize() != bytes.size())
        return false;
    return bytes.empty() || std::memcmp(written.getData(), bytes.data(), bytes.size()) == 0;
}
} // namespace

std::vector<std::uint8_t> buildPackData(const PresetPack& pack, vf::platform::RandomBytesSource random)
{
    const auto payload = compressDocument(buildPresetXml(pack));
    const ScopedPackKey key;
    return sealPackContainer(presetProductCode, key.data(), payload, random);
}

bool tryBuildPackData(const PresetPack& pack, std::vector<std::uint8_t>& bytesOut,
                      vf::platform::RandomBytesSource random) noexcept
{
    try
    {
        bytesOut = buildPackData(pack, random);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

int parsePackData(const void* data, std::size_t size, PresetPack& packOut)
{
    std::vector<std::uint8_t> payload;
    int result;
    {
        const ScopedPackKey key;
        result =
            openPackContainer(presetProductCode, key.data(), static_cast<const std::uint8_t*>(data), size, payload);
    }
    if (result != packOpened)
        return result;

    return parsePresetXml(decompressDocument(payload), packOut) ? presetRead : presetRefused;
}

bool writePresetFile(const juce::File& file, const std::vector<std::uint8_t>& bytes)
{
    // A folder of that name is never replaced: checked here, as the systems' replace calls differ
    // on it (a rename over a folder fails on Linux; Windows' ReplaceFile does not refuse alike).
    // Nor is a file marked read-only: a rename in a writable folder would replace it on Linux,
    // where Windows refuses.
    if (file.isDirectory() || (file.existsAsFile() && !file.hasWriteAccess()))
        return false;
    file.getParentDirectory().createDirectory();

    juce::TemporaryFile temporary(file);
    bool written = false;
    {
        juce::FileOutputStream out(temporary.getFile(), writeBufferSize);
        written = out.openedOk() && (bytes.empty() || out.write(bytes.data(), bytes.size()));
        // A full disk may only show when the buffer is flushed: check before replacing anything.
        if (written)
        {
            out.flush();
            written = out.getStatus().wasOk();
        }
    }
    return written && holdsExactly(temporary.getFile(), bytes) && temporary.overwriteTargetFileWithTemporary();
}

std::vector<std::uint8_t> readPresetFile(const juce::File& file)
{
    std::vector<std::uint8_t> bytes;
    vf::platform::readRegularFile(file, maxPresetFileBytes, bytes);
    return bytes;
}
