// The oscillator's table reads, compiled once per path: the including file defines VF_LANES (1,
// 2 or 4 doubles to a register: one float, four or eight) and includes this inside its own
// namespace (readLanes1, readLanes2, readLanes4), with the matching instruction set enabled for
// the whole file. The one-lane build is the reference, one sample and one copy at a time; the
// wider builds do the same single-precision operations in the same order lane by lane, and give
// the same bits. They call no inline function of another header that could be emitted out of
// line (the step helpers of OscillatorReadLanes.h have internal linkage), so no copy built for a
// wider instruction set can be shared with other code; what they leave to single samples they
// hand to the reference build's functions.

#include "dsp/LaneVectors.h"

using Frames = TableReader::Frames;

/** Whether reads that morph by t (or, with t null, by tConst at every sample) sit on the first
    frame: a morph of 0 adds exactly 0, so they read that frame alone (Frames::readOne). */
inline bool firstFrameAlone(const float* t, float tConst) noexcept
{
    return t == nullptr && tConst == 0.0f;
}

/** What a copy's previous sample owes goes to the first sample of its run. */
inline void addPending(const CopyRun& run) noexcept
{
    if (run.pending != nullptr)
    {
        run.acc[0] += *run.pending * run.gain;
        *run.pending = 0.0f;
    }
}

template <int K> using StepKind = std::integral_constant<int, K>;

/** Calls run with step kinds kind0 and kind1 as compile-time constants: 0 none, 1 SYNC, 2 FM
    shift (a second step only after a first). */
template <typename Run> inline auto withKinds(int kind0, int kind1, Run run)
{
    auto second = [&](auto k0)
    {
        if (kind1 == 1)
            return run(k0, StepKind<1>{});
        if (kind1 == 2)
            return run(k0, StepKind<2>{});
        return run(k0, StepKind<0>{});
    };
    if (kind0 == 1)
        return second(StepKind<1>{});
    if (kind0 == 2)
        return second(StepKind<2>{});
    return run(StepKind<0>{}, StepKind<0>{});
}

/** The same with the kinds of the (up to two) steps. */
template <typename Run> inline auto withStepKinds(const PhaseStep* steps, int stepCount, Run run)
{
    auto kind = [&](int k) { return k < stepCount ? (steps[k].sync ? 1 : 2) : 0; };
    return withKinds(kind(0), kind(1), run);
}

constexpr int crossLanes = CrossLanes::lanes;

#if VF_LANES == 1

void addRun(const Frames& fr, const float* t, float tConst, uint32_t phase, uint32_t inc, float gain, int count,
            float* acc) noexcept
{
    if (firstFrameAlone(t, tConst))
        for (int s = 0; s < count; ++s)
        {
            acc[s] += fr.readOne(phase) * gain;
            phase += inc;
        }
    else
        for (int s = 0; s < count; ++s)
        {
            acc[s] += fr.read(t != nullptr ? t[s] : tConst, phase) * gain;
            phase += inc;
        }
}

void readRun(const Frames& fr, const float* t, float tConst, const uint32_t* phases, int count, float* values) noexcept
{
    if (firstFrameAlone(t, tConst))
        for (int s = 0; s < count; ++s)
            values[s] = fr.readOne(phases[s]);
    else
        for (int s = 0; s < count; ++s)
            values[s] = fr.read(t != nullptr ? t[s] : tConst, phases[s]);
}

void addCopies(const CopyRun* runs, int copies, const float* t, float tConst, int count) noexcept
{
    for (int c = 0; c < copies; ++c)
    {
        const CopyRun& run = runs[c];
        addPending(run);
        addRun(run.frames, t, tConst, *run.phase, run.inc, run.gain, count, run.acc);
        *run.phase += (uint32_t) count * run.inc;
    }
}

void readAt(const Frames* frames, int copies, const float* t, float tConst, const uint32_t* phases, int stride,
            int count, float* values) noexcept
{
    for (int c = 0; c < copies; ++c)
        readRun(frames[c], t, tConst, phases + c * stride, count, values + c * stride);
}

/** The reference steps of the warps on one copy's phase. */
inline uint32_t shiftedPhase(uint32_t phase, const PhaseStep* steps, int stepCount) noexcept
{
    double y = cyclesFromPhase(phase);
    for (int k = 0; k < stepCount; ++k)
        if (steps[k].sync)
        {
            const double py = steps[k].value * y;
            y = py - std::trunc(py);
        }
        else
        {
            y += steps[k].value;
            y -= std::floor(y);
        }
    return phaseFromCycles(y);
}

