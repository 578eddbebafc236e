// The lane kernels' bodies, compiled once per path: the including file defines VF_LANES (1, 2
// or 4) and includes this inside its own namespace (lanes1, lanes2, lanes4), with the matching
// instruction set enabled for the whole file. Nothing here calls a function of another header,
// so no out-of-line copy built for a wider instruction set can be shared with other code.
// Each lane does the one-channel arithmetic in the same order; vector operations round every
// lane as the scalar operation does, and contraction into fused multiply-adds is off.
// The recursions are bound by the latency of their chains, not by the number of operations: each
// kernel takes U groups of W lanes (U = 1, 2 or 4) and runs the groups' chains side by side in
// one loop, so that the processor overlaps them.

#include "dsp/LaneVectors.h"

inline V all(double x) noexcept
{
    V v;
    for (int lane = 0; lane < W; ++lane)
        put(v, lane, x);
    return v;
}

inline V select(Mask m, V a, V b) noexcept
{
    return m ? a : b;
}

/** Loads lane l's p[l][i] as a double per lane. */
template <typename Ptr> inline V gather(const Ptr* p, int i) noexcept
{
    V v;
    for (int lane = 0; lane < W; ++lane)
        put(v, lane, (double) p[lane][i]);
    return v;
}

inline void scatter(float* const* p, int i, V v) noexcept
{
    for (int lane = 0; lane < W; ++lane)
        p[lane][i] = static_cast<float>(get(v, lane));
}

// Tiles of W samples of W lanes, turned between one buffer per lane and one vector per sample:
// one load or store per lane and a few shuffles in place of a load or store per lane and sample.
// Float to double is exact, double to float rounds as the scalar conversion does.
#if VF_LANES == 1
inline void loadTile(const float* const* p, int i, V* x) noexcept
{
    x[0] = (double) p[0][i];
}

inline void storeTile(float* const* p, int i, const V* x) noexcept
{
    p[0][i] = static_cast<float>(x[0]);
}

inline V throughFloat(V x) noexcept
{
    return (double) static_cast<float>(x);
}
#else
typedef float F __attribute__((vector_size(4 * VF_LANES)));

