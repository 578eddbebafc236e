// The warp lanes' kernels, compiled once per path: the including file defines VF_LANES (1, 2 or
// 4 doubles to a register) and includes this inside its own namespace (warpLanes1, warpLanes2,
// warpLanes4), with the matching instruction set enabled for the whole file. The one-lane build is
// the reference: the warps on one phase at a time. The wider builds take the same steps lane by
// lane and give the same bits; they call no function of another header but Warp.h's bendsteps
// (instantiated on their own vector types), so no out-of-line copy built for a wider
// instruction set can be shared with other code: their last samples run as a padded vector.

#include "dsp/LaneVectors.h"

#if VF_LANES == 1

void bendPhases(const uint32_t* phases, const uint32_t* incs, int copies, const float* amount, int count,
                uint32_t* warped, int stride) noexcept
{
    for (int c = 0; c < copies; ++c)
        for (int s = 0; s < count; ++s)
            warped[c * stride + s] = bendPhase(phases[c] + (uint32_t) s * incs[c], amount[s]);
}

void shapePhases(int type1, int type2, const uint32_t* phases, const uint32_t* incs, int copies, const float* amount1,
                 const float* amount2, int count, uint32_t* warped, int stride) noexcept
{
    for (int c = 0; c < copies; ++c)
        for (int s = 0; s < count; ++s)
        {
            const uint32_t p = phases[c] + (uint32_t) s * incs[c];
            uint32_t& out = warped[c * stride + s];
            if (type1 == warp::sync && type2 == warp::off)
                out = (uint32_t) (uint64_t) ((1.0 + 7.0 * (double) amount1[s]) * (double) p);
            else
                out = phaseFromCycles(warpShape(type2, warpShape(type1, cyclesFromPhase(p), amount1[s]), amount2[s]));
        }
}

void addScaled(float* acc, const float* values, float gain, int count) noexcept
{
    for (int s = 0; s < count; ++s)
        acc[s] += values[s] * gain;
}

#else

// One register of each kind: V (doubles) and Mask from LaneVectors.h, and as many floats and
// 32-bit words as fit the same bytes; Half holds as many 32-bit words as V holds doubles.
constexpr int vectorBytes = 8 * VF_LANES;
constexpr int floatLanes = 2 * VF_LANES;
typedef float F __attribute__((vector_size(vectorBytes)));
typedef int32_t I __attribute__((vector_size(vectorBytes)));
typedef uint32_t Words __attribute__((vector_size(vectorBytes)));
typedef uint64_t Wide __attribute__((vector_size(vectorBytes)));
typedef int32_t HalfI __attribute__((vector_size(vectorBytes / 2)));
typedef uint32_t HalfWords __attribute__((vector_size(vectorBytes / 2)));

constexpr int mostSamples = 128; // a chunk at four times the control rate

/** x in every lane. */
/** x in every lane: x - 0 is x itself for any x (and a negative zero stays one), so this is a
    broadcast alone. */
template <typename T, typename S> inline T splat(S x) noexcept
{
    return x - T{};
}

/** The phases of a run's first lanes: phase, phase + inc, ... */
template <typename T> inline T firstPhases(uint32_t phase, uint32_t inc) noexcept
{
    T ph;
    for (int lane = 0; lane < (int) (sizeof ph / sizeof ph[0]); ++lane)
        ph[lane] = phase + (uint32_t) lane * inc;
    return ph;
}

/** The first n lanes of v stored at out (a whole register where n covers it). */
template <typename T, typename E> inline void storeFirst(E* out, const T& v, int n) noexcept
{
    constexpr int lanes = (int) (sizeof v / sizeof v[0]);
    if (n >= lanes)
        __builtin_memcpy(out, &v, sizeof v);
    else
        for (int lane = 0; lane < n; ++lane)
            out[lane] = v[lane];
}

/** (a > b ? a : b) (Max) or (a < b ? a : b) lane by lane, as std::max(b, a) and std::min(b, a)
    give them: one instruction where the processor's max and min answer exactly that. */
template <bool Max, typename T> inline T pick(T a, T b) noexcept
{
    constexpr bool doubles = sizeof(a[0]) == 8;
#if VF_LANES == 4 && defined(__AVX__)
    if constexpr (doubles)
        return Max ? __builtin_ia32_maxpd256(a, b) : __builtin_ia32_minpd256(a, b);
    else
        return Max ? __builtin_ia32_maxps256(a, b) : __builtin_ia32_minps256(a, b);
#elif VF_LANES == 2 && defined(__SSE2__)
    if constexpr (doubles)
        return Max ? __builtin_ia32_maxpd(a, b) : __builtin_ia32_minpd(a, b);
    else
        return Max ? __builtin_ia32_maxps(a, b) : __builtin_ia32_minps(a, b);
#else
    (void) doubles;
    return Max ? (a > b ? a : b) : (a < b ? a : b);
#endif
}