/** How one sample's shared steps move each copy's phase, chosen once for the sample: an FM shift
    alone by whole steps where it can (fmShiftSteps: the bits of the steps in double), SYNC then a
    whole shift in integers (SyncShift), otherwise the steps in double. */
class SharedMove
{
public:
    SharedMove(const PhaseStep* steps, int stepCount) noexcept : steps(steps), stepCount(stepCount)
    {
        byWhole = stepCount == 1 && !steps[0].sync && fmShiftSteps(steps[0].value, whole);
        bySync = !byWhole && syncShiftWhole(steps, stepCount, sync);
    }

    uint32_t operator()(uint32_t phase) const noexcept
    {
        return byWhole ? phase + whole : bySync ? sync.moved(phase) : shiftedPhase(phase, steps, stepCount);
    }

private:
    const PhaseStep* steps;
    int stepCount;
    bool byWhole = false, bySync = false;
    uint32_t whole = 0;
    SyncShift sync;
};

void readShifted(const Frames* frames, int copies, float t, const uint32_t* phases, const PhaseStep* steps,
                 int stepCount, float* values) noexcept
{
    const SharedMove move(steps, stepCount);
    for (int c = 0; c < copies; ++c)
        values[c] = frames[c].read(t, move(phases[c]));
}

void sumCross(const float* values, const float* gains, float scale, float weight, int copies, float* sums) noexcept
{
    float x[crossLanes];
    for (int c = 0; c < crossLanes; ++c)
        x[c] = c < copies ? values[c] * scale * gains[c] * weight : 0.0f;
    float b[4];
    for (int k = 0; k < 4; ++k)
        b[k] = (x[k] + x[k + 8]) + (x[k + 4] + x[k + 12]);
    sums[0] = b[0] + b[2];
    sums[1] = b[1] + b[3];
}

uint32_t crossSample(const CrossCopies& cc, float t, const PhaseStep* steps, int stepCount, bool restarts, float scale,
                     float weight, float* values, float* sums) noexcept
{
    const CrossLanes& l = *cc.lanes;
    const SharedMove move(steps, stepCount);
    uint32_t restarted = 0;
    for (int c = 0; c < l.copies; ++c)
    {
        const Frames fr{l.a[c], l.b[c], l.shift[c], l.mask[c], l.scale[c]};
        values[c] = fr.read(t, move(cc.phases[c])) + cc.pending[c];
        cc.pending[c] = 0.0f;
        const uint32_t next = cc.phases[c] + cc.incs[c];
        restarted |= (next < cc.phases[c] ? 1u : 0u) << c;
        cc.phases[c] = next;
    }
    if (!restarts)
        restarted = 0;
    if (restarted == 0)
        sumCross(values, cc.gains, scale, weight, l.copies, sums);
    return restarted;
}

template <int K0, int K1>
uint32_t crossKernelWith(const CrossCopies& cc, float t, double v0, double v1, float scale, float weight, float* values,
                         float* sums) noexcept
{
    PhaseStep steps[2] = {};
    int stepCount = 0;
    if constexpr (K0 != 0)
        steps[stepCount++] = {K0 == 1, v0};
    if constexpr (K1 != 0)
        steps[stepCount++] = {K1 == 1, v1};
    return crossSample(cc, t, steps, stepCount, true, scale, weight, values, sums);
}

CrossKernel crossKernel(int kind0, int kind1, bool, bool) noexcept
{
    return withKinds(kind0, kind1,
                     [](auto k0, auto k1) -> CrossKernel
                     { return &crossKernelWith<decltype(k0)::value, decltype(k1)::value>; });
}

#else

// The kernels' steps are always inlined into them, so that their values stay in registers.
#define VF_LANE_INLINE __attribute__((always_inline)) inline

// The registers: N floats or 32-bit words; V (from LaneVectors.h) holds half as many doubles, so
// each register of words turns into two of doubles.
constexpr int N = 2 * VF_LANES;
typedef float F __attribute__((vector_size(4 * N)));
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I __attribute__((vector_size(4 * N)));
typedef uint32_t U __attribute__((vector_size(4 * N)));
typedef uint64_t Wide __attribute__((vector_size(4 * N)));
typedef int32_t HalfI __attribute__((vector_size(2 * N)));
typedef uint32_t HalfU __attribute__((vector_size(2 * N)));

