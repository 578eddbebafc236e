#pragma once

#include <algorithm>
#include <limits>

namespace vf::dsp
{
/** A plain value truncated toward zero to an int, as choice and integer parameters are read.
    Values beyond int's range give its ends and NaN gives the lowest int, where a bare cast would
    be undefined. */
constexpr int truncateToInt(float v) noexcept
{
    if (!(v > static_cast<float>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (v >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

/** Truncated toward zero, then clamped to lo..hi (NaN gives lo). */
constexpr int truncateToInt(float v, int lo, int hi) noexcept
{
    return std::clamp(truncateToInt(v), lo, hi);
}
} // namespace vf::dsp
