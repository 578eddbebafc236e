/*
 * Applies warp 1 then warp 2 to a phase in cycles, with FM shifting it by its source and every
 * other type going through warpShape.
 */
#include "synth/Warp.h"

#include <cmath>

namespace vf::synth
{
double applyWarps(const int* types, const float* amounts, const float* sourceOut, double y) noexcept
{
    for (int k = 0; k < 2; ++k)
    {
        const float a = amounts[k];
        // Written as a negation so that a NaN amount is skipped too.
        if (!(a > 0.0f))
            continue;
        if (types[k] == warp::fm)
        {
            y += 2.0 * a * sourceOut[k];
            // Wraps into 0..1, also from below: 1.3 becomes 0.3 and -0.2 becomes 0.8.
            y -= std::floor(y);
        }
        else
            y = warpShape(types[k], y, a);
    }
    return y;
}
} // namespace vf::synth