/** x in every lane: x - 0 is x itself for any x (and a negative zero stays one), so this is a
    broadcast alone. */
template <typename T, typename S> VF_LANE_INLINE T splat(S x) noexcept
{
    return x - T{};
}

template <typename T, typename E> VF_LANE_INLINE T load(const E* p) noexcept
{
    T v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <typename T, typename E> VF_LANE_INLINE void store(E* p, const T& v) noexcept
{
    __builtin_memcpy(p, &v, sizeof v);
}

/** first, first + 1, ... first + N - 1. */
VF_LANE_INLINE I laneNumbers(int first) noexcept
{
    I v;
    for (int lane = 0; lane < N; ++lane)
        v[lane] = first + lane;
    return v;
}

/** One bit per lane whose mask is set, lane k at bit k. */
VF_LANE_INLINE uint32_t bitsOf(I mask) noexcept
{
#if VF_LANES == 4 && defined(__AVX__)
    return (uint32_t) __builtin_ia32_movmskps256((F) mask);
#elif VF_LANES == 2 && defined(__SSE2__)
    return (uint32_t) __builtin_ia32_movmskps((F) mask);
#else
    uint32_t bits = 0;
    for (int lane = 0; lane < N; ++lane)
        bits |= (mask[lane] != 0 ? 1u : 0u) << lane;
    return bits;
#endif
}

/** The lanes of v as integers, taken out of the register 64 bits at a time: a store read back
    lane by lane would put the memory's forwarding on the oscillators' chain. */
VF_LANE_INLINE void lanesOut(U v, uint32_t* out) noexcept
{
    const Wide w = (Wide) v;
    for (int k = 0; k < N / 2; ++k)
    {
        const uint64_t pair = w[k];
        out[2 * k] = (uint32_t) pair;
        out[2 * k + 1] = (uint32_t) (pair >> 32);
    }
}

/** The two floats at p and the two at q in one register: one 64-bit load each, the second
    straight into the register's upper half. */
VF_LANE_INLINE F4 twoPairs(const float* p, const float* q) noexcept
{
#if defined(__SSE2__)
    return (F4) _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd((const double*) p)), (const __m64*) q);
#else
    return F4{p[0], p[1], q[0], q[1]};
#endif
}

/** Lane k's samples at f(k) + j[k] and the one after, loaded as pairs: two neighbours are one
    64-bit load, and two shuffles part the pairs into the samples at j and those at j + 1 (faster
    than the gather instructions, which fetch one float per lane). */
template <typename Frame> VF_LANE_INLINE void pairsAt(Frame f, const uint32_t* j, F& at, F& next) noexcept
{
#if VF_LANES == 2
    const F lo = twoPairs(f(0) + j[0], f(1) + j[1]), hi = twoPairs(f(2) + j[2], f(3) + j[3]);
    at = __builtin_shufflevector(lo, hi, 0, 2, 4, 6);
    next = __builtin_shufflevector(lo, hi, 1, 3, 5, 7);
#else
    // Within each half of the register, as the shuffle instruction takes them.
    auto halves = [](F4 low, F4 high) noexcept
    {
#if defined(__AVX__)
        return (F) _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
#else
        return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
#endif
    };
    const F lo = halves(twoPairs(f(0) + j[0], f(1) + j[1]), twoPairs(f(4) + j[4], f(5) + j[5]));
    const F hi = halves(twoPairs(f(2) + j[2], f(3) + j[3]), twoPairs(f(6) + j[6], f(7) + j[7]));
    at = __builtin_shufflevector(lo, hi, 0, 2, 8, 10, 4, 6, 12, 14);
    next = __builtin_shufflevector(lo, hi, 1, 3, 9, 11, 5, 7, 13, 15);
#endif
}

/** The two-frame read's arithmetic on pairs a0, a1 (frame A at j, j + 1) and b0, b1, fraction r:
    a = A[j] + (A[j+1] - A[j]) r, then the morph a + (b - a) t (unless OneFrame). */
