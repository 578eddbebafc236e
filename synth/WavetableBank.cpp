#include "synth/WavetableBank.h"

#include "WavetableResources.h"

#include <algorithm>
#include <cstring>

namespace vf::synth
{
namespace
{
constexpr int requiredFrameSize = 2048;
constexpr size_t nameBytes = 32;

/** Little-endian reads that yield 0 for anything the data cannot deliver in full, so a record cut
    short decodes as silence instead of failing. */
class Reader
{
public:
    Reader(const void* data, size_t size) : bytes(static_cast<const uint8_t*>(data)), remaining(data ? size : 0) {}

    /** Copies up to count bytes into out; returns how many were there. */
    size_t take(uint8_t* out, size_t count)
    {
        const size_t n = std::min(count, remaining);
        if (n > 0)
            std::memcpy(out, bytes, n);
        bytes += n;
        remaining -= n;
        return n;
    }

    uint32_t u32()
    {
        uint8_t b[4];
        if (take(b, 4) != 4)
            return 0;
        return (uint32_t) b[0] | ((uint32_t) b[1] << 8) | ((uint32_t) b[2] << 16) | ((uint32_t) b[3] << 24);
    }

    int32_t i32() { return (int32_t) u32(); }

    float f32()
    {
        const uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f;
    }

    /** Reads count int16 samples as (s x scale) / 32767 in float32: the product first, then the
        division by 32767 (not 32768, so -32768 lands just past -scale). */
    void samples(float* out, size_t count, float scale)
    {
        const size_t whole = std::min(count, remaining / 2);
        for (size_t i = 0; i < whole; ++i)
        {
            const auto s = (int16_t) (uint16_t) ((uint32_t) bytes[2 * i] | ((uint32_t) bytes[2 * i + 1] << 8));
            out[i] = ((float) s * scale) / 32767.0f;
        }
        bytes += 2 * whole;
        remaining -= 2 * whole;
        std::fill(out + whole, out + count, 0.0f);
        remaining = whole < count ? 0 : remaining; // a lone trailing byte is no sample
    }

private:
    const uint8_t* bytes;
    size_t remaining;
};

juce::String latin1(const uint8_t* text)
{
    juce::String name;
    for (; *text != 0; ++text)
        name += (juce::juce_wchar) *text; // bytes 0x80 and up are U+0080 to U+00FF
    return name;
}

const juce::String defaultNames[] = {"BASIC SINE-SAW", "ANALOG WARM SAW", "DIGITAL FM 2:1"};
} // namespace

std::vector<WavetableData> WavetableBank::decode(const void* data, size_t size)
{
    Reader in(data, size);
    uint8_t magic[4] = {};
    if (in.take(magic, 4) != 4 || std::memcmp(magic, "VFWT", 4) != 0)
        return {};

    const int32_t version = in.i32();
    const int32_t count = in.i32();
    const int32_t frames = in.i32();
    const int32_t frameSize = in.i32();
    if (version != 1 || count <= 0 || frames <= 1 || frameSize != requiredFrameSize)
        return {};

    std::vector<WavetableData> tables;
    tables.reserve((size_t) count);
    for (int32_t t = 0; t < count; ++t)
    {
        uint8_t name[nameBytes + 1] = {};
        in.take(name, nameBytes);

        WavetableData table;
        table.name = latin1(name);
        table.frames = frames;
        table.frameSize = requiredFrameSize;
        const float scale = in.f32();
        table.samples.resize((size_t) frames * (size_t) requiredFrameSize);
        in.samples(table.samples.data(), table.samples.size(), scale);
        tables.push_back(std::move(table));
    }
    return tables;
}

WavetableBank::Bytes WavetableBank::resource()
{
    return {WavetableResources::wavetables_bin, (size_t) WavetableResources::wavetables_binSize};
}

const std::vector<WavetableData>& WavetableBank::tables()
{
    // Decoded by the first caller; concurrent first callers wait for it.
    static const std::vector<WavetableData> bank = decode(resource().data, resource().size);
    return bank;
}

const WavetableData* WavetableBank::find(const juce::String& name)
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& table : tables())
        if (table.name == name)
            return &table;
    return nullptr;
}

juce::String defaultWavetableName(int oscillatorIndex)
{
    return defaultNames[juce::jlimit(0, 2, oscillatorIndex)];
}
} // namespace vf::synth
