// The lane helpers below, and bendsteps in Warp.h, take and return eight-lane vectors; they are
// always inlined into the two builds of each run, so no call passes a vector across the ABI that
// this warning is about.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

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

constexpr int mostSamples = 128; // a chunk at four times the control rate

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

/** (a > b ? a : b) and (a < b ? a : b) lane by lane, as std::max(b, a) and std::min(b, a) give
    them, in one instruction each (maxps, minps; minpd on doubles): GCC makes a comparison and a blend of the same
    expression written on vectors. */
template <typename F> __attribute__((always_inline)) inline F lanesMax(F a, F b) noexcept
{
    if constexpr (sizeof(F) == 32)
        asm("vmaxps %2, %1, %0" : "=x"(a) : "x"(a), "x"(b));
    else
        asm("maxps %1, %0" : "+x"(a) : "x"(b));
    return a;
}

template <typename F> __attribute__((always_inline)) inline F lanesMin(F a, F b) noexcept
{
    constexpr bool doubles = sizeof(a[0]) == 8; // minpd on doubles
    if constexpr (sizeof(F) == 32 && doubles)
        asm("vminpd %2, %1, %0" : "=x"(a) : "x"(a), "x"(b));
    else if constexpr (sizeof(F) == 32)
        asm("vminps %2, %1, %0" : "=x"(a) : "x"(a), "x"(b));
    else if constexpr (doubles)
        asm("minpd %1, %0" : "+x"(a) : "x"(b));
    else
        asm("minps %1, %0" : "+x"(a) : "x"(b));
    return a;
}

/** N vectors taken through the same steps together: each operation runs on all N before the next
    begins, so that N independent chains are in flight where one vector's long chain (a division
    and two polynomials) would leave the processor waiting on each step's latency. */
template <typename F, int N> struct Group
{
    F v[N];
};

#define VF_GROUP_OPERATOR(op)                                                                                          \
    template <typename F, int N>                                                                                       \
    __attribute__((always_inline)) inline Group<F, N> operator op(const Group<F, N>& a, const Group<F, N>& b) noexcept \
    {                                                                                                                  \
        Group<F, N> r;                                                                                                 \
        for (int i = 0; i < N; ++i)                                                                                    \
            r.v[i] = a.v[i] op b.v[i];                                                                                 \
        return r;                                                                                                      \
    }
VF_GROUP_OPERATOR(+)
VF_GROUP_OPERATOR(-)
VF_GROUP_OPERATOR(*)
VF_GROUP_OPERATOR(/)
#undef VF_GROUP_OPERATOR

/** A constant in every lane (bendsteps::constant builds its constants as F{} + c). */
template <typename F, int N>
__attribute__((always_inline)) inline Group<F, N> operator+(const Group<F, N>& a, float c) noexcept
{
    Group<F, N> r;
    for (int i = 0; i < N; ++i)
        r.v[i] = a.v[i] + c;
    return r;
}

/** bendPhase on N vectors of phases at powers p (1 + 7 x amount): bendPower's steps, lane by lane,
    on the phase as an integer y x 2^31 rather than y (the exponent taken 31 lower, exactly the
    same mantissa), and the power landing on y^p x 2^31 (bendsteps::exp2Fraction scaled): the
    same bits as bendPhase without its two multiplies. A phase below 2 (y = 0, which bendPower
    bends to 0) clamps at 2^-125 here and truncates to 0 all the same. */