template <bool OneFrame> VF_LANE_INLINE F morph(F a0, F a1, F b0, F b1, F r, F t) noexcept
{
    const F x = a0 + (a1 - a0) * r;
    if constexpr (OneFrame)
        return x;
    else
    {
        const F y = b0 + (b1 - b0) * r;
        return x + (y - x) * t;
    }
}

/** One copy's reader over its run of samples. */
struct RunReader
{
    const float* a;
    const float* b;
    uint32_t shift;
    U mask;
    F scale;

    explicit RunReader(const Frames& fr) noexcept :
        a(fr.a), b(fr.b), shift(fr.shift), mask(splat<U>(fr.mask)), scale(splat<F>(fr.fractionScale))
    {
    }

    /** The reads at N phases ph, whose table indices (phase >> shift) are j: cheaper from the
        scalar phases than out of the register. */
    template <bool OneFrame> VF_LANE_INLINE F read(U ph, const uint32_t* j, F t) const noexcept
    {
        const F r = __builtin_convertvector((I) (ph & mask), F) * scale;
        F a0, a1, b0{}, b1{};
        const float* pa = a;
        pairsAt([pa](int) { return pa; }, j, a0, a1);
        if constexpr (!OneFrame)
        {
            const float* pb = b;
            pairsAt([pb](int) { return pb; }, j, b0, b1);
        }
        return morph<OneFrame>(a0, a1, b0, b1, r, t);
    }
};

template <bool OneFrame>
VF_LANE_INLINE void addRun(const Frames& fr, const float* t, float tConst, uint32_t phase, uint32_t inc, float gain,
                           int count, float* acc) noexcept
{
    const RunReader reader(fr);
    const F g = splat<F>(gain);
    const F tc = splat<F>(tConst);
    U ph;
    for (int lane = 0; lane < N; ++lane)
        ph[lane] = phase + (uint32_t) lane * inc;
    const U step = splat<U>(inc * (uint32_t) N);
    int s = 0;
    uint32_t next = phase;
    for (; s + N <= count; s += N)
    {
        uint32_t j[N];
        for (uint32_t& index : j)
        {
            index = next >> reader.shift;
            next += inc;
        }
        const F v = reader.read<OneFrame>(ph, j, t != nullptr ? load<F>(t + s) : tc);
        store(acc + s, load<F>(acc + s) + v * g);
        ph += step;
    }
    if (s < count)
        readLanes1::addRun(fr, t != nullptr ? t + s : nullptr, tConst, phase + (uint32_t) s * inc, inc, gain, count - s,
                           acc + s);
}

void addCopies(const CopyRun* runs, int copies, const float* t, float tConst, int count) noexcept
{
    const bool one = firstFrameAlone(t, tConst);
    for (int c = 0; c < copies; ++c)
    {
        const CopyRun& run = runs[c];
        addPending(run);
        if (one)
            addRun<true>(run.frames, nullptr, 0.0f, *run.phase, run.inc, run.gain, count, run.acc);
        else
            addRun<false>(run.frames, t, tConst, *run.phase, run.inc, run.gain, count, run.acc);
        *run.phase += (uint32_t) count * run.inc;
    }
}

template <bool OneFrame>
VF_LANE_INLINE void readRun(const Frames& fr, const float* t, float tConst, const uint32_t* phases, int count,
                            float* values) noexcept
{
    const RunReader reader(fr);
    const F tc = splat<F>(tConst);
    int s = 0;
    for (; s + N <= count; s += N)
    {
        uint32_t j[N];
        for (int k = 0; k < N; ++k)
            j[k] = phases[s + k] >> reader.shift;
        store(values + s, reader.read<OneFrame>(load<U>(phases + s), j, t != nullptr ? load<F>(t + s) : tc));
    }
    if (s < count)
        readLanes1::readRun(fr, t != nullptr ? t + s : nullptr, tConst, phases + s, count - s, values + s);
}

void readAt(const Frames* frames, int copies, const float* t, float tConst, const uint32_t* phases, int stride,
            int count, float* values) noexcept
{
    const bool one = firstFrameAlone(t, tConst);
    for (int c = 0; c < copies; ++c)
        if (one)
            readRun<true>(frames[c], nullptr, 0.0f, phases + c * stride, count, values + c * stride);
        else
            readRun<false>(frames[c], t, tConst, phases + c * stride, count, values + c * stride);
}

// The phases moved by the warps' steps, in double as the reference takes them.