/** Rows of W vectors become columns (its own inverse). */
inline void transpose(const V* in, V* out) noexcept
{
#if VF_LANES == 2
    out[0] = __builtin_shufflevector(in[0], in[1], 0, 2);
    out[1] = __builtin_shufflevector(in[0], in[1], 1, 3);
#else
    const V t0 = __builtin_shufflevector(in[0], in[1], 0, 4, 2, 6);
    const V t1 = __builtin_shufflevector(in[0], in[1], 1, 5, 3, 7);
    const V t2 = __builtin_shufflevector(in[2], in[3], 0, 4, 2, 6);
    const V t3 = __builtin_shufflevector(in[2], in[3], 1, 5, 3, 7);
    out[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    out[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    out[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    out[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
#endif
}

/** Samples i to i + W - 1 of every lane: x[j] holds sample i + j of each lane. */
inline void loadTile(const float* const* p, int i, V* x) noexcept
{
    V rows[W];
    for (int lane = 0; lane < W; ++lane)
    {
        F f;
        __builtin_memcpy(&f, p[lane] + i, sizeof f);
        rows[lane] = __builtin_convertvector(f, V);
    }
    transpose(rows, x);
}

inline void storeTile(float* const* p, int i, const V* x) noexcept
{
    V rows[W];
    transpose(x, rows);
    for (int lane = 0; lane < W; ++lane)
    {
        const F f = __builtin_convertvector(rows[lane], F);
        __builtin_memcpy(p[lane] + i, &f, sizeof f);
    }
}

/** Each lane rounded to float and back, as storing and loading a float buffer gives it. */
inline V throughFloat(V x) noexcept
{
    return __builtin_convertvector(__builtin_convertvector(x, F), V);
}
#endif

/** n samples of W lane buffers into n vectors. */
inline void loadLanes(const float* const* p, int n, V* x) noexcept
{
    int i = 0;
    for (; i + W <= n; i += W)
        loadTile(p, i, x + i);
    for (; i < n; ++i)
        x[i] = gather(p, i);
}

/** n vectors into n samples of W lane buffers. */
inline void storeLanes(float* const* p, int n, const V* x) noexcept
{
    int i = 0;
    for (; i + W <= n; i += W)
        storeTile(p, i, x + i);
    for (; i < n; ++i)
        scatter(p, i, x[i]);
}

/** Runs step (u, i, x) -> y for samples 0 to n - 1 of U groups, a tile of W samples at a time:
    x is sample i of group u's input buffers, y goes to its output buffers (which may be the
    input buffers: a tile is read before it is written). */
template <int U, typename Step>
inline void runTiles(const float* const* in, float* const* out, int n, Step step) noexcept
{
    int i = 0;
    for (; i + W <= n; i += W)
    {
        V x[U][W], y[U][W];
        for (int u = 0; u < U; ++u)
            loadTile(in + u * W, i, x[u]);
        for (int j = 0; j < W; ++j)
        {
#pragma GCC unroll 4
            for (int u = 0; u < U; ++u)
                y[u][j] = step(u, i + j, x[u][j]);
        }
        for (int u = 0; u < U; ++u)
            storeTile(out + u * W, i, y[u]);
    }
    for (; i < n; ++i)
    {
#pragma GCC unroll 4
        for (int u = 0; u < U; ++u)
            scatter(out + u * W, i, step(u, i, gather(in + u * W, i)));
    }
}

/** Calls run with Groups<1>, Groups<2> or Groups<4>: the kernels' group count as a type. */
template <int U> struct Groups
{
    static constexpr int value = U;
};

template <typename Run> inline void withGroups(int groups, Run run) noexcept
{
    if (groups == 4)
        run(Groups<4>());
    else if (groups == 2)
        run(Groups<2>());
    else
        run(Groups<1>());
}

/** N allpass sections' states of W channels side by side. */
template <int N> struct HalfBandLanes
{
    V in[N], out[N];
    const double* c;
    double* const* ins;
    double* const* outs;

    void load(const double* coefs, double* const* inStates, double* const* outStates) noexcept
    {
        c = coefs;
        ins = inStates;
        outs = outStates;
        for (int i = 0; i < N; ++i)
            for (int lane = 0; lane < W; ++lane)
            {
                put(in[i], lane, ins[lane][i]);
                put(out[i], lane, outs[lane][i]);
            }
    }

    void store() const noexcept
    {
        for (int i = 0; i < N; ++i)
            for (int lane = 0; lane < W; ++lane)
            {
                ins[lane][i] = get(in[i], lane);
                outs[lane][i] = get(out[i], lane);
            }
    }

    /** x through the sections first, first + 2, ... in order. */
    V chain(int first, V x) noexcept
    {
        for (int i = first; i < N; i += 2)
        {
            const V y = (x - out[i]) * c[i] + in[i];
            in[i] = x;
            out[i] = y;
            x = y;
        }
        return x;
    }
};

/** The most samples a doubling stage takes in: the second stage of a quadrupling. */
constexpr int maxDoublingInput = 2 * maxLaneBaseSamples;

template <int N, int U>
void doubleRate(HalfBandLanes<N> (&f)[U], const float* const* source, float* const* destination, int count)
{
    V x[U][maxDoublingInput];
    V y[U][2 * maxDoublingInput];
    for (int u = 0; u < U; ++u)
        loadLanes(source + u * W, count, x[u]);
    if constexpr (W == 4)
    {
        // Sixteen registers hold too few of the wide states: they stay in memory.
        for (int i = 0; i < count; ++i)
        {
#pragma GCC unroll 4
            for (int u = 0; u < U; ++u)
            {
                y[u][2 * i] = f[u].chain(0, x[u][i]);
                y[u][2 * i + 1] = f[u].chain(1, x[u][i]);
            }
        }
    }
    else
    {
        // The states as locals, so that they stay in registers over the loop.
        const double* c = f[0].c;
        V in[U][N], out[U][N];
        for (int j = 0; j < N; ++j)
            for (int u = 0; u < U; ++u)
            {
                in[u][j] = f[u].in[j];
                out[u][j] = f[u].out[j];
            }
        for (int i = 0; i < count; ++i)
        {
#pragma GCC unroll 4
            for (int u = 0; u < U; ++u)
            {
#pragma GCC unroll 2
                for (int first = 0; first < 2; ++first)
                {
                    V v = x[u][i];
#pragma GCC unroll 8
                    for (int j = first; j < N; j += 2)
                    {
                        const V r = (v - out[u][j]) * c[j] + in[u][j];
                        in[u][j] = v;
                        out[u][j] = r;
                        v = r;
                    }
                    y[u][2 * i + first] = v;
                }
            }
        }
        for (int j = 0; j < N; ++j)
            for (int u = 0; u < U; ++u)
            {
                f[u].in[j] = in[u][j];
                f[u].out[j] = out[u][j];
            }
    }
    for (int u = 0; u < U; ++u)
        storeLanes(destination + u * W, 2 * count, y[u]);
}

/** U groups' states of N sections, loaded from W x U channels. */
template <int N, int U> struct HalfBandGroups
{
    HalfBandLanes<N> f[U];

    HalfBandGroups(const double* coefs, double* const* ins, double* const* outs) noexcept
    {
        for (int u = 0; u < U; ++u)
            f[u].load(coefs, ins + u * W, outs + u * W);
    }

    void store() const noexcept
    {
        for (int u = 0; u < U; ++u)
            f[u].store();
    }
};

template <int U> void upsampleGroups(const LaneTables& t, const UpsampleLane* lanes, int count, int factor) noexcept
{
    constexpr int L = W * U;
    const float* source[L];
    float* destination[L];
    double *in8[L], *out8[L], *in5[L], *out5[L];
    for (int lane = 0; lane < L; ++lane)
    {
        source[lane] = lanes[lane].source;
        destination[lane] = lanes[lane].destination;
        in8[lane] = lanes[lane].in8;
        out8[lane] = lanes[lane].out8;
        in5[lane] = lanes[lane].in5;
        out5[lane] = lanes[lane].out5;
    }
    count = count < maxLaneBaseSamples ? count : maxLaneBaseSamples;
    HalfBandGroups<8, U> first(t.halfBand8, in8, out8);
    if (factor == 2)
    {
        doubleRate(first.f, source, destination, count);
        first.store();
        return;
    }
    // Factor 4: each stage over the whole chunk in turn, through float as the one-channel code.
    float half[L][2 * maxLaneBaseSamples];
    float* halfPtr[L];
    for (int lane = 0; lane < L; ++lane)
        halfPtr[lane] = half[lane];
    doubleRate(first.f, source, halfPtr, count);
    first.store();
    HalfBandGroups<5, U> second(t.halfBand5, in5, out5);
    doubleRate(second.f, halfPtr, destination, 2 * count);
    second.store();
}

void upsample(const LaneTables& t, const UpsampleLane* lanes, int groups, int count, int factor) noexcept
{
    withGroups(groups, [&](auto g) { upsampleGroups<decltype(g)::value>(t, lanes, count, factor); });
}

/** One second-order section (transposed direct form II) on W channels. A coefficient known to be
    exactly 1 (One) skips its multiplication: 1 x v is v, bit for bit. */
template <bool B0One, bool B1One, bool B2One> inline V decimatorSection(const double* s, V x, V& s1, V& s2) noexcept
{
    V y;
    if constexpr (B0One)
        y = x + s1;
    else
        y = s[0] * x + s1;
    if constexpr (B1One)
        s1 = x - s[3] * y + s2;
    else
        s1 = s[1] * x - s[3] * y + s2;
    if constexpr (B2One)
        s2 = x - s[4] * y;
    else
        s2 = s[2] * x - s[4] * y;
    return y;
}

/** True when the table has its exact ones where the decimator's design puts them: the first
    numerator coefficient of sections 2 to 6, the last of sections 2, 5 and 6, the middle of 3. */
inline bool decimatorHasUnitCoefficients(const double* s) noexcept
{
    return s[5] == 1.0 && s[7] == 1.0 && s[10] == 1.0 && s[11] == 1.0 && s[15] == 1.0 && s[20] == 1.0 && s[22] == 1.0 &&
           s[25] == 1.0 && s[27] == 1.0;
}

/** The most samples a decimation takes in: a quartering's. */
constexpr int maxDecimationInput = 4 * maxLaneBaseSamples;

template <bool Units, int U>
void decimateHalfRun(const double* sections, V (&s1)[U][6], V (&s2)[U][6], V (&x)[U][maxDecimationInput],
                     float* const* destination, int n) noexcept
{
    V y[U][maxLaneBaseSamples];
    for (int k = 0; k < 2 * n; ++k)
    {
#pragma GCC unroll 4
        for (int u = 0; u < U; ++u)
        {
            V v = x[u][k];
            if constexpr (Units)
            {
                v = decimatorSection<false, false, false>(sections, v, s1[u][0], s2[u][0]);
                v = decimatorSection<true, false, true>(sections + 5, v, s1[u][1], s2[u][1]);
                v = decimatorSection<true, true, false>(sections + 10, v, s1[u][2], s2[u][2]);
                v = decimatorSection<true, false, false>(sections + 15, v, s1[u][3], s2[u][3]);
                v = decimatorSection<true, false, true>(sections + 20, v, s1[u][4], s2[u][4]);
                v = decimatorSection<true, false, true>(sections + 25, v, s1[u][5], s2[u][5]);
            }
            else
            {
                for (int i = 0; i < 6; ++i)
                    v = decimatorSection<false, false, false>(sections + 5 * i, v, s1[u][i], s2[u][i]);
            }
            if ((k & 1) != 0)
                y[u][k / 2] = v;
        }
    }
    for (int u = 0; u < U; ++u)
        storeLanes(destination + u * W, n, y[u]);
}

/** Decimator2x's six second-order sections, W x U channels side by side, over 2n samples into n. */
template <int U>
void decimateHalf(const double* sections, double* const* s1s, double* const* s2s, V (&x)[U][maxDecimationInput],
                  float* const* destination, int n) noexcept
{
    V s1[U][6], s2[U][6];
    for (int u = 0; u < U; ++u)
        for (int i = 0; i < 6; ++i)
            for (int lane = 0; lane < W; ++lane)
            {
                put(s1[u][i], lane, s1s[u * W + lane][i]);
                put(s2[u][i], lane, s2s[u * W + lane][i]);
            }
    if (decimatorHasUnitCoefficients(sections))
        decimateHalfRun<true, U>(sections, s1, s2, x, destination, n);
    else
        decimateHalfRun<false, U>(sections, s1, s2, x, destination, n);
    for (int u = 0; u < U; ++u)
        for (int i = 0; i < 6; ++i)
            for (int lane = 0; lane < W; ++lane)
            {
                s1s[u * W + lane][i] = get(s1[u][i], lane);
                s2s[u * W + lane][i] = get(s2[u][i], lane);
            }
}

template <int U> void decimateGroups(const LaneTables& t, const DecimateLane* lanes, int count, int factor) noexcept
{
    constexpr int L = W * U;
    float* source[L];
    float* destination[L];
    double *in5[L], *out5[L], *s1[L], *s2[L];
    for (int lane = 0; lane < L; ++lane)
    {
        source[lane] = lanes[lane].source;
        destination[lane] = lanes[lane].destination;
        in5[lane] = lanes[lane].in5;
        out5[lane] = lanes[lane].out5;
        s1[lane] = lanes[lane].s1;
        s2[lane] = lanes[lane].s2;
    }
    count = count < maxLaneBaseSamples ? count : maxLaneBaseSamples;
    V x[U][maxDecimationInput];
    for (int u = 0; u < U; ++u)
        loadLanes(source + u * W, count * factor, x[u]);
    if (factor == 4)
    {
        // Each output is written after both of its inputs were read: in place. The halved signal
        // passes through float, as the one-channel code's buffer does.
        HalfBandGroups<5, U> f(t.halfBand5, in5, out5);
        for (int i = 0; i < 2 * count; ++i)
        {
#pragma GCC unroll 4
            for (int u = 0; u < U; ++u)
            {
                const V a = f.f[u].chain(0, x[u][2 * i + 1]);
                const V b = f.f[u].chain(1, x[u][2 * i]);
                x[u][i] = throughFloat((a + b) * 0.5);
            }
        }
        f.store();
    }
    decimateHalf<U>(t.decimator, s1, s2, x, destination, count);
}

void decimate(const LaneTables& t, const DecimateLane* lanes, int groups, int count, int factor) noexcept
{
    withGroups(groups, [&](auto g) { decimateGroups<decltype(g)::value>(t, lanes, count, factor); });
}

/** One state-variable stage's states and coefficients. */
struct SvfStageLanes
{
    V ic1, ic2;
    double* const* ic1s;
    double* const* ic2s;

    void load(double* const* a, double* const* b) noexcept
    {
        ic1s = a;
        ic2s = b;
        for (int lane = 0; lane < W; ++lane)
        {
            put(ic1, lane, ic1s[lane][0]);
            put(ic2, lane, ic2s[lane][0]);
        }
    }

    void store() const noexcept
    {
        for (int lane = 0; lane < W; ++lane)
        {
            ic1s[lane][0] = get(ic1, lane);
            ic2s[lane][0] = get(ic2, lane);
        }
    }

    struct Coefs
    {
        V a1, a2, a3;
    };

    static Coefs coefs(V g, V k) noexcept
    {
        Coefs c;
        c.a1 = 1.0 / (1.0 + g * (g + k));
        c.a2 = c.a1 * g;
        c.a3 = c.a2 * g;
        return c;
    }

    void tick(V x, const Coefs& c, V& band, V& low) noexcept
    {
        const V e = x - ic2;
        band = c.a1 * ic1 + c.a2 * e;
        low = ic2 + c.a2 * ic1 + c.a3 * e;
        ic1 = 2.0 * band - ic1;
        ic2 = 2.0 * low - ic2;
    }
};

template <int Mode, bool Steady, int U> void svfRun(const SvfLane* lanes, int n) noexcept
{
    constexpr bool twoStages = Mode == LaneMode::lp24 || Mode == LaneMode::hp24;
    constexpr int L = W * U;
    const float* in[L];
    const double* g[L];
    const double* k1[L];
    const double* k2[L];
    double *ic1[L], *ic2[L], *ic1b[L], *ic2b[L];
    float* out[L];
    for (int lane = 0; lane < L; ++lane)
    {
        in[lane] = lanes[lane].in;
        g[lane] = lanes[lane].g;
        k1[lane] = lanes[lane].k1;
        k2[lane] = lanes[lane].k2;
        ic1[lane] = lanes[lane].ic1;
        ic2[lane] = lanes[lane].ic2;
        ic1b[lane] = lanes[lane].ic1b;
        ic2b[lane] = lanes[lane].ic2b;
        out[lane] = lanes[lane].out;
    }
    SvfStageLanes one[U], two[U];
    V gNow[U], k1Now[U], k2Now[U];
    SvfStageLanes::Coefs c1[U], c2[U];
    for (int u = 0; u < U; ++u)
    {
        const int l = u * W;
        one[u].load(ic1 + l, ic2 + l);
        two[u].load(twoStages ? ic1b + l : ic1 + l, twoStages ? ic2b + l : ic2 + l);
        gNow[u] = gather(g + l, 0);
        k1Now[u] = gather(k1 + l, 0);
        k2Now[u] = gather(k2 + l, 0);
        c1[u] = SvfStageLanes::coefs(gNow[u], k1Now[u]);
        c2[u] = SvfStageLanes::coefs(gNow[u], k2Now[u]);
    }
    runTiles<U>(in, out, n,
                [&](int u, int i, V x) noexcept
                {
                    const int l = u * W;
                    if constexpr (!Steady)
                    {
                        gNow[u] = gather(g + l, i);
                        k1Now[u] = gather(k1 + l, i);
                        c1[u] = SvfStageLanes::coefs(gNow[u], k1Now[u]);
                        if constexpr (twoStages)
                        {
                            k2Now[u] = gather(k2 + l, i);
                            c2[u] = SvfStageLanes::coefs(gNow[u], k2Now[u]);
                        }
                    }
                    V band, low, y;
                    one[u].tick(x, c1[u], band, low);
                    if constexpr (Mode == LaneMode::lp24)
                    {
                        V band2;
                        two[u].tick(low, c2[u], band2, y);
                    }
                    else if constexpr (Mode == LaneMode::hp12)
                    {
                        y = x - k1Now[u] * band - low;
                    }
                    else if constexpr (Mode == LaneMode::hp24)
                    {
                        const V high = x - k1Now[u] * band - low;
                        V band2, low2;
                        two[u].tick(high, c2[u], band2, low2);
                        y = high - k2Now[u] * band2 - low2;
                    }
                    else if constexpr (Mode == LaneMode::bp)
                    {
                        y = k1Now[u] * band;
                    }
                    else if constexpr (Mode == LaneMode::notch)
                    {
                        y = x - k1Now[u] * band;
                    }
                    else
                    {
                        y = low;
                    }
                    return y;
                });
    for (int u = 0; u < U; ++u)
    {
        one[u].store();
        if constexpr (twoStages)
            two[u].store();
    }
}

template <bool Steady, int U> void svfSteadiness(const SvfLane* lanes, const FilterRun& run) noexcept
{
    switch (run.mode)
    {
    case LaneMode::lp24:
        return svfRun<LaneMode::lp24, Steady, U>(lanes, run.samples);
    case LaneMode::hp12:
        return svfRun<LaneMode::hp12, Steady, U>(lanes, run.samples);
    case LaneMode::hp24:
        return svfRun<LaneMode::hp24, Steady, U>(lanes, run.samples);
    case LaneMode::bp:
        return svfRun<LaneMode::bp, Steady, U>(lanes, run.samples);
    case LaneMode::notch:
        return svfRun<LaneMode::notch, Steady, U>(lanes, run.samples);
    default:
        return svfRun<LaneMode::lp12, Steady, U>(lanes, run.samples);
    }
}

void svf(const SvfLane* lanes, int groups, const FilterRun& run) noexcept
{
    withGroups(groups,
               [&](auto g)
               {
                   if (run.steady)
                       svfSteadiness<true, decltype(g)::value>(lanes, run);
                   else
                       svfSteadiness<false, decltype(g)::value>(lanes, run);
               });
}

/** a < b ? a : b, and a > b ? a : b: one instruction each where the processor's min and max
    answer exactly that (b when either is a NaN). */
inline V minOf(V a, V b) noexcept
{
#if VF_LANES == 4 && defined(__AVX__)
    return __builtin_ia32_minpd256(a, b);
#elif VF_LANES == 2 && defined(__SSE2__)
    return __builtin_ia32_minpd(a, b);
#else
    return select(a < b, a, b);
#endif
}

inline V maxOf(V a, V b) noexcept
{
#if VF_LANES == 4 && defined(__AVX__)
    return __builtin_ia32_maxpd256(a, b);
#elif VF_LANES == 2 && defined(__SSE2__)
    return __builtin_ia32_maxpd(a, b);
#else
    return select(a > b, a, b);
#endif
}

/** The instrument's saturator (a Padé tanh, exactly +-1 beyond +-4.97) on every lane. */
inline V tanhPadeLanes(V x) noexcept
{
    const V one = all(1.0), minusOne = all(-1.0);
    const V x2 = x * x;
    const V x4 = x2 * x2;
    const V x6 = x4 * x2;
    const V y = x * (x6 + 378.0 * x4 + 17325.0 * x2 + 135135.0) / (28.0 * x6 + 3150.0 * x4 + 62370.0 * x2 + 135135.0);
    const V clamped = maxOf(minusOne, minOf(one, y));
    return select(x > all(4.97), one, select(x < all(-4.97), minusOne, clamped));
}

template <int Mode, bool Steady, int U> void ladderRun(const LadderLane* lanes, int n, bool levelCompensation) noexcept
{
    constexpr int L = W * U;
    const float* in[L];
    const double* g[L];
    const double* k[L];
    float* out[L];
    V s[U][4];
    for (int lane = 0; lane < L; ++lane)
    {
        in[lane] = lanes[lane].in;
        g[lane] = lanes[lane].g;
        k[lane] = lanes[lane].k;
        out[lane] = lanes[lane].out;
        for (int i = 0; i < 4; ++i)
            put(s[lane / W][i], lane % W, lanes[lane].s[i]);
    }
    V gNow[U], kNow[U], G[U], feedbackNorm[U];
    for (int u = 0; u < U; ++u)
    {
        gNow[u] = gather(g + u * W, 0);
        kNow[u] = gather(k + u * W, 0);
        G[u] = gNow[u] / (1.0 + gNow[u]);
        feedbackNorm[u] = 1.0 / (1.0 + kNow[u] * G[u] * G[u] * G[u] * G[u]);
    }
    runTiles<U>(in, out, n,
                [&](int u, int i, V x) noexcept
                {
                    if constexpr (!Steady)
                    {
                        const int l = u * W;
                        gNow[u] = gather(g + l, i);
                        kNow[u] = gather(k + l, i);
                        G[u] = gNow[u] / (1.0 + gNow[u]);
                        feedbackNorm[u] = 1.0 / (1.0 + kNow[u] * G[u] * G[u] * G[u] * G[u]);
                    }
                    const V Gu = G[u];
                    const V oneMinusG = 1.0 - Gu;
                    const V S = Gu * Gu * Gu * oneMinusG * s[u][0] + Gu * Gu * oneMinusG * s[u][1] +
                                Gu * oneMinusG * s[u][2] + oneMinusG * s[u][3];
                    const V v4 = kNow[u] * (Gu * Gu * Gu * Gu * x + S) * feedbackNorm[u];
                    const V a = tanhPadeLanes(x - v4);

                    V y[4];
                    V stageIn = a;
                    for (int j = 0; j < 4; ++j)
                    {
                        const V v = (stageIn - s[u][j]) * Gu;
                        y[j] = v + s[u][j];
                        s[u][j] = y[j] + v;
                        stageIn = y[j];
                    }

                    const V makeup = levelCompensation ? kNow[u] + 1.0 : all(1.0);
                    if constexpr (Mode == LaneMode::lp12)
                        return y[1] * makeup;
                    else if constexpr (Mode == LaneMode::hp12)
                        return a - 2.0 * y[0] + y[1];
                    else if constexpr (Mode == LaneMode::hp24)
                        return a - 4.0 * y[0] + 6.0 * y[1] - 4.0 * y[2] + y[3];
                    else if constexpr (Mode == LaneMode::bp || Mode == LaneMode::notch)
                        return 2.0 * (y[0] - y[1]);
                    else
                        return y[3] * makeup;
                });
    for (int lane = 0; lane < L; ++lane)
        for (int i = 0; i < 4; ++i)
            lanes[lane].s[i] = get(s[lane / W][i], lane % W);
}

template <bool Steady, int U> void ladderSteadiness(const LadderLane* lanes, const FilterRun& run) noexcept
{
    const int n = run.samples;
    const bool lc = run.levelCompensation;
    switch (run.mode)
    {
    case LaneMode::lp12:
        return ladderRun<LaneMode::lp12, Steady, U>(lanes, n, lc);
    case LaneMode::hp12:
        return ladderRun<LaneMode::hp12, Steady, U>(lanes, n, lc);
    case LaneMode::hp24:
        return ladderRun<LaneMode::hp24, Steady, U>(lanes, n, lc);
    case LaneMode::bp:
    case LaneMode::notch:
        return ladderRun<LaneMode::bp, Steady, U>(lanes, n, lc);
    default:
        return ladderRun<LaneMode::lp24, Steady, U>(lanes, n, lc);
    }
}

void ladder(const LadderLane* lanes, int groups, const FilterRun& run) noexcept
{
    withGroups(groups,
               [&](auto g)
               {
                   if (run.steady)
                       ladderSteadiness<true, decltype(g)::value>(lanes, run);
                   else
                       ladderSteadiness<false, decltype(g)::value>(lanes, run);
               });
}
