#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vf::synth
{
/** One decoded table of the built-in bank. */
struct WavetableData
{
    juce::String name;
    int32_t frames = 0;
    int32_t frameSize = 2048;
    std::vector<float> samples; // frames x frameSize, frame f at [f * frameSize, (f + 1) * frameSize)
};

/** The built-in wavetable bank, decoded once per process on first use and shared read-only by
    every instance. Entries never move, so pointers into it stay valid for the process's life. */
class WavetableBank
{
public:
    /** The tables in resource order; empty when the resource is rejected. Thread-safe; the first
        call decodes. */
    static const std::vector<WavetableData>& tables();

    /** The first table whose name equals name exactly (case-sensitive, untrimmed), or null. */
    static const WavetableData* find(const juce::String& name);

    /** Decodes bank bytes. Any header other than version 1 with a positive count, more than one
        frame and 2048-sample frames gives an empty list; values past the end of the data read as 0. */
    static std::vector<WavetableData> decode(const void* data, size_t size);

    /** The compiled-in resource's bytes. */
    struct Bytes
    {
        const void* data;
        size_t size;
    };
    static Bytes resource();
};

/** The table an oscillator plays when its table name is empty: A, B, C = 0, 1, 2 (clamped). */
juce::String defaultWavetableName(int oscillatorIndex);
} // namespace vf::synth