/** The lower (Part 0) or upper (Part 1) half of a register of words. */
template <int Part> VF_LANE_INLINE HalfU halfOf(U v) noexcept
{
#if VF_LANES == 2
    return __builtin_shufflevector(v, v, 2 * Part, 2 * Part + 1);
#else
    return __builtin_shufflevector(v, v, 4 * Part, 4 * Part + 1, 4 * Part + 2, 4 * Part + 3);
#endif
}

VF_LANE_INLINE U joined(HalfU lo, HalfU hi) noexcept
{
#if VF_LANES == 2
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
#else
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
#endif
}

/** Phases as cycles: the unsigned phase through the signed conversion, exactly. */
VF_LANE_INLINE V cyclesOf(HalfU phase) noexcept
{
    return (__builtin_convertvector((HalfI) (phase ^ 0x80000000u), V) + 2147483648.0) * (1.0 / 4294967296.0);
}

/** trunc(x) and floor(x), for |x| < 2^31 (AVX rounds in one instruction). */
VF_LANE_INLINE V truncated(V x) noexcept
{
#if VF_LANES == 4 && defined(__AVX__)
    return __builtin_ia32_roundpd256(x, 0x0B); // toward zero, no precision exception
#else
    return __builtin_convertvector(__builtin_convertvector(x, HalfI), V);
#endif
}

VF_LANE_INLINE V floored(V x) noexcept
{
#if VF_LANES == 4 && defined(__AVX__)
    return __builtin_ia32_roundpd256(x, 0x09); // toward minus infinity, no precision exception
#else
    const V t = truncated(x);
    return t - (V) ((Mask) (t > x) & (Mask) splat<V>(1.0));
#endif
}

/** Cycles in 0..1 (1 wraps to 0, as phaseFromCycles wraps it) as 32-bit phases. With AVX: the
    floor of the phase less 2^31, exact, converted and the top bit given back. Otherwise those
    from 2^31 up lose 2^31 first, which they hold exactly, and get it back as an integer. */
VF_LANE_INLINE HalfU phasesOf(V y) noexcept
{
    const V v = y * 4294967296.0;
#if VF_LANES == 4 && defined(__AVX__)
    return (HalfU) __builtin_convertvector(floored(v) - 2147483648.0, HalfI) ^ 0x80000000u;
#else
    const V high = (V) ((Mask) (v >= 2147483648.0) & (Mask) splat<V>(1.0));
    const HalfU low = (HalfU) __builtin_convertvector(v - high * 2147483648.0, HalfI);
    return low + ((HalfU) __builtin_convertvector(high, HalfI) << 31);
#endif
}

/** The steps of kind K (1 SYNC, 2 FM shift, 0 none) on H registers of cycles, step by step across
    the registers: each chain is long and dependent, so the processor overlaps them only when their
    steps interleave. */
template <int K, int H> VF_LANE_INLINE void stepAll(V* y, double value) noexcept
{
    if constexpr (K == 1)
    {
        V py[H];
        for (int h = 0; h < H; ++h)
            py[h] = value * y[h];
        for (int h = 0; h < H; ++h)
            y[h] = py[h] - truncated(py[h]);
    }
    else if constexpr (K == 2)
    {
        V moved[H];
        for (int h = 0; h < H; ++h)
            moved[h] = y[h] + value;
        for (int h = 0; h < H; ++h)
            y[h] = moved[h] - floored(moved[h]);
    }
}

/** SYNC at a whole speed (SyncShift) on the phases: each phase times the speed, 64 bits, shifted
    down by 29 bits, the low 32 kept. */
VF_LANE_INLINE U syncTimes(U phase, uint32_t speed) noexcept
{
#if VF_LANES == 4 && defined(__AVX2__)
    const Wide sp = (Wide) splat<U>(speed);
    const Wide even = (Wide) __builtin_ia32_pmuludq256((I) phase, (I) sp) >> 29;
    const Wide odd = (Wide) __builtin_ia32_pmuludq256((I) ((Wide) phase >> 32), (I) sp) >> 29;
    return __builtin_shufflevector((U) even, (U) (odd << 32), 0, 9, 2, 11, 4, 13, 6, 15);
#elif VF_LANES == 2 && defined(__SSE2__)
    const Wide sp = (Wide) splat<U>(speed);
    const Wide even = (Wide) __builtin_ia32_pmuludq128((I) phase, (I) sp) >> 29;
    const Wide odd = (Wide) __builtin_ia32_pmuludq128((I) ((Wide) phase >> 32), (I) sp) >> 29;
    return (U) ((even & 0xFFFFFFFFu) | (odd << 32));
#else
    U out;
    for (int lane = 0; lane < N; ++lane)
        out[lane] = (uint32_t) (((uint64_t) phase[lane] * speed) >> 29);
    return out;
#endif
}

