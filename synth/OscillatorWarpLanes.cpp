#include "synth/OscillatorWarpLanes.h"

#include "dsp/SimdPath.h"
#include "synth/OscillatorRead.h"

#include <cstring>

namespace vf::synth
{
// GCC's vector extensions, built twice: for AVX2 and for the x86-64 baseline (SSE2), chosen by the
// active SIMD path; clang rejects eight-lane helpers outside a function compiled for AVX, so it
// (and MSVC) takes the scalar loops at the end, which give the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VF_BEND_LANES 1
#include <emmintrin.h>
// The helpers below take and return eight-lane vectors; they are always inlined into the two
// builds of each run, so no call passes a vector across the ABI that the warning is about.
#pragma GCC diagnostic ignored "-Wpsabi"
namespace
{
/** The vectors of one instruction set: Bytes 32 for AVX2, 16 for SSE2 (wider vectors on SSE2 make
    GCC take comparisons apart lane by lane). */
template <int Bytes> struct Vectors
{
    typedef float F __attribute__((vector_size(Bytes)));
    typedef int32_t I __attribute__((vector_size(Bytes)));
    typedef uint32_t W __attribute__((vector_size(Bytes)));
    typedef double D __attribute__((vector_size(Bytes)));
    typedef int64_t L __attribute__((vector_size(Bytes)));
    typedef uint64_t U __attribute__((vector_size(Bytes)));
    // As many 32-bit lanes as D holds doubles.
    typedef int32_t HalfI __attribute__((vector_size(Bytes / 2)));
    typedef uint32_t HalfW __attribute__((vector_size(Bytes / 2)));
    typedef float HalfF __attribute__((vector_size(Bytes / 2)));
    static constexpr int floats = Bytes / 4;
    static constexpr int doubles = Bytes / 8;
};

template <typename V, typename T> __attribute__((always_inline)) inline V splat(T x) noexcept
{
    return V{} + x;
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

/** bendPhase on a vector of phases: bendPower's steps, lane by lane. */
template <int Bytes>
__attribute__((always_inline)) inline typename Vectors<Bytes>::W bendLanes(typename Vectors<Bytes>::W ph,
                                                                           typename Vectors<Bytes>::F amount) noexcept
{
    using F = typename Vectors<Bytes>::F;
    using I = typename Vectors<Bytes>::I;
    using W = typename Vectors<Bytes>::W;
    const F one = splat<F>(1.0f);
    const F half = splat<F>(0.5f);
    const F y = __builtin_convertvector((I) (ph >> 1), F) * splat<F>(4.65661287e-10f);
    const F p = one + splat<F>(7.0f) * amount;

    const W bits = (W) y;
    I e = (I) (bits >> 23) - 127;
    F m = (F) ((bits & 0x007fffffu) | 0x3f800000u);
    const I high = m > splat<F>(1.41421356f);
    m = (F) (((I) (half * m) & high) | ((I) m & ~high));
    e = e - high;
    const F z = (m - one) / (m + one);
    const F w = z * z;
    const F w2 = w * w;
    const F series = (splat<F>(2.88539008f) + w * splat<F>(0.961796694f)) +
                     w2 * ((splat<F>(0.577078016f) + w * splat<F>(0.412198583f)) + w2 * splat<F>(0.320598898f));
    const F log2y = __builtin_convertvector(e, F) + z * series;

    F v = p * log2y;
    v = (F) (((I) v & (v > splat<F>(-125.0f))) | ((I) splat<F>(-125.0f) & ~(v > splat<F>(-125.0f))));
    const I k = __builtin_convertvector(v, I);
    const F x = (v - __builtin_convertvector(k, F) + half) * splat<F>(0.693147181f);
    const F x2 = x * x;
    const F x4 = x2 * x2;
    const F ex = ((one + x) + x2 * (half + x * splat<F>(0.166666667f))) +
                 x4 * ((splat<F>(0.0416666667f) + x * splat<F>(0.00833333333f)) +
                       x2 * (splat<F>(0.00138888889f) + x * splat<F>(0.000198412698f)));
    F r = ex * splat<F>(0.707106781f);
    r = (F) ((I) r + (k << 23));
    r = (F) ((I) r & (y > splat<F>(0.0f)));
    const F top = splat<F>(0.99999994f);
    r = (F) (((I) r & (r < top)) | ((I) top & ~(r < top)));
    return (W) (__builtin_convertvector(r * splat<F>(2147483648.0f), I) << 1);
}

template <int Bytes>
__attribute__((always_inline)) inline void bendRun(uint32_t phase, uint32_t inc, const float* amount, int count,
                                                   uint32_t* warped) noexcept
{
    using V = Vectors<Bytes>;
    constexpr int lanes = V::floats;
    int s = 0;
    typename V::W ph = firstPhases<typename V::W, lanes>(phase, inc);
    for (; s + lanes <= count; s += lanes)
    {
        typename V::F a;
        std::memcpy(&a, amount + s, sizeof a);
        const typename V::W out = bendLanes<Bytes>(ph, a);
        std::memcpy(warped + s, &out, sizeof out);
        ph += inc * (uint32_t) lanes;
    }
    for (; s < count; ++s)
        warped[s] = bendPhase(phase + (uint32_t) s * inc, amount[s]);
}

__attribute__((target("avx2"))) void bendPhasesAvx2(const uint32_t* phases, const uint32_t* incs, int copies,
                                                    const float* amount, int count, uint32_t* warped,
                                                    int stride) noexcept
{
    for (int c = 0; c < copies; ++c)
        bendRun<32>(phases[c], incs[c], amount, count, warped + c * stride);
}

void bendPhasesSse2(const uint32_t* phases, const uint32_t* incs, int copies, const float* amount, int count,
                    uint32_t* warped, int stride) noexcept
{
    for (int c = 0; c < copies; ++c)
        bendRun<16>(phases[c], incs[c], amount, count, warped + c * stride);
}

constexpr double twoTo52 = 4503599627370496.0;
constexpr uint64_t twoTo52Bits = 0x4330000000000000u; // the bits of 2^52

template <typename D, typename L> __attribute__((always_inline)) inline D select(L mask, D a, D b) noexcept
{
    return (D) (((L) a & mask) | ((L) b & ~mask));
}

/** floor(x) for 0 <= x < 2^31, exactly: truncation is the floor there. */
template <int Bytes>
__attribute__((always_inline)) inline typename Vectors<Bytes>::D smallFloorOf(typename Vectors<Bytes>::D x) noexcept
{
    using V = Vectors<Bytes>;
    if constexpr (Bytes == 16)
        return (typename V::D) _mm_cvtepi32_pd(_mm_cvttpd_epi32((__m128d) x));
    else
        return __builtin_convertvector(__builtin_convertvector(x, typename V::HalfI), typename V::D);
}

/** floor(x) modulo 2^32 for 0 <= x < 2^51, exactly, stored as count words: x + 2^52 rounds x to
    an integer in the low bits of the double, one less is taken where that rounded up, and the low
    32 bits of each lane are kept. */
template <int Bytes>
__attribute__((always_inline)) inline void storeFloorWords(typename Vectors<Bytes>::D x, uint32_t* out) noexcept
{
    using V = Vectors<Bytes>;
    const typename V::D shifted = x + twoTo52;
    const typename V::L roundedUp = (shifted - twoTo52) > x;
    const typename V::I words = (typename V::I)((typename V::L) shifted + roundedUp);
    typename V::I low;
    if constexpr (Bytes == 16)
        low = __builtin_shuffle(words, typename V::I{0, 2, 0, 2});
    else
        low = __builtin_shuffle(words, typename V::I{0, 2, 4, 6, 0, 2, 4, 6});
    std::memcpy(out, &low, sizeof low / 2);
}

/** Phases held in 64-bit lanes (the low 32 bits), as doubles, exactly: the phase in the low bits
    of 2^52, less 2^52. */
template <int Bytes>
__attribute__((always_inline)) inline typename Vectors<Bytes>::D phaseValue(typename Vectors<Bytes>::U ph) noexcept
{
    return (typename Vectors<Bytes>::D)(ph | twoTo52Bits) - twoTo52;
}

/** Amounts from a run of floats as doubles, one lane each. */
template <int Bytes>
__attribute__((always_inline)) inline typename Vectors<Bytes>::D amountsAt(const float* amount) noexcept
{
    using V = Vectors<Bytes>;
    if constexpr (Bytes == 16)
        return (typename V::D) _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd((const double*) amount)));
    else
    {
        typename V::HalfF f;
        std::memcpy(&f, amount, sizeof f);
        return __builtin_convertvector(f, typename V::D);
    }
}

/** The shaping warps of warpShape, on phases in cycles (never below 0). */
template <int W, int Bytes>
__attribute__((always_inline)) inline typename Vectors<Bytes>::D shapeLanes(typename Vectors<Bytes>::D y,
                                                                            typename Vectors<Bytes>::D a) noexcept
{
    using D = typename Vectors<Bytes>::D;
    using L = typename Vectors<Bytes>::L;
    if constexpr (W == warp::sync)
    {
        const D py = (splat<D>(1.0) + splat<D>(7.0) * a) * y;
        return py - smallFloorOf<Bytes>(py);
    }
    else if constexpr (W == warp::pwm)
    {
        // One division per lane: each lane divides what its side of the turn divides.
        const D w = splat<D>(0.5) - splat<D>(0.49) * a;
        const L first = y < w;
        const D q = select(first, splat<D>(0.5) * y, splat<D>(0.5) * (y - w)) / select(first, w, splat<D>(1.0) - w);
        return select(first, q, q + splat<D>(0.5));
    }
    else if constexpr (W == warp::mirror)
        return (splat<D>(1.0) - a) * y + a * select((L) (y < splat<D>(0.5)), y, splat<D>(1.0) - y);
    else
        return y;
}

template <int W1, int W2, int Bytes>
__attribute__((always_inline)) inline void shapeRun(uint32_t phase, uint32_t inc, const float* amount1,
                                                    const float* amount2, int count, uint32_t* warped) noexcept
{
    using V = Vectors<Bytes>;
    using D = typename V::D;
    constexpr int lanes = V::doubles;
    int s = 0;
    typename V::U ph = firstPhases<typename V::U, lanes>(phase, inc);
    for (; s + lanes <= count; s += lanes)
    {
        const D a1 = amountsAt<Bytes>(amount1 + s);
        const D x = phaseValue<Bytes>(ph);
        if constexpr (W1 == warp::sync && W2 == warp::off)
            // ((1 + 7a) x phase) mod 2^32.
            storeFloorWords<Bytes>((splat<D>(1.0) + splat<D>(7.0) * a1) * x, warped + s);
        else
        {
            const D a2 = amountsAt<Bytes>(amount2 + s);
            // The shapes stay within 0..1, so the phase is below 2^32 or wraps from it to 0.
            const D y = x * (1.0 / 4294967296.0);
            storeFloorWords<Bytes>(shapeLanes<W2, Bytes>(shapeLanes<W1, Bytes>(y, a1), a2) * 4294967296.0, warped + s);
        }
        ph = (ph + (uint64_t) inc * lanes) & 0xFFFFFFFFu;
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

template <int W1, int W2, int Bytes>
__attribute__((always_inline)) inline void shapeCopies(const uint32_t* phases, const uint32_t* incs, int copies,
                                                       const float* amount1, const float* amount2, int count,
                                                       uint32_t* warped, int stride) noexcept
{
    for (int c = 0; c < copies; ++c)
        shapeRun<W1, W2, Bytes>(phases[c], incs[c], amount1, amount2, count, warped + c * stride);
}

/** shapePhases for one instruction set: the pair of warps picked once for all copies. */
template <int Bytes>
__attribute__((always_inline)) inline void shapeAny(int type1, int type2, const uint32_t* phases, const uint32_t* incs,
                                                    int copies, const float* amount1, const float* amount2, int count,
                                                    uint32_t* warped, int stride) noexcept
{
    using namespace warp;
    // Indexed as type1 x 4 + type2 over OFF, SYNC, PWM, MIRROR (BEND is not among them).
    auto index = [](int type) { return type == sync ? 1 : type == pwm ? 2 : type == mirror ? 3 : 0; };
    switch (index(type1) * 4 + index(type2))
    {
    case 1:
        return shapeCopies<off, sync, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    case 2:
        return shapeCopies<off, pwm, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    case 3:
        return shapeCopies<off, mirror, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    case 4:
        return shapeCopies<sync, off, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    case 5:
        return shapeCopies<sync, sync, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    case 6:
        return shapeCopies<sync, pwm, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    case 7:
        return shapeCopies<sync, mirror, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    case 8:
        return shapeCopies<pwm, off, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    case 9:
        return shapeCopies<pwm, sync, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    case 10:
        return shapeCopies<pwm, pwm, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    case 11:
        return shapeCopies<pwm, mirror, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    case 12:
        return shapeCopies<mirror, off, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    case 13:
        return shapeCopies<mirror, sync, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    case 14:
        return shapeCopies<mirror, pwm, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    case 15:
        return shapeCopies<mirror, mirror, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    default:
        return shapeCopies<off, off, Bytes>(phases, incs, copies, amount1, amount2, count, warped, stride);
    }
}

__attribute__((target("avx2"))) void shapePhasesAvx2(int type1, int type2, const uint32_t* phases, const uint32_t* incs,
                                                     int copies, const float* amount1, const float* amount2, int count,
                                                     uint32_t* warped, int stride) noexcept
{
    shapeAny<32>(type1, type2, phases, incs, copies, amount1, amount2, count, warped, stride);
}

void shapePhasesSse2(int type1, int type2, const uint32_t* phases, const uint32_t* incs, int copies,
                     const float* amount1, const float* amount2, int count, uint32_t* warped, int stride) noexcept
{
    shapeAny<16>(type1, type2, phases, incs, copies, amount1, amount2, count, warped, stride);
}
} // namespace
#endif

namespace
{
// The scalar reference, one phase at a time.
void bendPhasesScalar(uint32_t phase, uint32_t inc, const float* amount, int count, uint32_t* warped) noexcept
{
    for (int s = 0; s < count; ++s)
        warped[s] = bendPhase(phase + (uint32_t) s * inc, amount[s]);
}

void shapePhasesScalar(int type1, int type2, uint32_t phase, uint32_t inc, const float* amount1, const float* amount2,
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
} // namespace

void bendPhases(const uint32_t* phases, const uint32_t* incs, int copies, const float* amount, int count,
                uint32_t* warped, int stride) noexcept
{
#ifdef VF_BEND_LANES
    switch (dsp::activeSimdPath())
    {
    case dsp::SimdPath::avx2:
        return bendPhasesAvx2(phases, incs, copies, amount, count, warped, stride);
    case dsp::SimdPath::sse2:
        return bendPhasesSse2(phases, incs, copies, amount, count, warped, stride);
    default:
        break;
    }
#endif
    for (int c = 0; c < copies; ++c)
        bendPhasesScalar(phases[c], incs[c], amount, count, warped + c * stride);
}

void shapePhases(int type1, int type2, const uint32_t* phases, const uint32_t* incs, int copies, const float* amount1,
                 const float* amount2, int count, uint32_t* warped, int stride) noexcept
{
#ifdef VF_BEND_LANES
    switch (dsp::activeSimdPath())
    {
    case dsp::SimdPath::avx2:
        return shapePhasesAvx2(type1, type2, phases, incs, copies, amount1, amount2, count, warped, stride);
    case dsp::SimdPath::sse2:
        return shapePhasesSse2(type1, type2, phases, incs, copies, amount1, amount2, count, warped, stride);
    default:
        break;
    }
#endif
    for (int c = 0; c < copies; ++c)
        shapePhasesScalar(type1, type2, phases[c], incs[c], amount1, amount2, count, warped + c * stride);
}

void bendPhases(uint32_t phase, uint32_t inc, const float* amount, int count, uint32_t* warped) noexcept
{
    bendPhases(&phase, &inc, 1, amount, count, warped, count);
}

void shapePhases(int type1, int type2, uint32_t phase, uint32_t inc, const float* amount1, const float* amount2,
                 int count, uint32_t* warped) noexcept
{
    shapePhases(type1, type2, &phase, &inc, 1, amount1, amount2, count, warped, count);
}
} // namespace vf::synth
