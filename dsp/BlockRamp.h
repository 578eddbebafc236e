#pragma once

#include "dsp/EngineSizes.h"

namespace vf::dsp
{
/** A value that moves from `from` at the start of a control block to `to` at its end, written for
    the n samples of a sub-chunk that starts `offset` samples into the block: sample i takes
    from + (to - from) x (offset + i + 1) / 32, so the block's last sample carries `to` exactly.
    Computed from the position, not accumulated, so sub-chunks of any length agree. */
inline void fillBlockRamp(float* out, float from, float to, int n, int offset) noexcept
{
    constexpr int blockLength = sizes::controlBlock;
    const float delta = to - from;
    for (int i = 0; i < n; ++i)
    {
        const int position = offset + i + 1;
        out[i] = position >= blockLength ? to : from + delta * static_cast<float>(position) / blockLength;
    }
}
} // namespace vf::dsp