template <int Bytes, int N>
__attribute__((always_inline)) inline void bendLanes(const typename Vectors<Bytes>::W* ph,
                                                     const typename Vectors<Bytes>::F* p,
                                                     typename Vectors<Bytes>::W* bent) noexcept
{
    using F = typename Vectors<Bytes>::F;
    using I = typename Vectors<Bytes>::I;
    using W = typename Vectors<Bytes>::W;
    Group<F, N> m, exponent;
    for (int i = 0; i < N; ++i)
    {
        const F scaled = __builtin_convertvector((I) (ph[i] >> 1), F);
        const I x = (I) scaled - (bendsteps::split + (31 << 23));
        exponent.v[i] = __builtin_convertvector(x >> 23, F);
        m.v[i] = (F) ((x & 0x007fffff) + bendsteps::split);
    }
    Group<F, N> log2m;
    bendsteps::log2Near1(m, log2m);

    Group<F, N> fraction;
    I k[N];
    for (int i = 0; i < N; ++i)
    {
        const F v = lanesMax(p[i] * (exponent.v[i] + log2m.v[i]), splat<F>(-125.0f));
        k[i] = __builtin_convertvector(v, I);
        fraction.v[i] = v - __builtin_convertvector(k[i], F);
    }
    Group<F, N> r;
    bendsteps::exp2Fraction(fraction, 2147483648.0f, r);
    for (int i = 0; i < N; ++i)
    {
        const F power = lanesMin((F) ((I) r.v[i] + (k[i] << 23)), splat<F>(0.99999994f * 2147483648.0f));
        bent[i] = (W) (__builtin_convertvector(power, I) << 1);
    }
}

/** bendPhases for one instruction set: the powers taken once for the chunk, then each copy's run
    of phases, Group vectors of lanes at a time, then one at a time. */
template <int Bytes, int Group>
__attribute__((always_inline)) inline void bendCopies(const uint32_t* phases, const uint32_t* incs, int copies,
                                                      const float* amount, int count, uint32_t* warped,
                                                      int stride) noexcept
{
    using V = Vectors<Bytes>;
    using F = typename V::F;
    using W = typename V::W;
    constexpr int lanes = V::floats;
    float powers[mostSamples];
    const int vectorCount = std::min(count, mostSamples) / lanes * lanes;
    for (int s = 0; s < vectorCount; ++s)
        powers[s] = 1.0f + 7.0f * amount[s];
    W iota;
    for (int i = 0; i < lanes; ++i)
        iota[i] = (uint32_t) i;
    for (int c = 0; c < copies; ++c)
    {
        const uint32_t inc = incs[c];
        uint32_t* out = warped + c * stride;
        W ph = splat<W>(phases[c]) + iota * inc;
        const uint32_t step = inc * (uint32_t) lanes;
        int s = 0;
        for (; s + Group * lanes <= vectorCount; s += Group * lanes)
        {
            W at[Group], bent[Group];
            F p[Group];
            for (int i = 0; i < Group; ++i)
            {
                at[i] = ph;
                ph += step;
            }
            std::memcpy(p, powers + s, sizeof p);
            bendLanes<Bytes, Group>(at, p, bent);
            std::memcpy(out + s, bent, sizeof bent);
        }
        for (; s < vectorCount; s += lanes)
        {
            F p;
            std::memcpy(&p, powers + s, sizeof p);
            W bent;
            bendLanes<Bytes, 1>(&ph, &p, &bent);
            std::memcpy(out + s, &bent, sizeof bent);
            ph += step;
        }
        for (; s < count; ++s)
            out[s] = bendPhase(phases[c] + (uint32_t) s * inc, amount[s]);
    }
}

__attribute__((target("avx2"))) void bendPhasesAvx2(const uint32_t* phases, const uint32_t* incs, int copies,
                                                    const float* amount, int count, uint32_t* warped,
                                                    int stride) noexcept
{
    bendCopies<32, 4>(phases, incs, copies, amount, count, warped, stride);
}

void bendPhasesSse2(const uint32_t* phases, const uint32_t* incs, int copies, const float* amount, int count,
                    uint32_t* warped, int stride) noexcept
{
    bendCopies<16, 8>(phases, incs, copies, amount, count, warped, stride);
}

constexpr double twoTo52 = 4503599627370496.0;
constexpr uint64_t twoTo52Bits = 0x4330000000000000u; // the bits of 2^52