/** G registers of phases moved by the steps: an FM shift alone as one whole number added to every
    phase where that holds (fmShiftSteps), SYNC then a whole shift in integers (SyncShift),
    otherwise the steps in double, two registers of doubles to one of phases, all side by side. */
template <int K0, int K1, int G>
VF_LANE_INLINE void movePhases(const U* phase, U* moved, [[maybe_unused]] double v0,
                               [[maybe_unused]] double v1) noexcept
{
    if constexpr (K0 == 0)
    {
        for (int g = 0; g < G; ++g)
            moved[g] = phase[g];
        return;
    }
    else
    {
        if constexpr (K0 == 2 && K1 == 0)
        {
            uint32_t steps;
            if (fmShiftSteps(v0, steps))
            {
                for (int g = 0; g < G; ++g)
                    moved[g] = phase[g] + steps;
                return;
            }
        }
        if constexpr (K0 == 1 && K1 == 2)
        {
            if (SyncShift ss; syncShiftWhole(v0, v1, ss))
            {
                for (int g = 0; g < G; ++g)
                    moved[g] = syncTimes(phase[g], ss.speed) + ss.steps;
                return;
            }
        }
        constexpr int H = 2 * G;
        V y[H];
        for (int g = 0; g < G; ++g)
        {
            y[2 * g] = cyclesOf(halfOf<0>(phase[g]));
            y[2 * g + 1] = cyclesOf(halfOf<1>(phase[g]));
        }
        stepAll<K0, H>(y, v0);
        stepAll<K1, H>(y, v1);
        for (int g = 0; g < G; ++g)
            moved[g] = joined(phasesOf(y[2 * g]), phasesOf(y[2 * g + 1]));
    }
}

/** The reads of lanes c to c + N - 1 of l at phases ph, each lane on its own frames or (OneLevel)
    all on the first lane's; OneFrame: the first frame alone, what the morph gives at t = 0. */
template <bool OneLevel, bool OneFrame> VF_LANE_INLINE F readLanes(const CrossLanes& l, int c, U ph, F t) noexcept
{
    uint32_t j[N];
    F r;
    if constexpr (OneLevel)
    {
        lanesOut(ph >> l.shift[0], j);
        r = __builtin_convertvector((I) (ph & l.mask[0]), F) * l.scale[0];
    }
    else
    {
        // AVX2 shifts each lane by its own count; SSE2 has no such shift: the lanes one by one.
        if constexpr (N == 8)
            lanesOut(ph >> load<U>(l.shift + c), j);
        else
        {
            lanesOut(ph, j);
            for (int k = 0; k < N; ++k)
                j[k] >>= l.shift[c + k];
        }
        r = __builtin_convertvector((I) (ph & load<U>(l.mask + c)), F) * load<F>(l.scale + c);
    }
    auto frames = [c](const float* const* f) noexcept
    { return [f, c](int k) noexcept { return OneLevel ? f[0] : f[c + k]; }; };
    F a0, a1, b0{}, b1{};
    pairsAt(frames(l.a), j, a0, a1);
    if constexpr (!OneFrame)
        pairsAt(frames(l.b), j, b0, b1);
    return morph<OneFrame>(a0, a1, b0, b1, r, t);
}

/** The tree of sumCross from the copies' outputs, N to a register (16 / N registers, those past
    the copies 0): b[k] = (x[k] + x[k + 8]) + (x[k + 4] + x[k + 12]), then the even copies' sum
    b[0] + b[2] and the odd ones' b[1] + b[3]. */
VF_LANE_INLINE void treeSums(const F* x, float* sums) noexcept
{
#if VF_LANES == 2
    const F4 b = (x[0] + x[2]) + (x[1] + x[3]);
#else
    const F a = x[0] + x[1];
    const F4 b = __builtin_shufflevector(a, a, 0, 1, 2, 3) + __builtin_shufflevector(a, a, 4, 5, 6, 7);
#endif
    sums[0] = b[0] + b[2];
    sums[1] = b[1] + b[3];
}

