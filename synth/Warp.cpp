#include "synth/Warp.h"

#include <cmath>

namespace vf::synth
{
double warpShape(int type, double y, float amount) noexcept
{
    const double a = amount;
    switch (type)
    {
    case warp::bend:
        return std::pow(y, 1.0 + 7.0 * a);
    case warp::sync:
    {
        const double py = (1.0 + 7.0 * a) * y;
        return py - std::trunc(py);
    }
    case warp::pwm:
    {
        const double w = 0.5 - 0.49 * a;
        return y < w ? 0.5 * y / w : 0.5 * (y - w) / (1.0 - w) + 0.5;
    }
    case warp::mirror:
        return (1.0 - a) * y + a * (y < 0.5 ? y : 1.0 - y);
    default:
        return y;
    }
}

double applyWarps(const int* types, const float* amounts, const float* sourceOut, double y) noexcept
{
    for (int k = 0; k < 2; ++k)
    {
        const float a = amounts[k];
        if (!(a > 0.0f))
            continue;
        if (types[k] == warp::fm)
        {
            y += 2.0 * a * sourceOut[k];
            y -= std::floor(y);
        }
        else
            y = warpShape(types[k], y, a);
    }
    return y;
}
} // namespace vf::synth