template <typename D, typename L> __attribute__((always_inline)) inline D select(L mask, D a, D b) noexcept
{
    return (D) (((L) a & mask) | ((L) b & ~mask));
}

/** b where mask is clear, +0 where it is set: added to (or taken from) a value, the set lanes keep
    the value's very bits (x + 0 and x - 0 are x for any x >= 0), in one instruction. */
template <typename D, typename L> __attribute__((always_inline)) inline D unlessMask(L mask, D b) noexcept
{
    return (D) ((L) b & ~mask);
}

/** floor(x) for 0 <= x < 2^31, exactly: truncation is the floor there (AVX rounds down in one
    instruction). */
template <int Bytes>
__attribute__((always_inline)) inline typename Vectors<Bytes>::D smallFloorOf(typename Vectors<Bytes>::D x) noexcept
{
    using V = Vectors<Bytes>;
    if constexpr (Bytes == 16)
        return (typename V::D) _mm_cvtepi32_pd(_mm_cvttpd_epi32((__m128d) x));
    else
    {
        asm("vroundpd $9, %1, %0" : "=x"(x) : "x"(x)); // toward minus infinity, no precision exception
        return x;
    }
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

/** storeFloorWords for 0 <= x <= 2^32 (a phase in cycles times 2^32, where 2^32 wraps to 0). With
    AVX: the floor, less 2^31 (exact), truncated to 32 bits and the top bit turned back; 2^32 lands
    on the conversion's overflow value 2^31, which turns to 0. */
template <int Bytes>
__attribute__((always_inline)) inline void storePhaseWords(typename Vectors<Bytes>::D x, uint32_t* out) noexcept
{
    using V = Vectors<Bytes>;
    if constexpr (Bytes == 16)
        storeFloorWords<Bytes>(x, out);
    else
    {
        const typename V::D below = smallFloorOf<Bytes>(x) - 2147483648.0;
        const typename V::HalfW words =
            (typename V::HalfW) __builtin_convertvector(below, typename V::HalfI) ^ 0x80000000u;
        std::memcpy(out, &words, sizeof words);
    }
}

/** What one shaping warp takes from its amount a, per sample, in double as warpShape takes it:
    SYNC 1 + 7a; PWM its turn w = 0.5 - 0.49a and 1 - w; MIRROR a and 1 - a. Worked out once per
    chunk for all copies. */
struct ShapeTerms
{
    alignas(32) double k0[mostSamples];
    alignas(32) double k1[mostSamples];
    alignas(32) double k2[mostSamples];
};

/** PWM as the only shaping warp works on the phase itself (x = y x 2^32) rather than on cycles:
    y < w is x < w 2^32; 0.5 y / w is x / (2w) and 0.5 (y - w) / (1 - w) + 0.5 is
    (x - w 2^32) / (2 (1 - w)) + 2^31, each quotient the correctly rounded one of the same real
    numbers times a power of two, so the very bits of warpShape times 2^32 without its scalings.
    Terms: k0 = w 2^32, k1 = 2w, k2 = 2 (1 - w). */
inline void fillLonePwmTerms(const float* amount, int count, ShapeTerms& terms) noexcept
{
    for (int s = 0; s < count; ++s)
    {
        const double w = 0.5 - 0.49 * (double) amount[s];
        terms.k0[s] = w * 4294967296.0;
        terms.k1[s] = 2.0 * w;
        terms.k2[s] = 2.0 * (1.0 - w);
    }
}

/** Terms of SYNC and MIRROR may come times a power of two (scale): SYNC's p 2^-32 takes the phase
    itself, p (x 2^-32) and (p 2^-32) x being the same real number, rounded alike; MIRROR's a and
    1 - a times 2^32 give its sum times 2^32, every product and the sum scaled exactly. */
template <int W>
inline void fillShapeTerms(const float* amount, int count, ShapeTerms& terms, double scale = 1.0) noexcept
{
    for (int s = 0; s < count; ++s)
    {
        const double a = amount[s];
        if constexpr (W == warp::sync)
            terms.k0[s] = (1.0 + 7.0 * a) * scale;
        else if constexpr (W == warp::pwm)
        {
            terms.k0[s] = 0.5 - 0.49 * a;
            terms.k1[s] = 1.0 - terms.k0[s];
        }
        else if constexpr (W == warp::mirror)
        {
            terms.k0[s] = a * scale;
            terms.k1[s] = (1.0 - a) * scale;
        }
    }
}

/** The shaping warps of warpShape, on phases in cycles (never below 0), from their terms. */
template <int W, int Bytes>
__attribute__((always_inline)) inline typename Vectors<Bytes>::D shapeLanes(typename Vectors<Bytes>::D y,
                                                                            const ShapeTerms& terms, int s) noexcept
{
    using D = typename Vectors<Bytes>::D;
    using L = typename Vectors<Bytes>::L;
    D k0, k1;
    std::memcpy(&k0, terms.k0 + s, sizeof k0);
    if constexpr (W == warp::sync)
    {
        const D py = k0 * y;
        return py - smallFloorOf<Bytes>(py);
    }
    else if constexpr (W == warp::pwm)
    {
        // One division per lane: each lane divides what its side of the turn divides.
        std::memcpy(&k1, terms.k1 + s, sizeof k1);
        const D w = k0;
        const L first = y < w;
        const D q = select(first, splat<D>(0.5) * y, splat<D>(0.5) * (y - w)) / select(first, w, k1);
        return select(first, q, q + splat<D>(0.5));
    }
    else if constexpr (W == warp::mirror)
    {
        // y < 0.5 ? y : 1 - y is the smaller of the two: below a half 1 - y (rounded) stays above
        // it, and from a half up 1 - y is exact and not above y.
        std::memcpy(&k1, terms.k1 + s, sizeof k1);
        return k1 * y + k0 * lanesMin(y, splat<D>(1.0) - y);
    }
    else
        return y;
}

template <int W1, int W2>
constexpr bool lonePwm = (W1 == warp::pwm && W2 == warp::off) || (W1 == warp::off && W2 == warp::pwm);

template <int W1, int W2>
constexpr bool loneMirror = (W1 == warp::mirror && W2 == warp::off) || (W1 == warp::off && W2 == warp::mirror);

/** A chain of two warps starting with SYNC takes the phase itself, one ending with MIRROR gives
    the phase itself: their terms carry the scalings (fillShapeTerms). */
template <int W1, int W2> constexpr bool takesPhase = (W1 == warp::sync && W2 != warp::off); // SYNC alone has its own
template <int W2> constexpr bool givesPhase = W2 == warp::mirror;

template <int W1, int W2, int Bytes>
__attribute__((always_inline)) inline void shapeRun(uint32_t phase, uint32_t inc, const ShapeTerms& terms1,
                                                    const ShapeTerms& terms2, int vectorCount, const float* amount1,
                                                    const float* amount2, int count, uint32_t* warped) noexcept
{
    using V = Vectors<Bytes>;
    using D = typename V::D;
    constexpr int lanes = V::doubles;
    int s = 0;
    // Each lane holds the bits of 2^52 + its phase: the phase as a double is one subtraction away,
    // and the step's carry out of 32 bits falls on a mantissa bit that the mask clears.
    typename V::U ph = firstPhases<typename V::U, lanes>(phase, inc) | twoTo52Bits;
    for (; s < vectorCount; s += lanes)
    {
        const D x = (D) ph - twoTo52;
        if constexpr (W1 == warp::sync && W2 == warp::off)
        {
            // ((1 + 7a) x phase) mod 2^32.
            D k0;
            std::memcpy(&k0, terms1.k0 + s, sizeof k0);
            storeFloorWords<Bytes>(k0 * x, warped + s);
        }
        else if constexpr (lonePwm<W1, W2>)
        {
            D turn, first, second;
            std::memcpy(&turn, terms1.k0 + s, sizeof turn);
            std::memcpy(&first, terms1.k1 + s, sizeof first);
            std::memcpy(&second, terms1.k2 + s, sizeof second);
            // The second half's offsets added as masked constants: the first half's lanes take
            // x - 0 and q + 0, the very x and q.
            const typename V::L before = x < turn;
            const D q = (x - unlessMask(before, turn)) / select(before, first, second);
            storePhaseWords<Bytes>(q + unlessMask(before, splat<D>(2147483648.0)), warped + s);
        }
        else if constexpr (loneMirror<W1, W2>)
        {
            // On the phase itself as well: 1 - y is exact in cycles, so (1 - a) x + a (x or
            // 2^32 - x) is warpShape's sum times 2^32, rounded alike.
            D a, rest;
            std::memcpy(&a, terms1.k0 + s, sizeof a);
            std::memcpy(&rest, terms1.k1 + s, sizeof rest);
            // x below a half cycle is the smaller of x and 2^32 - x (exact), as in shapeLanes.
            storePhaseWords<Bytes>(rest * x + a * lanesMin(x, splat<D>(4294967296.0) - x), warped + s);
        }
        else
        {
            // The shapes stay within 0..1, so the phase is below 2^32 or wraps from it to 0.
            const D y = takesPhase<W1, W2> ? x : x * (1.0 / 4294967296.0);
            const D shaped = shapeLanes<W2, Bytes>(shapeLanes<W1, Bytes>(y, terms1, s), terms2, s);
            storePhaseWords<Bytes>(givesPhase<W2> ? shaped : shaped * 4294967296.0, warped + s);
        }
        ph = (ph + (uint64_t) inc * lanes) & (twoTo52Bits | 0xFFFFFFFFu);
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
    ShapeTerms terms1, terms2;
    const int vectorCount = std::min(count, mostSamples) / Vectors<Bytes>::doubles * Vectors<Bytes>::doubles;
    if constexpr (lonePwm<W1, W2>)
        fillLonePwmTerms(W1 == warp::pwm ? amount1 : amount2, vectorCount, terms1);
    else if constexpr (loneMirror<W1, W2>)
        fillShapeTerms<warp::mirror>(W1 == warp::mirror ? amount1 : amount2, vectorCount, terms1);
    else
    {
        fillShapeTerms<W1>(amount1, vectorCount, terms1, takesPhase<W1, W2> ? 1.0 / 4294967296.0 : 1.0);
        fillShapeTerms<W2>(amount2, vectorCount, terms2, givesPhase<W2> ? 4294967296.0 : 1.0);
    }
    for (int c = 0; c < copies; ++c)
        shapeRun<W1, W2, Bytes>(phases[c], incs[c], terms1, terms2, vectorCount, amount1, amount2, count,
                                warped + c * stride);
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

__attribute__((target("avx2"))) void addScaledAvx2(float* acc, const float* values, float gain, int count) noexcept
{
    using F = Vectors<32>::F;
    const F g = splat<F>(gain);
    int s = 0;
    for (; s + 8 <= count; s += 8)
    {
        F a, v;
        std::memcpy(&a, acc + s, sizeof a);
        std::memcpy(&v, values + s, sizeof v);
        a += v * g;
        std::memcpy(acc + s, &a, sizeof a);
    }
    for (; s < count; ++s)
        acc[s] += values[s] * gain;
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

namespace
{
void addScaledPlain(float* acc, const float* values, float gain, int count) noexcept
{
    for (int s = 0; s < count; ++s)
        acc[s] += values[s] * gain;
}
} // namespace

ScaledAdd scaledAdd(dsp::SimdPath path) noexcept
{
#ifdef VF_BEND_LANES
    if (path == dsp::SimdPath::avx2 && dsp::bestSimdPath() == dsp::SimdPath::avx2)
        return &addScaledAvx2;
#else
    (void) path;
#endif
    return &addScaledPlain;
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