/** N copies' outputs from copy first on, those from copy count up 0. */
VF_LANE_INLINE F crossOutputs(const float* values, const float* gains, F scale, F weight, int first,
                              int copies) noexcept
{
    const F x = load<F>(values + first) * scale * load<F>(gains + first) * weight;
    return (F) ((I) x & (laneNumbers(first) < copies));
}

void sumCross(const float* values, const float* gains, float scale, float weight, int copies, float* sums) noexcept
{
    const F s = splat<F>(scale), w = splat<F>(weight);
    F x[crossLanes / N];
    for (int g = 0; g < crossLanes / N; ++g)
        x[g] = crossOutputs(values, gains, s, w, N * g, copies);
    treeSums(x, sums);
}

/** Whether a kernel's registers hold copies alone (copies fill them exactly) and its outputs are
    not scaled (products by 1 leave the bits): then it masks nothing. */
inline bool plainLanes(int copies, int lanes, float scale, float weight) noexcept
{
    return copies == lanes && scale == 1.0f && weight == 1.0f;
}

/** The kernel over G registers of lanes (copies 0 to N G - 1), each step for all registers before
    the next, so that their dependent chains overlap. Plain as plainLanes. */
template <int K0, int K1, bool OneLevel, bool OneFrame, int G, bool Plain>
VF_LANE_INLINE uint32_t crossGroups(const CrossCopies& cc, float t, double v0, double v1, float scale, float weight,
                                    float* values, float* sums) noexcept
{
    const CrossLanes& l = *cc.lanes;
    const F tv = splat<F>(t), s = splat<F>(scale), w = splat<F>(weight);
    // Locals: the stores below could otherwise alias the copies' pointers and make them reload.
    uint32_t* const phases = cc.phases;
    const uint32_t* const incs = cc.incs;
    float* const owed = cc.pending;
    const float* const gains = cc.gains;

    U phase[G], moved[G];
    for (int g = 0; g < G; ++g)
        phase[g] = load<U>(phases + N * g);
    movePhases<K0, K1, G>(phase, moved, v0, v1);
    F read[G];
    for (int g = 0; g < G; ++g)
        read[g] = readLanes<OneLevel, OneFrame>(l, N * g, moved[g], tv);

    F x[crossLanes / N] = {};
    uint32_t restarted = 0;
    for (int g = 0; g < G; ++g)
    {
        const int c = N * g;
        const F pending = load<F>(owed + c);
        const F value = read[g] + pending;
        store(values + c, value);
        const U next = phase[g] + load<U>(incs + c);
        const I passed = next < phase[g];
        if constexpr (Plain)
        {
            store(owed + c, F{});
            store(phases + c, next);
            restarted |= bitsOf(passed) << c;
            x[g] = value * load<F>(gains + c);
        }
        else
        {
            // Lanes past the copies keep their state.
            const I inside = laneNumbers(c) < l.copies;
            store(owed + c, (F) ((I) pending & ~inside));
            store(phases + c, (U) (((I) next & inside) | ((I) phase[g] & ~inside)));
            restarted |= bitsOf(inside & passed) << c;
            x[g] = (F) ((I) (value * s * load<F>(gains + c) * w) & inside);
        }
    }
    if (restarted == 0)
        treeSums(x, sums);
    return restarted;
}

/** crossGroups on G registers, plain where plainLanes holds. */
template <int K0, int K1, bool OneLevel, bool OneFrame, int G>
VF_LANE_INLINE uint32_t crossInGroups(const CrossCopies& cc, float t, double v0, double v1, float scale, float weight,
                                      float* values, float* sums) noexcept
{
    return plainLanes(cc.lanes->copies, N * G, scale, weight)
               ? crossGroups<K0, K1, OneLevel, OneFrame, G, true>(cc, t, v0, v1, scale, weight, values, sums)
               : crossGroups<K0, K1, OneLevel, OneFrame, G, false>(cc, t, v0, v1, scale, weight, values, sums);
}

