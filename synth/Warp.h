#pragma once

#include <cmath>

namespace vf::synth
{
/** The oscillator warp types, in the order of their choice parameter. */
namespace warp
{
constexpr int off = 0;
constexpr int bend = 1;
constexpr int sync = 2;
constexpr int pwm = 3;
constexpr int mirror = 4;
constexpr int fm = 5;
constexpr int rm = 6;

/** BEND, SYNC, PWM and MIRROR bend the phase itself; FM and RM need another oscillator. */
constexpr bool shapesPhase(int type) noexcept
{
    return type >= bend && type <= mirror;
}
} // namespace warp

/** The phase-shaping warps (BEND, SYNC, PWM, MIRROR) of a phase in cycles, 0..1, at amount 0..1;
    any other type returns the phase unchanged. Each is the identity at amount 0. The editor's
    preview draws warped waves with this same function. Inline, so that the oscillator's loops
    for one warp type lose the switch. */
inline double warpShape(int type, double y, float amount) noexcept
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

/** Warp 1 then warp 2 on a phase in cycles: the shaping warps, and FM moving the phase by
    2 x amount x its source's output (wrapped to 0..1); OFF and RM leave it, as does any warp whose
    amount is not above 0. */
double applyWarps(const int* types, const float* amounts, const float* sourceOut, double phase) noexcept;

/** The RM factor of one warp on a copy's output: 4 x amount x source output + (1 - amount). */
inline float ringFactor(float amount, float sourceOut) noexcept
{
    return 4.0f * amount * sourceOut + (1.0f - amount);
}
} // namespace vf::synth
