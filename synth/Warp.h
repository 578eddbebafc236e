#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

/** How much faster than the note a warp at amount a (> 0) runs through the wave at its fastest: the
    largest slope of its phase map (BEND, SYNC, PWM), or the frequency factor of FM. A copy reads
    the level whose harmonics stay below the Nyquist frequency at that speed. MIRROR never runs
    faster than the note; RM moves no phase. */
inline double warpSpeedFactor(int type, double a) noexcept
{
    switch (type)
    {
    case warp::bend:
    case warp::sync:
        return 1.0 + 7.0 * a;
    case warp::pwm:
        // The first half of the wave within w = 0.5 - 0.49a of the cycle: slope 0.5 / w.
        return 0.5 / std::max(0.01, 0.5 - 0.49 * a);
    case warp::fm:
        return 1.0 + 10.0 * a;
    default:
        return 1.0;
    }
}

/** The oscillator rate factor (1, 2 or 4) one active warp asks for when its copies play up to
    topFrequency Hz at the base rate sampleRate. The block paths read each copy from the level for its
    top speed, but BEND, PWM and MIRROR turn corners (sudden changes of the phase's speed) whose
    partials fall slowly and fold back from far above the Nyquist frequency. At the base rate what
    their smoothing leaves lies only 25 to 50 dB under the harmonics, at any note; at twice the rate
    it lies more than 60 dB under them while the note times the warp's top speed stays below a
    tenth of the rate, and at four times the rate above that. MIRROR turns the phase's speed from 1
    to 1 - 2a and jumps at the restart: it counts as the speed 1 + 2a. FM and RM read the other
    oscillators at twice the rate, FM at four times where its speed is high; SYNC always runs at
    four times the rate. OFF asks for nothing. */
inline int warpOversampling(int type, double amount, double topFrequency, double sampleRate) noexcept
{
    if (type == warp::off)
        return 1;
    if (type == warp::rm)
        return 2;
    if (type == warp::sync)
        return 4;
    const double speed = type == warp::mirror ? 1.0 + 2.0 * amount : warpSpeedFactor(type, amount);
    return topFrequency * speed > 0.1 * sampleRate ? 4 : 2;
}

/** y^p for y in 0..1 and p >= 1 without a library call: log2 and exp2 as short polynomials on the
    float's exponent and mantissa, within about 1e-6 of the power relative to 1 (a few thousandths
    of a table sample on the largest level). Straight-line code, so a loop over samples
    vectorises; the oscillator's BEND uses it for every copy and sample. */
inline float bendPower(float y, float p) noexcept
{
    // log2(y): exponent plus log2 of the mantissa taken to sqrt(1/2)..sqrt(2), where the series of
    // 2 atanh((m - 1) / (m + 1)) / ln 2 converges fast.
    uint32_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    int32_t e = (int32_t) (bits >> 23) - 127;
    uint32_t mantissaBits = (bits & 0x007fffffu) | 0x3f800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    const bool high = m > 1.41421356f;
    m = high ? 0.5f * m : m;
    e += high ? 1 : 0;
    const float z = (m - 1.0f) / (m + 1.0f);
    const float w = z * z;
    const float w2 = w * w;
    // Polynomials in Estrin's order (pairs first): shorter chains than Horner's.
    const float series =
        (2.88539008f + w * 0.961796694f) + w2 * ((0.577078016f + w * 0.412198583f) + w2 * 0.320598898f);
    const float log2y = (float) e + z * series;

    // exp2(v), v <= 0: v = k + f with k = trunc(v), f in (-1, 0]; 2^f = 2^-1/2 x e^((f + 1/2) ln 2).
    const float v = std::max(-125.0f, p * log2y);
    const int32_t k = (int32_t) v;
    const float x = (v - (float) k + 0.5f) * 0.693147181f;
    const float x2 = x * x;
    const float x4 = x2 * x2;
    const float ex = ((1.0f + x) + x2 * (0.5f + x * 0.166666667f)) +
                     x4 * ((0.0416666667f + x * 0.00833333333f) + x2 * (0.00138888889f + x * 0.000198412698f));
    float r = ex * 0.707106781f;
    uint32_t rBits;
    std::memcpy(&rBits, &r, sizeof rBits);
    rBits += (uint32_t) k << 23;
    std::memcpy(&r, &rBits, sizeof r);
    return y > 0.0f ? r : 0.0f; // y = 0 (or below the normal range) bends to 0
}

/** Warp 1 then warp 2 on a phase in cycles: the shaping warps, and FM moving the phase by
    2 x amount x its source's output (wrapped to 0..1); OFF and RM leave it, as does any warp whose
    amount is not above 0. Inline: the oscillator calls it for every copy and sample where the
    warps read another oscillator. */
inline double applyWarps(const int* types, const float* amounts, const float* sourceOut, double y) noexcept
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
        else if (types[k] == warp::bend)
            y = bendPower((float) y, 1.0f + 7.0f * a);
        else
            y = warpShape(types[k], y, a);
    }
    return y;
}

/** The RM factor of one warp on a copy's output: 4 x amount x source output + (1 - amount). */
inline float ringFactor(float amount, float sourceOut) noexcept
{
    return 4.0f * amount * sourceOut + (1.0f - amount);
}
} // namespace vf::synth