template <int K0, int K1, bool OneLevel, bool OneFrame>
uint32_t crossKernelWith(const CrossCopies& cc, float t, double v0, double v1, float scale, float weight, float* values,
                         float* sums) noexcept
{
    const int count = cc.lanes->copies;
    if constexpr (N * 4 <= crossLanes)
        if (count > 2 * N)
            return crossInGroups<K0, K1, OneLevel, OneFrame, 4>(cc, t, v0, v1, scale, weight, values, sums);
    if (count > N)
        return crossInGroups<K0, K1, OneLevel, OneFrame, 2>(cc, t, v0, v1, scale, weight, values, sums);
    return crossInGroups<K0, K1, OneLevel, OneFrame, 1>(cc, t, v0, v1, scale, weight, values, sums);
}

/** The kernel of kinds K0 and K1 on these lanes, reading one frame where oneFrame. */
template <int K0, int K1> CrossKernel kernelFor(bool oneLevel, bool oneFrame) noexcept
{
    if (oneLevel)
        return oneFrame ? &crossKernelWith<K0, K1, true, true> : &crossKernelWith<K0, K1, true, false>;
    return oneFrame ? &crossKernelWith<K0, K1, false, true> : &crossKernelWith<K0, K1, false, false>;
}

CrossKernel crossKernel(int kind0, int kind1, bool oneLevel, bool oneFrame) noexcept
{
    return withKinds(kind0, kind1,
                     [oneLevel, oneFrame](auto k0, auto k1) -> CrossKernel
                     { return kernelFor<decltype(k0)::value, decltype(k1)::value>(oneLevel, oneFrame); });
}

/** Steps too far for the lanes take the reference; otherwise the kernel of the steps' kinds, and a
    restart nobody asked about is dropped and the sums taken. */
uint32_t crossSample(const CrossCopies& cc, float t, const PhaseStep* steps, int stepCount, bool restarts, float scale,
                     float weight, float* values, float* sums) noexcept
{
    if (!stepsFitLanes(steps, stepCount))
        return readLanes1::crossSample(cc, t, steps, stepCount, restarts, scale, weight, values, sums);
    const double v0 = stepCount > 0 ? steps[0].value : 0.0;
    const double v1 = stepCount > 1 ? steps[1].value : 0.0;
    const CrossKernel kernel =
        withStepKinds(steps, stepCount,
                      [&](auto k0, auto k1)
                      { return kernelFor<decltype(k0)::value, decltype(k1)::value>(cc.lanes->oneLevel, t == 0.0f); });
    uint32_t restarted = kernel(cc, t, v0, v1, scale, weight, values, sums);
    if (restarted != 0 && !restarts)
    {
        restarted = 0;
        sumCross(values, cc.gains, scale, weight, cc.lanes->copies, sums);
    }
    return restarted;
}

/** The copies of one sample, each on its own frames, as lanes: their phases moved by the steps
    (taken as the cross kernels take them), read with the morph. */
void readShifted(const Frames* frames, int copies, float t, const uint32_t* phases, const PhaseStep* steps,
                 int stepCount, float* values) noexcept
{
    if (copies > crossLanes || !stepsFitLanes(steps, stepCount))
        return readLanes1::readShifted(frames, copies, t, phases, steps, stepCount, values);
    CrossLanes l;
    uint32_t padded[crossLanes] = {};
    for (int c = 0; c < crossLanes; ++c)
    {
        const Frames& fr = frames[c < copies ? c : 0];
        l.a[c] = fr.a;
        l.b[c] = fr.b;
        l.shift[c] = fr.shift;
        l.mask[c] = fr.mask;
        l.scale[c] = fr.fractionScale;
        padded[c] = c < copies ? phases[c] : 0u;
    }
    const double v0 = stepCount > 0 ? steps[0].value : 0.0;
    const double v1 = stepCount > 1 ? steps[1].value : 0.0;
    for (int c = 0; c < copies; c += N)
    {
        const U phase = load<U>(padded + c);
        U moved;
        withStepKinds(steps, stepCount,
                      [&](auto k0, auto k1)
                      {
                          movePhases<decltype(k0)::value, decltype(k1)::value, 1>(&phase, &moved, v0, v1);
                          return 0;
                      });
        float read[N];
        store(read, readLanes<false, false>(l, c, moved, splat<F>(t)));
        for (int k = 0; k < N && c + k < copies; ++k)
            values[c + k] = read[k];
    }
}

#undef VF_LANE_INLINE

#endif
