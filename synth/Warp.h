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

/** The oscillator rate factor (1, 2, 4 or 8) one active warp asks for when its copies play up to
    topFrequency Hz at the base rate sampleRate. The block paths read each copy from the level for its
    top speed, but BEND, PWM and MIRROR turn corners (sudden changes of the phase's speed) whose
    partials fall slowly and fold back from far above the Nyquist frequency. At the base rate what
    their smoothing leaves lies only 25 to 50 dB under the harmonics, at any note; at twice the rate
    it lies more than 60 dB under them while the note times the warp's top speed stays below a
    tenth of the rate, and at four times the rate above that. MIRROR turns the phase's speed from 1
    to 1 - 2a and jumps at the restart: it counts as the speed 1 + 2a. FM and RM read the other
    oscillators at twice the rate, FM at four times where its speed is high. At each edge of a
    bright source FM's phase jumps by up to 2a times the source's swing within a few samples, so
    the carrier's harmonics pass far above the note: at four times the rate what folds back lies
    only 20 to 35 dB under the harmonics at MIDI 84 (at full depth up to MIDI 108). At eight times
    the rate it stays more than 60 dB under them from about 0.23a / (1 + 10a) of the rate on (the
    carrier's level then holds few enough harmonics): FM turns to eight times the rate at
    0.225a / (1 + 10a), but not below a hundredth of the rate, where twice the rate holds small
    amounts near -60 dB. Under that note no rate the voice runs at holds a large amount from a
    bright source. SYNC's jump at the master's restart leaves more to fold back: at twice the
    rate it stays 60 dB under the harmonics only while the note times its speed stays below about
    7 % of the rate, so it turns to four times the rate at 6 %. At four times the rate it holds
    that up to about 40 %; above, the synced wave leaves the output's band, the note grows quiet
    and what folds back of the jump nears what is left: SYNC turns to eight times the rate at
    30 %. OFF asks for nothing. */
inline int warpOversampling(int type, double amount, double topFrequency, double sampleRate) noexcept
{
    if (type == warp::off)
        return 1;
    if (type == warp::rm)
        return 2;
    if (type == warp::sync)
    {
        const double top = topFrequency * warpSpeedFactor(type, amount);
        return top > 0.3 * sampleRate ? 8 : top > 0.06 * sampleRate ? 4 : 2;
    }
    const double speed = type == warp::mirror ? 1.0 + 2.0 * amount : warpSpeedFactor(type, amount);
    if (type == warp::fm && topFrequency > sampleRate * std::max(0.01, 0.225 * amount / speed))
        return 8;
    return topFrequency * speed > 0.1 * sampleRate ? 4 : 2;
}

/** The arithmetic of bendPower, written once for a float or a vector of floats (GCC's vector
    extensions), so that the oscillator's lanes take the very same steps in the same order and give
    the same bits. No fused multiply-add anywhere: the x86-64 baseline has none. */
namespace bendsteps
{
/** Subtracting these bits from a positive float's carries its mantissa into the exponent where
    the mantissa passes sqrt(2): what stays in the mantissa bits, with these added back, is m in
    sqrt(1/2)..sqrt(2), and the exponent field is e, with the float = 2^e x m. */
constexpr int32_t split = 0x3f3504f4; // the float just above sqrt(1/2)

template <typename F> inline F constant(float c) noexcept
{
    return F{} + c;
}

// The two steps below give their result through a reference: GCC warns of a vector return from a
// function built for the baseline, though the lanes always inline them.

/** log2(m) for m in sqrt(1/2)..sqrt(2): with z = (m - 1) / (m + 1) (|z| <= 0.172), log2(m) is
    2 atanh(z) / ln 2, z times an even series; here a cubic in z^2 fitted to it over the range
    (within 2e-9 of the series). Pairs first: a shorter chain of dependent steps than Horner's. */
template <typename F> inline void log2Near1(const F& m, F& log2m) noexcept
{
    const F z = (m - constant<F>(1.0f)) / (m + constant<F>(1.0f));
    const F w = z * z;
    const F w2 = w * w;
    log2m = z * ((constant<F>(2.88539008f) + w * constant<F>(0.961798839f)) +
                 w2 * (constant<F>(0.576715112f) + w * constant<F>(0.431719716f)));
}

/** scale x 2^f for f in -1..0 and scale a power of two: 1 + f g(f), g a quintic fitted to
    (2^f - 1) / f over the range (within 6e-9), every coefficient times scale (exact: scaling by
    a power of two moves no rounding), so that the lanes land on a phase without a multiply. */
template <typename F> inline void exp2Fraction(const F& f, float scale, F& power) noexcept
{
    const F f2 = f * f;
    const F g = (constant<F>(0.693147175f * scale) + f * constant<F>(0.240226091f * scale)) +
                f2 * ((constant<F>(0.0554992296f * scale) + f * constant<F>(0.00959703519f * scale)) +
                      f2 * (constant<F>(0.00129163688f * scale) + f * constant<F>(0.000114919950f * scale)));
    power = constant<F>(scale) + f * g;
}
} // namespace bendsteps

/** y^p for y in 0..1 and p >= 1 without a library call: log2 and exp2 as short polynomials on the
    float's exponent and mantissa (bendsteps), within 2e-7 of the power (a few ten-thousandths of a
    table sample on the largest level). Straight-line code, so a loop over samples vectorises; the
    oscillator's BEND uses it for every copy and sample. */
inline float bendPower(float y, float p) noexcept
{
    int32_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    const int32_t x = bits - bendsteps::split;
    const int32_t e = x >> 23; // arithmetic: below sqrt(1/2) x is negative
    const int32_t mantissaBits = (x & 0x007fffff) + bendsteps::split;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    float log2m;
    bendsteps::log2Near1(m, log2m);
    const float log2y = (float) e + log2m;

    // 2^v, v <= 0: v = k + f with k = trunc(v), f in (-1, 0]; 2^k goes into the exponent field.
    const float v = std::max(-125.0f, p * log2y);
    const int32_t k = (int32_t) v;
    float r;
    bendsteps::exp2Fraction(v - (float) k, 1.0f, r);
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
