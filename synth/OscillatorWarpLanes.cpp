#include "synth/OscillatorWarpLanes.h"

#include "synth/OscillatorRead.h"

#include <cstring>

namespace vf::synth
{
// GCC's vector extensions and function clones; clang rejects eight-lane helpers outside a function
// compiled for AVX, so it (and MSVC) takes the plain loops at the end, which give the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VF_BEND_LANES 1
// The helpers below take and return eight-lane vectors; they are always inlined into the two
// clones of bendPhases, so no call passes a vector across the ABI that the warning is about.
#pragma GCC diagnostic ignored "-Wpsabi"
namespace
{
typedef float Floats __attribute__((vector_size(32)));
typedef int32_t Ints __attribute__((vector_size(32)));
typedef uint32_t Words __attribute__((vector_size(32)));

__attribute__((always_inline)) inline Floats splat(float x) noexcept
{
    return Floats{} + x;
}

/** The phases of the first lanes of a run: phase, phase + inc, ... */
template <typename V, int lanes>
__attribute__((always_inline)) inline V firstPhases(uint32_t phase, uint32_t inc) noexcept
{
    V ph;
    for (int i = 0; i < lanes; ++i)
        ph[i] = phase + (uint32_t) i * inc;
    return ph;
}

/** bendPhase on eight phases: bendPower's steps, lane by lane. */
__attribute__((always_inline)) inline Words bendLanes(Words ph, Floats amount) noexcept
{
    const Floats one = splat(1.0f);
    const Floats half = splat(0.5f);
    const Floats y = __builtin_convertvector((Ints) (ph >> 1), Floats) * splat(4.65661287e-10f);
    const Floats p = one + splat(7.0f) * amount;

    const Words bits = (Words) y;
    Ints e = (Ints) (bits >> 23) - 127;
    Floats m = (Floats) ((bits & 0x007fffffu) | 0x3f800000u);
    const Ints high = m > splat(1.41421356f);
    m = (Floats) (((Ints) (half * m) & high) | ((Ints) m & ~high));
    e = e - high;
    const Floats z = (m - one) / (m + one);
    const Floats w = z * z;
    const Floats w2 = w * w;
    const Floats series = (splat(2.88539008f) + w * splat(0.961796694f)) +
                          w2 * ((splat(0.577078016f) + w * splat(0.412198583f)) + w2 * splat(0.320598898f));
    const Floats log2y = __builtin_convertvector(e, Floats) + z * series;

    Floats v = p * log2y;
    v = (Floats) (((Ints) v & (v > splat(-125.0f))) | ((Ints) splat(-125.0f) & ~(v > splat(-125.0f))));
    const Ints k = __builtin_convertvector(v, Ints);
    const Floats x = (v - __builtin_convertvector(k, Floats) + half) * splat(0.693147181f);
    const Floats x2 = x * x;
    const Floats x4 = x2 * x2;
    const Floats ex = ((one + x) + x2 * (half + x * splat(0.166666667f))) +
                      x4 * ((splat(0.0416666667f) + x * splat(0.00833333333f)) +
                            x2 * (splat(0.00138888889f) + x * splat(0.000198412698f)));
    Floats r = ex * splat(0.707106781f);
    r = (Floats) ((Ints) r + (k << 23));
    r = (Floats) ((Ints) r & (y > splat(0.0f)));
    const Floats top = splat(0.99999994f);
    r = (Floats) (((Ints) r & (r < top)) | ((Ints) top & ~(r < top)));
    return (Words) (__builtin_convertvector(r * splat(2147483648.0f), Ints) << 1);
}
} // namespace

__attribute__((target_clones("avx2", "default"))) void bendPhases(uint32_t phase, uint32_t inc, const float* amount,
                                                                  int count, uint32_t* warped) noexcept
{
    int s = 0;
    Words ph = firstPhases<Words, 8>(phase, inc);
    for (; s + 8 <= count; s += 8)
    {
        Floats a;
        std::memcpy(&a, amount + s, sizeof a);
        const Words out = bendLanes(ph, a);
        std::memcpy(warped + s, &out, sizeof out);
        ph += inc * 8u;
    }
    for (; s < count; ++s)
        warped[s] = bendPhase(phase + (uint32_t) s * inc, amount[s]);
}

namespace
{
typedef double Doubles __attribute__((vector_size(32)));
typedef int64_t Longs __attribute__((vector_size(32)));
typedef int32_t Ints4 __attribute__((vector_size(16)));
typedef float Floats4 __attribute__((vector_size(16)));
typedef uint32_t Words4 __attribute__((vector_size(16)));

__attribute__((always_inline)) inline Doubles splat(double x) noexcept
{
    return Doubles{} + x;
}

__attribute__((always_inline)) inline Doubles select(Longs mask, Doubles a, Doubles b) noexcept
{
    return (Doubles) (((Longs) a & mask) | ((Longs) b & ~mask));
}

/** floor(x) for 0 <= x < 2^51, exactly: rounded to an integer by the 2^52 shift, one less where
    that rounded up. */
__attribute__((always_inline)) inline Doubles floorOf(Doubles x) noexcept
{
    const Doubles shift = splat(4503599627370496.0);
    const Doubles r = (x + shift) - shift;
    return r - select(r > x, splat(1.0), splat(0.0));
}

/** An integer 0 <= x < 2^32 held in a double, as 32 bits. */
__attribute__((always_inline)) inline Ints4 wordsOf(Doubles x) noexcept
{
    return __builtin_convertvector(x - splat(2147483648.0), Ints4) ^ (int32_t) 0x80000000;
}

/** A 32-bit phase as a double, exactly. */
__attribute__((always_inline)) inline Doubles phaseValue(Words4 ph) noexcept
{
    const Doubles d = __builtin_convertvector((Ints4) ph, Doubles);
    return d + select(d < splat(0.0), splat(4294967296.0), splat(0.0));
}

/** The shaping warps of warpShape, on four phases in cycles. */
template <int W> __attribute__((always_inline)) inline Doubles shapeLanes(Doubles y, Doubles a) noexcept
{
    if constexpr (W == warp::sync)
    {
        const Doubles py = (splat(1.0) + splat(7.0) * a) * y;
        return py - floorOf(py);
    }
    else if constexpr (W == warp::pwm)
    {
        const Doubles w = splat(0.5) - splat(0.49) * a;
        return select(y < w, splat(0.5) * y / w, splat(0.5) * (y - w) / (splat(1.0) - w) + splat(0.5));
    }
    else if constexpr (W == warp::mirror)
        return (splat(1.0) - a) * y + a * select(y < splat(0.5), y, splat(1.0) - y);
    else
        return y;
}

template <int W1, int W2>
__attribute__((always_inline)) inline void shapeRun(uint32_t phase, uint32_t inc, const float* amount1,
                                                    const float* amount2, int count, uint32_t* warped) noexcept
{
    int s = 0;
    Words4 ph = firstPhases<Words4, 4>(phase, inc);
    for (; s + 4 <= count; s += 4)
    {
        Floats4 f1, f2;
        std::memcpy(&f1, amount1 + s, sizeof f1);
        std::memcpy(&f2, amount2 + s, sizeof f2);
        const Doubles a1 = __builtin_convertvector(f1, Doubles);
        const Doubles a2 = __builtin_convertvector(f2, Doubles);
        const Doubles x = phaseValue(ph);
        Doubles whole;
        if constexpr (W1 == warp::sync && W2 == warp::off)
        {
            // ((1 + 7a) x phase) mod 2^32.
            const Doubles fl = floorOf((splat(1.0) + splat(7.0) * a1) * x);
            whole = fl - floorOf(fl * splat(1.0 / 4294967296.0)) * splat(4294967296.0);
        }
        else
        {
            const Doubles y = x * splat(1.0 / 4294967296.0);
            whole = floorOf(shapeLanes<W2>(shapeLanes<W1>(y, a1), a2) * splat(4294967296.0));
            whole = whole - select(whole >= splat(4294967296.0), splat(4294967296.0), splat(0.0));
        }
        const Ints4 out = wordsOf(whole);
        std::memcpy(warped + s, &out, sizeof out);
        ph += inc * 4u;
    }
    for (; s < count; ++s)
    {
        const uint32_t p = phase + (uint32_t) s * inc;
        if constexpr (W1 == warp::sync && W2 == warp::off)
            warped[s] = (uint32_t) (uint64_t) ((1.0 + 7.0 * (double) amount1[s]) * (double) p);
        else
            warped[s] = phaseFromCycles(warpShape(W2, warpShape(W1, cyclesFromPhase(p), amount1[s]), amount2[s]));
    }
}
} // namespace

__attribute__((target_clones("avx2", "default"))) void shapePhases(int type1, int type2, uint32_t phase, uint32_t inc,
                                                                   const float* amount1, const float* amount2,
                                                                   int count, uint32_t* warped) noexcept
{
    using namespace warp;
    // Indexed as type1 x 4 + type2 over OFF, SYNC, PWM, MIRROR (BEND is not among them).
    auto index = [](int type) { return type == sync ? 1 : type == pwm ? 2 : type == mirror ? 3 : 0; };
    switch (index(type1) * 4 + index(type2))
    {
    case 1:
        return shapeRun<off, sync>(phase, inc, amount1, amount2, count, warped);
    case 2:
        return shapeRun<off, pwm>(phase, inc, amount1, amount2, count, warped);
    case 3:
        return shapeRun<off, mirror>(phase, inc, amount1, amount2, count, warped);
    case 4:
        return shapeRun<sync, off>(phase, inc, amount1, amount2, count, warped);
    case 5:
        return shapeRun<sync, sync>(phase, inc, amount1, amount2, count, warped);
    case 6:
        return shapeRun<sync, pwm>(phase, inc, amount1, amount2, count, warped);
    case 7:
        return shapeRun<sync, mirror>(phase, inc, amount1, amount2, count, warped);
    case 8:
        return shapeRun<pwm, off>(phase, inc, amount1, amount2, count, warped);
    case 9:
        return shapeRun<pwm, sync>(phase, inc, amount1, amount2, count, warped);
    case 10:
        return shapeRun<pwm, pwm>(phase, inc, amount1, amount2, count, warped);
    case 11:
        return shapeRun<pwm, mirror>(phase, inc, amount1, amount2, count, warped);
    case 12:
        return shapeRun<mirror, off>(phase, inc, amount1, amount2, count, warped);
    case 13:
        return shapeRun<mirror, sync>(phase, inc, amount1, amount2, count, warped);
    case 14:
        return shapeRun<mirror, pwm>(phase, inc, amount1, amount2, count, warped);
    case 15:
        return shapeRun<mirror, mirror>(phase, inc, amount1, amount2, count, warped);
    default:
        return shapeRun<off, off>(phase, inc, amount1, amount2, count, warped);
    }
}
#else
void bendPhases(uint32_t phase, uint32_t inc, const float* amount, int count, uint32_t* warped) noexcept
{
    for (int s = 0; s < count; ++s)
        warped[s] = bendPhase(phase + (uint32_t) s * inc, amount[s]);
}

void shapePhases(int type1, int type2, uint32_t phase, uint32_t inc, const float* amount1, const float* amount2,
                 int count, uint32_t* warped) noexcept
{
    for (int s = 0; s < count; ++s)
    {
        const uint32_t p = phase + (uint32_t) s * inc;
        if (type1 == warp::sync && type2 == warp::off)
            warped[s] = (uint32_t) (uint64_t) ((1.0 + 7.0 * (double) amount1[s]) * (double) p);
        else
            warped[s] = phaseFromCycles(warpShape(type2, warpShape(type1, cyclesFromPhase(p), amount1[s]), amount2[s]));
    }
}
#endif
} // namespace vf::synth
