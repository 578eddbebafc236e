#pragma once

#include "synth/MipTable.h"

#include <cstdint>

namespace vf::synth
{
/** Reads one band-limited level of a wavetable at a 32-bit phase, between two neighbouring frames.
    Each frame is stored with one guard sample, so index + 1 never leaves it. */
struct TableReader
{
    const float* data = nullptr;
    int32_t stride = 0;    // floats from one frame to the next
    int32_t nextFrame = 0; // floats from frame f0 to the one it morphs into (0 for a one-frame table)
    uint32_t shift = 0;    // 32 - log2(size)
    uint32_t mask = 0;
    float fractionScale = 0.0f;

    TableReader() = default;
    TableReader(const MipTable::Level& level, int frames) noexcept;

    /** The two frames one read morphs between, for reads that stay on them. */
    struct Frames
    {
        const float* a;
        const float* b;
        uint32_t shift;
        uint32_t mask;
        float fractionScale;

        float read(float t, uint32_t phase) const noexcept
        {
            const uint32_t j = phase >> shift;
            const float r = (float) (phase & mask) * fractionScale;
            const float x = a[j] + (a[j + 1] - a[j]) * r;
            const float y = b[j] + (b[j + 1] - b[j]) * r;
            return x + (y - x) * t;
        }

        /** The first frame alone: what read gives at t = 0, where the morph adds exactly 0. */
        float readOne(uint32_t phase) const noexcept
        {
            const uint32_t j = phase >> shift;
            const float r = (float) (phase & mask) * fractionScale;
            return a[j] + (a[j + 1] - a[j]) * r;
        }
    };

    Frames frames(int frame) const noexcept
    {
        const float* a = data + frame * stride;
        return {a, a + nextFrame, shift, mask, fractionScale};
    }

    float read(int frame, float t, uint32_t phase) const noexcept { return frames(frame).read(t, phase); }
};

/** A phase in cycles as 32-bit fixed point, wrapped into one cycle: 1.0 wraps to 0, and a warp that
    lands a little below 0 reads from the end of the cycle. Passing through a signed 64-bit value keeps
    the conversion defined for negative phases. */
inline uint32_t phaseFromCycles(double cycles) noexcept
{
    return (uint32_t) (int64_t) (cycles * 4294967296.0);
}

inline double cyclesFromPhase(uint32_t phase) noexcept
{
    return (double) phase * (1.0 / 4294967296.0);
}

/** The frame pair and morph fraction at a wavetable position, clamped to 0..1 (NaN reads 0). */
inline void framePosition(int frames, float pos, int& f0, float& t) noexcept
{
    const float p = pos > 0.0f ? (pos < 1.0f ? pos : 1.0f) : 0.0f;
    const float x = (float) (frames - 1) * p;
    const int i = frames - 2 < (int) x ? frames - 2 : (int) x;
    f0 = i > 0 ? i : 0;
    t = x - (float) f0;
}
} // namespace vf::synth
