#pragma once

#include <cstdint>

namespace vf::dsp
{
/** The largest size powerOfTwoAtLeast returns: 2^30 samples, far beyond any line the system sizes. */
inline constexpr int32_t maxPowerOfTwo = int32_t(1) << 30;

/** The smallest power of two that is at least n and at least minimum, so a ring can wrap by
    masking. A NaN n asks for nothing beyond the minimum; sizes stop at maxPowerOfTwo. */
constexpr int32_t powerOfTwoAtLeast(double n, int32_t minimum = 1) noexcept
{
    int32_t size = 1;
    while ((size < n || size < minimum) && size < maxPowerOfTwo)
        size *= 2;
    return size;
}
} // namespace vf::dsp