/** N vectors taken through the same steps together: each operation runs on all N before the next
    begins, so that N independent chains are in flight where one vector's long chain (a division
    and two polynomials) would leave the processor waiting on each step's latency. */
template <int N> struct Group
{
    F v[N];
};

#define VF_GROUP_OPERATOR(op)                                                                                          \
    template <int N> inline Group<N> operator op(const Group<N>& a, const Group<N>& b) noexcept                        \
    {                                                                                                                  \
        Group<N> r;                                                                                                    \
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
template <int N> inline Group<N> operator+(const Group<N>& a, float c) noexcept
{
    Group<N> r;
    for (int i = 0; i < N; ++i)
        r.v[i] = a.v[i] + c;
    return r;
}

/** bendPhase on N vectors of phases at powers p (1 + 7 x amount): bendPower's steps, lane by lane,
    on the phase as an integer y x 2^31 rather than y (the exponent taken 31 lower, exactly the
    same mantissa), and the power landing on y^p x 2^31 (bendsteps::exp2Fraction scaled): the
    same bits as bendPhase without its two multiplies. A phase below 2 (y = 0, which bendPower
    bends to 0) clamps at 2^-125 here and truncates to 0 all the same. */
template <int N> inline void bendLanes(const Words* ph, const F* p, Words* bent) noexcept
{
    Group<N> m, exponent;
    for (int i = 0; i < N; ++i)
    {
        const F scaled = __builtin_convertvector((I) (ph[i] >> 1), F);
        const I x = (I) scaled - (bendsteps::split + (31 << 23));
        exponent.v[i] = __builtin_convertvector(x >> 23, F);
        m.v[i] = (F) ((x & 0x007fffff) + bendsteps::split);
    }
    Group<N> log2m;
    bendsteps::log2Near1(m, log2m);

    Group<N> fraction;
    I k[N];
    for (int i = 0; i < N; ++i)
    {
        const F v = pick<true>(p[i] * (exponent.v[i] + log2m.v[i]), splat<F>(-125.0f));
        k[i] = __builtin_convertvector(v, I);
        fraction.v[i] = v - __builtin_convertvector(k[i], F);
    }
    Group<N> r;
    bendsteps::exp2Fraction(fraction, 2147483648.0f, r);
    for (int i = 0; i < N; ++i)
    {
        // In unsigned words: the same bits, with no shift into or of a sign.
        const F power = pick<false>((F) ((Words) r.v[i] + ((Words) k[i] << 23)), splat<F>(0.99999994f * 2147483648.0f));
        bent[i] = (Words) __builtin_convertvector(power, I) << 1;
    }
}

/** Runs block (starts, incs, copies, from, n, warped) over blocks of at most mostSamples samples
    and 16 copies: starts holds the copies' phases at sample from, warped points at their sample
    from (copy c at c x stride further). */
template <typename Block>
inline void inBlocks(const uint32_t* phases, const uint32_t* incs, int copies, int count, uint32_t* warped, int stride,
                     Block block) noexcept
{
    uint32_t starts[16];
    for (int from = 0; from < count; from += mostSamples)
    {
        const int n = count - from < mostSamples ? count - from : mostSamples;
        for (int first = 0; first < copies; first += 16)
        {
            const int k = copies - first < 16 ? copies - first : 16;
            for (int c = 0; c < k; ++c)
                starts[c] = phases[first + c] + (uint32_t) from * incs[first + c];
            block(starts, incs + first, k, from, n, warped + first * stride + from);
        }
    }
}

/** How many vectors of bends run side by side: enough to fill the processor's pipelines, few
    enough to stay in registers. */
constexpr int bendGroup = VF_LANES == 4 ? 4 : 8;

/** bendPhases over at most mostSamples samples: the powers taken once for all copies, then each
    copy's run of phases, bendGroup vectors at a time, then one at a time, the last one padded. */
void bendBlock(const uint32_t* phases, const uint32_t* incs, int copies, const float* amount, int count,
               uint32_t* warped, int stride) noexcept
{
    alignas(32) float powers[mostSamples + floatLanes];
    const int padded = (count + floatLanes - 1) / floatLanes * floatLanes;
    for (int s = 0; s < padded; ++s)
        powers[s] = 1.0f + 7.0f * (s < count ? amount[s] : 0.0f);
    for (int c = 0; c < copies; ++c)
    {
        const uint32_t inc = incs[c];
        uint32_t* out = warped + c * stride;
        Words ph = firstPhases<Words>(phases[c], inc);
        const uint32_t step = inc * (uint32_t) floatLanes;
        int s = 0;
        for (; s + bendGroup * floatLanes <= count; s += bendGroup * floatLanes)
        {
            Words at[bendGroup], bent[bendGroup];
            F p[bendGroup];
            for (int i = 0; i < bendGroup; ++i)
            {
                at[i] = ph;
                ph += step;
            }
            __builtin_memcpy(p, powers + s, sizeof p);
            bendLanes<bendGroup>(at, p, bent);
            __builtin_memcpy(out + s, bent, sizeof bent);
        }
        for (; s < count; s += floatLanes)
        {
            F p;
            __builtin_memcpy(&p, powers + s, sizeof p);
            Words bent;
            bendLanes<1>(&ph, &p, &bent);
            storeFirst(out + s, bent, count - s);
            ph += step;
        }
    }
}

void bendPhases(const uint32_t* phases, const uint32_t* incs, int copies, const float* amount, int count,
                uint32_t* warped, int stride) noexcept
{
    inBlocks(phases, incs, copies, count, warped, stride,
             [&](const uint32_t* starts, const uint32_t* steps, int k, int from, int n, uint32_t* out)
             { bendBlock(starts, steps, k, amount + from, n, out, stride); });
}

constexpr double twoTo52 = 4503599627370496.0;
constexpr uint64_t twoTo52Bits = 0x4330000000000000u; // the bits of 2^52

inline V select(Mask mask, V a, V b) noexcept
{
    return (V) (((Mask) a & mask) | ((Mask) b & ~mask));
}

/** b where mask is clear, +0 where it is set: added to (or taken from) a value, the set lanes keep
    the value's very bits (x + 0 and x - 0 are x for any x >= 0), in one instruction. */
inline V unlessMask(Mask mask, V b) noexcept
{
    return (V) ((Mask) b & ~mask);
}

/** floor(x) for 0 <= x < 2^31, exactly: truncation is the floor there (AVX rounds down in one
    instruction). */
inline V smallFloorOf(V x) noexcept
{
#if VF_LANES == 4 && defined(__AVX__)
    return __builtin_ia32_roundpd256(x, 0x09); // toward minus infinity, no precision exception
#else
    return __builtin_convertvector(__builtin_convertvector(x, HalfI), V);
#endif
}

/** floor(x) modulo 2^32 for 0 <= x < 2^51, exactly, as count words: x + 2^52 rounds x to an
    integer in the low bits of the double, one less is taken where that rounded up, and the low
    32 bits of each lane are kept. */
inline HalfWords floorWords(V x) noexcept
{
    const V shifted = x + twoTo52;
    const Mask roundedUp = (shifted - twoTo52) > x;
    const I words = (I) ((Mask) shifted + roundedUp);
#if VF_LANES == 2
    return (HalfWords) __builtin_shufflevector(words, words, 0, 2);
#else
    return (HalfWords) __builtin_shufflevector(words, words, 0, 2, 4, 6);
#endif
}

/** floorWords for 0 <= x <= 2^32 (a phase in cycles times 2^32, where 2^32 wraps to 0). With
    AVX: the floor, less 2^31 (exact), truncated to 32 bits and the top bit turned back; 2^32 lands
    on the conversion's overflow value 2^31, which turns to 0. */
inline HalfWords phaseWords(V x) noexcept
{
#if VF_LANES == 4 && defined(__AVX__)
    const V below = smallFloorOf(x) - 2147483648.0;
    return (HalfWords) __builtin_convertvector(below, HalfI) ^ 0x80000000u;
#else
    return floorWords(x);
#endif
}

/** What one shaping warp takes from its amount a, per sample, in double as warpShape takes it:
    SYNC 1 + 7a; PWM its turn w = 0.5 - 0.49a and 1 - w; MIRROR a and 1 - a. Worked out once per
    block for all copies. */
struct ShapeTerms
{
    alignas(32) double k0[mostSamples + VF_LANES];
    alignas(32) double k1[mostSamples + VF_LANES];
    alignas(32) double k2[mostSamples + VF_LANES];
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
template <int Type> inline void fillShapeTerms(const float* amount, int count, ShapeTerms& terms, double scale) noexcept
{
    for (int s = 0; s < count; ++s)
    {
        const double a = amount[s];
        if constexpr (Type == warp::sync)
            terms.k0[s] = (1.0 + 7.0 * a) * scale;
        else if constexpr (Type == warp::pwm)
        {
            terms.k0[s] = 0.5 - 0.49 * a;
            terms.k1[s] = 1.0 - terms.k0[s];
        }
        else if constexpr (Type == warp::mirror)
        {
            terms.k0[s] = a * scale;
            terms.k1[s] = (1.0 - a) * scale;
        }
    }
}

inline V termsAt(const double* k, int s) noexcept
{
    V v;
    __builtin_memcpy(&v, k + s, sizeof v);
    return v;
}

/** The shaping warps of warpShape, on phases in cycles (never below 0), from their terms. */
template <int Type> inline V shapeLanes(V y, const ShapeTerms& terms, int s) noexcept
{
    if constexpr (Type == warp::sync)
    {
        const V py = termsAt(terms.k0, s) * y;
        return py - smallFloorOf(py);
    }
    else if constexpr (Type == warp::pwm)
    {
        // One division per lane: each lane divides what its side of the turn divides.
        const V w = termsAt(terms.k0, s);
        const Mask first = y < w;
        const V q = select(first, splat<V>(0.5) * y, splat<V>(0.5) * (y - w)) / select(first, w, termsAt(terms.k1, s));
        return select(first, q, q + splat<V>(0.5));
    }
    else if constexpr (Type == warp::mirror)
    {
        // y < 0.5 ? y : 1 - y is the smaller of the two: below a half 1 - y (rounded) stays above
        // it, and from a half up 1 - y is exact and not above y.
        return termsAt(terms.k1, s) * y + termsAt(terms.k0, s) * pick<false>(y, splat<V>(1.0) - y);
    }
    else
        return y;
}

template <int T1, int T2>
constexpr bool lonePwm = (T1 == warp::pwm && T2 == warp::off) || (T1 == warp::off && T2 == warp::pwm);

template <int T1, int T2>
constexpr bool loneMirror = (T1 == warp::mirror && T2 == warp::off) || (T1 == warp::off && T2 == warp::mirror);

/** A chain of two warps starting with SYNC takes the phase itself, one ending with MIRROR gives
    the phase itself: their terms carry the scalings (fillShapeTerms). */
template <int T1, int T2> constexpr bool takesPhase = (T1 == warp::sync && T2 != warp::off); // SYNC alone has its own
template <int T2> constexpr bool givesPhase = T2 == warp::mirror;

/** One copy's run of count samples, the last vector padded (its terms are there). */
template <int T1, int T2>
inline void shapeRun(uint32_t phase, uint32_t inc, const ShapeTerms& terms1, const ShapeTerms& terms2, int count,
                     uint32_t* warped) noexcept
{
    // Each lane holds the bits of 2^52 + its phase: the phase as a double is one subtraction away,
    // and the step's carry out of 32 bits falls on a mantissa bit that the mask clears.
    Wide ph = firstPhases<Wide>(phase, inc) | twoTo52Bits;
    for (int s = 0; s < count; s += VF_LANES)
    {
        const V x = (V) ph - twoTo52;
        HalfWords words;
        if constexpr (T1 == warp::sync && T2 == warp::off)
        {
            // ((1 + 7a) x phase) mod 2^32.
            words = floorWords(termsAt(terms1.k0, s) * x);
        }
        else if constexpr (lonePwm<T1, T2>)
        {
            const V turn = termsAt(terms1.k0, s);
            // The second half's offsets added as masked constants: the first half's lanes take
            // x - 0 and q + 0, the very x and q.
            const Mask before = x < turn;
            const V q = (x - unlessMask(before, turn)) / select(before, termsAt(terms1.k1, s), termsAt(terms1.k2, s));
            words = phaseWords(q + unlessMask(before, splat<V>(2147483648.0)));
        }
        else if constexpr (loneMirror<T1, T2>)
        {
            // On the phase itself as well: 1 - y is exact in cycles, so (1 - a) x + a (x or
            // 2^32 - x) is warpShape's sum times 2^32, rounded alike. x below a half cycle is the
            // smaller of x and 2^32 - x (exact), as in shapeLanes.
            words = phaseWords(termsAt(terms1.k1, s) * x +
                               termsAt(terms1.k0, s) * pick<false>(x, splat<V>(4294967296.0) - x));
        }
        else
        {
            // The shapes stay within 0..1, so the phase is below 2^32 or wraps from it to 0.
            const V y = takesPhase<T1, T2> ? x : x * (1.0 / 4294967296.0);
            const V shaped = shapeLanes<T2>(shapeLanes<T1>(y, terms1, s), terms2, s);
            words = phaseWords(givesPhase<T2> ? shaped : shaped * 4294967296.0);
        }
        storeFirst(warped + s, words, count - s);
        ph = (ph + (uint64_t) inc * VF_LANES) & (twoTo52Bits | 0xFFFFFFFFu);
    }
}

/** shapePhases over at most mostSamples samples, the pair of warps fixed: the terms once for all
    copies, padded to whole vectors with amount 0. */
template <int T1, int T2>
void shapeBlock(const uint32_t* phases, const uint32_t* incs, int copies, const float* amount1, const float* amount2,
                int count, uint32_t* warped, int stride) noexcept
{
    float a1[mostSamples + VF_LANES], a2[mostSamples + VF_LANES];
    const int padded = (count + VF_LANES - 1) / VF_LANES * VF_LANES;
    for (int s = 0; s < padded; ++s)
    {
        a1[s] = s < count ? amount1[s] : 0.0f;
        a2[s] = s < count ? amount2[s] : 0.0f;
    }
    ShapeTerms terms1, terms2;
    if constexpr (lonePwm<T1, T2>)
        fillLonePwmTerms(T1 == warp::pwm ? a1 : a2, padded, terms1);
    else if constexpr (loneMirror<T1, T2>)
        fillShapeTerms<warp::mirror>(T1 == warp::mirror ? a1 : a2, padded, terms1, 1.0);
    else
    {
        fillShapeTerms<T1>(a1, padded, terms1, takesPhase<T1, T2> ? 1.0 / 4294967296.0 : 1.0);
        fillShapeTerms<T2>(a2, padded, terms2, givesPhase<T2> ? 4294967296.0 : 1.0);
    }
    for (int c = 0; c < copies; ++c)
        shapeRun<T1, T2>(phases[c], incs[c], terms1, terms2, count, warped + c * stride);
}

template <int T1, int T2>
void shapeCopies(const uint32_t* phases, const uint32_t* incs, int copies, const float* amount1, const float* amount2,
                 int count, uint32_t* warped, int stride) noexcept
{
    inBlocks(phases, incs, copies, count, warped, stride,
             [&](const uint32_t* starts, const uint32_t* steps, int k, int from, int n, uint32_t* out)
             { shapeBlock<T1, T2>(starts, steps, k, amount1 + from, amount2 + from, n, out, stride); });
}

/** The pair of warps picked once for all copies. */
void shapePhases(int type1, int type2, const uint32_t* phases, const uint32_t* incs, int copies, const float* amount1,
                 const float* amount2, int count, uint32_t* warped, int stride) noexcept
{
    using namespace warp;
    // Indexed as type1 x 4 + type2 over OFF, SYNC, PWM, MIRROR (BEND is not among them).
    auto index = [](int type) { return type == sync ? 1 : type == pwm ? 2 : type == mirror ? 3 : 0; };
    constexpr void (*shapes[16])(const uint32_t*, const uint32_t*, int, const float*, const float*, int, uint32_t*,
                                 int) noexcept = {
        &shapeCopies<off, off>,    &shapeCopies<off, sync>,    &shapeCopies<off, pwm>,    &shapeCopies<off, mirror>,
        &shapeCopies<sync, off>,   &shapeCopies<sync, sync>,   &shapeCopies<sync, pwm>,   &shapeCopies<sync, mirror>,
        &shapeCopies<pwm, off>,    &shapeCopies<pwm, sync>,    &shapeCopies<pwm, pwm>,    &shapeCopies<pwm, mirror>,
        &shapeCopies<mirror, off>, &shapeCopies<mirror, sync>, &shapeCopies<mirror, pwm>, &shapeCopies<mirror, mirror>,
    };
    shapes[index(type1) * 4 + index(type2)](phases, incs, copies, amount1, amount2, count, warped, stride);
}

void addScaled(float* acc, const float* values, float gain, int count) noexcept
{
    const F g = splat<F>(gain);
    int s = 0;
    for (; s + floatLanes <= count; s += floatLanes)
    {
        F a, v;
        __builtin_memcpy(&a, acc + s, sizeof a);
        __builtin_memcpy(&v, values + s, sizeof v);
        a += v * g;
        __builtin_memcpy(acc + s, &a, sizeof a);
    }
    for (; s < count; ++s)
        acc[s] += values[s] * gain;
}

#endif
