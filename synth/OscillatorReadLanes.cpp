#include "synth/OscillatorReadLanes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <type_traits>

#if defined(__x86_64__) || defined(_M_X64)
#define VF_READ_LANES 1
#include <immintrin.h>
#endif

// The AVX2 reads are compiled for AVX2 alone (no fused multiply-adds) and only ever called where
// the processor runs it; MSVC takes the intrinsics without a target.
// The SSE2 kernels' steps are inlined into them as the AVX2 ones are.
#if defined(VF_READ_LANES) && (defined(__GNUC__) || defined(__clang__))
#define VF_AVX2 __attribute__((target("avx2")))
#define VF_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#define VF_SSE2_INLINE __attribute__((always_inline)) inline
#else
#define VF_AVX2
#define VF_AVX2_INLINE inline
#define VF_SSE2_INLINE inline
#endif

namespace vf::synth
{
namespace
{
using Frames = TableReader::Frames;

/** Whether reads that morph by t (or, with t null, by tConst at every sample) sit on the first
    frame: a morph of 0 adds exactly 0, so they read that frame alone (Frames::readOne). */
inline bool firstFrameAlone(const float* t, float tConst) noexcept
{
    return t == nullptr && tConst == 0.0f;
}

// The scalar reference: the reads of one sample at a time. The wider paths finish their runs'
// last samples with these.
void addOneScalar(const Frames& fr, uint32_t phase, uint32_t inc, float gain, int count, float* acc) noexcept
{
    for (int s = 0; s < count; ++s)
    {
        acc[s] += fr.readOne(phase) * gain;
        phase += inc;
    }
}

void addTwoScalar(const Frames& fr, const float* t, float tConst, uint32_t phase, uint32_t inc, float gain, int count,
                  float* acc) noexcept
{
    for (int s = 0; s < count; ++s)
    {
        acc[s] += fr.read(t != nullptr ? t[s] : tConst, phase) * gain;
        phase += inc;
    }
}

void readRunScalar(const Frames& fr, const float* t, float tConst, const uint32_t* phases, int count,
                   float* values) noexcept
{
    if (firstFrameAlone(t, tConst))
        for (int s = 0; s < count; ++s)
            values[s] = fr.readOne(phases[s]);
    else
        for (int s = 0; s < count; ++s)
            values[s] = fr.read(t != nullptr ? t[s] : tConst, phases[s]);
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

void addCopiesScalar(const CopyRun* runs, int copies, const float* t, float tConst, int count) noexcept
{
    const bool one = firstFrameAlone(t, tConst);
    for (int c = 0; c < copies; ++c)
    {
        const CopyRun& run = runs[c];
        addPending(run);
        if (one)
            addOneScalar(run.frames, *run.phase, run.inc, run.gain, count, run.acc);
        else
            addTwoScalar(run.frames, t, tConst, *run.phase, run.inc, run.gain, count, run.acc);
        *run.phase += (uint32_t) count * run.inc;
    }
}

void readAtScalar(const Frames* frames, int copies, const float* t, float tConst, const uint32_t* phases, int stride,
                  int count, float* values) noexcept
{
    for (int c = 0; c < copies; ++c)
        readRunScalar(frames[c], t, tConst, phases + c * stride, count, values + c * stride);
}

// The copies of one sample whose phases an FM warp moves: the reference steps of the warp.
constexpr int maxShiftedCopies = 16;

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

void readShiftedScalar(const Frames* frames, int copies, float t, const uint32_t* phases, const PhaseStep* steps,
                       int stepCount, float* values) noexcept
{
    const SharedMove move(steps, stepCount);
    for (int c = 0; c < copies; ++c)
        values[c] = frames[c].read(t, move(phases[c]));
}

constexpr int crossLanes = 16;

void sumCrossScalar(const float* values, const float* gains, float scale, float weight, int copies,
                    float* sums) noexcept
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

uint32_t crossSampleScalar(const CrossCopies& cc, float t, const PhaseStep* steps, int stepCount, bool restarts,
                           float scale, float weight, float* values, float* sums) noexcept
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
        sumCrossScalar(values, cc.gains, scale, weight, l.copies, sums);
    return restarted;
}

using NoStep = std::integral_constant<int, 0>;

/** Calls run with step kinds kind0 and kind1 as compile-time constants: 0 none, 1 SYNC, 2 FM
    shift. */
template <typename Run> inline auto withKinds(int kind0, int kind1, Run run) -> decltype(run(NoStep{}, NoStep{}))
{
    using none = NoStep;
    using sync = std::integral_constant<int, 1>;
    using shift = std::integral_constant<int, 2>;
    switch (kind0 * 3 + kind1)
    {
    case 3:
        return run(sync{}, none{});
    case 4:
        return run(sync{}, sync{});
    case 5:
        return run(sync{}, shift{});
    case 6:
        return run(shift{}, none{});
    case 7:
        return run(shift{}, sync{});
    case 8:
        return run(shift{}, shift{});
    default:
        return run(none{}, none{});
    }
}

/** The same with the kinds of the (up to two) steps. */
template <typename Run> inline uint32_t withStepKinds(const PhaseStep* steps, int stepCount, Run run)
{
    auto kind = [&](int k) { return k < stepCount ? (steps[k].sync ? 1 : 2) : 0; };
    return withKinds(kind(0), kind(1), run);
}

template <int K0, int K1>
uint32_t crossKernelScalarWith(const CrossCopies& cc, float t, double v0, double v1, float scale, float weight,
                               float* values, float* sums) noexcept
{
    PhaseStep steps[2] = {};
    int stepCount = 0;
    if constexpr (K0 != 0)
        steps[stepCount++] = {K0 == 1, v0};
    if constexpr (K1 != 0)
        steps[stepCount++] = {K1 == 1, v1};
    return crossSampleScalar(cc, t, steps, stepCount, true, scale, weight, values, sums);
}

CrossKernel crossKernelScalar(int kind0, int kind1, bool, bool) noexcept
{
    return withKinds(kind0, kind1,
                     [](auto k0, auto k1) -> CrossKernel
                     { return &crossKernelScalarWith<decltype(k0)::value, decltype(k1)::value>; });
}

constexpr CopyReads scalarReads{&addCopiesScalar,   &readAtScalar,   &readShiftedScalar,
                                &crossSampleScalar, &sumCrossScalar, &crossKernelScalar};

#ifdef VF_READ_LANES
// SSE2: four samples a lane step. Without a gather, each sample's pair of neighbours j, j + 1 is
// one 64-bit load; two loads fill a register with two pairs, and two shuffles part the four pairs
// into the samples at j and those at j + 1.
struct Sse2Reader
{
    const float* a;
    const float* b;
    uint32_t shift;
    __m128i mask;
    __m128 scale;

    explicit Sse2Reader(const Frames& fr) noexcept :
        a(fr.a), b(fr.b), shift(fr.shift), mask(_mm_set1_epi32((int) fr.mask)), scale(_mm_set1_ps(fr.fractionScale))
    {
    }

    static void pairs(const float* p, const uint32_t* j, __m128& at, __m128& next) noexcept
    {
        const __m128 lo =
            _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), (const __m64*) (p + j[0])), (const __m64*) (p + j[1]));
        const __m128 hi =
            _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), (const __m64*) (p + j[2])), (const __m64*) (p + j[3]));
        at = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
        next = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
    }

    /** The read of frame a at four phases ph, whose table indices (phase >> shift) are j, and
        (when two) the morph toward frame b by t. The indices come from the scalar phases: cheaper
        than taking them out of the vector. */
    template <bool two> __m128 read(__m128i ph, const uint32_t* j, __m128 t) const noexcept
    {
        const __m128 r = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(ph, mask)), scale);
        __m128 a0, a1;
        pairs(a, j, a0, a1);
        const __m128 x = _mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(a1, a0), r));
        if constexpr (!two)
            return x;
        else
        {
            __m128 b0, b1;
            pairs(b, j, b0, b1);
            const __m128 y = _mm_add_ps(b0, _mm_mul_ps(_mm_sub_ps(b1, b0), r));
            return _mm_add_ps(x, _mm_mul_ps(_mm_sub_ps(y, x), t));
        }
    }
};

inline __m128i sse2FirstPhases(uint32_t phase, uint32_t inc) noexcept
{
    return _mm_setr_epi32((int) phase, (int) (phase + inc), (int) (phase + 2 * inc), (int) (phase + 3 * inc));
}

template <bool two>
inline void addSse2(const Frames& fr, const float* t, float tConst, uint32_t phase, uint32_t inc, float gain, int count,
                    float* acc) noexcept
{
    const Sse2Reader reader(fr);
    const __m128 g = _mm_set1_ps(gain);
    const __m128 tc = _mm_set1_ps(tConst);
    __m128i ph = sse2FirstPhases(phase, inc);
    const __m128i step = _mm_set1_epi32((int) (inc * 4u));
    int s = 0;
    uint32_t next = phase;
    for (; s + 4 <= count; s += 4)
    {
        uint32_t j[4];
        for (uint32_t& index : j)
        {
            index = next >> reader.shift;
            next += inc;
        }
        const __m128 v = reader.read<two>(ph, j, t != nullptr ? _mm_loadu_ps(t + s) : tc);
        _mm_storeu_ps(acc + s, _mm_add_ps(_mm_loadu_ps(acc + s), _mm_mul_ps(v, g)));
        ph = _mm_add_epi32(ph, step);
    }
    phase += (uint32_t) s * inc;
    if constexpr (two)
        addTwoScalar(fr, t != nullptr ? t + s : nullptr, tConst, phase, inc, gain, count - s, acc + s);
    else
        addOneScalar(fr, phase, inc, gain, count - s, acc + s);
}

void addCopiesSse2(const CopyRun* runs, int copies, const float* t, float tConst, int count) noexcept
{
    const bool one = firstFrameAlone(t, tConst);
    for (int c = 0; c < copies; ++c)
    {
        const CopyRun& run = runs[c];
        addPending(run);
        if (one)
            addSse2<false>(run.frames, nullptr, 0.0f, *run.phase, run.inc, run.gain, count, run.acc);
        else
            addSse2<true>(run.frames, t, tConst, *run.phase, run.inc, run.gain, count, run.acc);
        *run.phase += (uint32_t) count * run.inc;
    }
}

template <bool two>
inline void readRunSse2(const Frames& fr, const float* t, float tConst, const uint32_t* phases, int count,
                        float* values) noexcept
{
    const Sse2Reader reader(fr);
    const __m128 tc = _mm_set1_ps(tConst);
    int s = 0;
    for (; s + 4 <= count; s += 4)
    {
        uint32_t j[4];
        for (int k = 0; k < 4; ++k)
            j[k] = phases[s + k] >> reader.shift;
        _mm_storeu_ps(values + s, reader.read<two>(_mm_loadu_si128((const __m128i*) (phases + s)), j,
                                                   t != nullptr ? _mm_loadu_ps(t + s) : tc));
    }
    readRunScalar(fr, t != nullptr ? t + s : nullptr, tConst, phases + s, count - s, values + s);
}

void readAtSse2(const Frames* frames, int copies, const float* t, float tConst, const uint32_t* phases, int stride,
                int count, float* values) noexcept
{
    const bool one = firstFrameAlone(t, tConst);
    for (int c = 0; c < copies; ++c)
        if (one)
            readRunSse2<false>(frames[c], nullptr, 0.0f, phases + c * stride, count, values + c * stride);
        else
            readRunSse2<true>(frames[c], t, tConst, phases + c * stride, count, values + c * stride);
}

/** Phases as cycles, two lanes: the unsigned phase through the signed conversion, exactly. */
inline __m128d cyclesSse2(const uint32_t* phase) noexcept
{
    const __m128i p = _mm_xor_si128(_mm_loadl_epi64((const __m128i*) phase), _mm_set1_epi32(INT32_MIN));
    return _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(p), _mm_set1_pd(2147483648.0)), _mm_set1_pd(1.0 / 4294967296.0));
}

/** p y - trunc(p y) for |p y| < 2^31. */
inline __m128d syncSse2(__m128d y, double p) noexcept
{
    const __m128d py = _mm_mul_pd(_mm_set1_pd(p), y);
    return _mm_sub_pd(py, _mm_cvtepi32_pd(_mm_cvttpd_epi32(py)));
}

/** y - floor(y) for |y| < 2^31, floor taken from the truncation. */
inline __m128d wrapSse2(__m128d y) noexcept
{
    const __m128d truncated = _mm_cvtepi32_pd(_mm_cvttpd_epi32(y));
    const __m128d floor = _mm_sub_pd(truncated, _mm_and_pd(_mm_cmpgt_pd(truncated, y), _mm_set1_pd(1.0)));
    return _mm_sub_pd(y, floor);
}

/** Cycles in 0..1 as 32-bit phases (the low two lanes): those from 2^31 up lose 2^31 first, which
    they hold exactly, and get it back as an integer. */
inline __m128i phasesFromCyclesSse2(__m128d y) noexcept
{
    const __m128d v = _mm_mul_pd(y, _mm_set1_pd(4294967296.0));
    const __m128d half = _mm_set1_pd(2147483648.0);
    const __m128d high = _mm_and_pd(_mm_cmpge_pd(v, half), _mm_set1_pd(1.0));
    const __m128i low = _mm_cvttpd_epi32(_mm_sub_pd(v, _mm_mul_pd(high, half)));
    return _mm_add_epi32(low, _mm_slli_epi32(_mm_cvttpd_epi32(high), 31));
}

/** Four copies' reads at their phases, each lane on its own frames. */
inline __m128 readFourCopies(const Frames* fr, float t, const uint32_t* ph) noexcept
{
    uint32_t j[4];
    for (int k = 0; k < 4; ++k)
        j[k] = ph[k] >> fr[k].shift;
    // Lanes set from registers: stores read back as one vector would wait for each other.
    const __m128i below = _mm_setr_epi32((int) (ph[0] & fr[0].mask), (int) (ph[1] & fr[1].mask),
                                         (int) (ph[2] & fr[2].mask), (int) (ph[3] & fr[3].mask));
    const __m128 scale =
        _mm_setr_ps(fr[0].fractionScale, fr[1].fractionScale, fr[2].fractionScale, fr[3].fractionScale);
    const __m128 r = _mm_mul_ps(_mm_cvtepi32_ps(below), scale);
    auto pairs = [&](bool second, __m128& at, __m128& next)
    {
        auto from = [&](int k) { return (const __m64*) ((second ? fr[k].b : fr[k].a) + j[k]); };
        const __m128 lo = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), from(0)), from(1));
        const __m128 hi = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), from(2)), from(3));
        at = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
        next = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
    };
    __m128 a0, a1, b0, b1;
    pairs(false, a0, a1);
    pairs(true, b0, b1);
    const __m128 x = _mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(a1, a0), r));
    const __m128 y = _mm_add_ps(b0, _mm_mul_ps(_mm_sub_ps(b1, b0), r));
    return _mm_add_ps(x, _mm_mul_ps(_mm_sub_ps(y, x), _mm_set1_ps(t)));
}

/** The reads of the copies at their moved phases, four at a time, the rest one by one. */
inline void readFoursAt(const Frames* frames, int copies, float t, const uint32_t* warped, float* values) noexcept
{
    int c = 0;
    for (; c + 4 <= copies; c += 4)
        _mm_storeu_ps(values + c, readFourCopies(frames + c, t, warped + c));
    for (; c < copies; ++c)
        values[c] = frames[c].read(t, warped[c]);
}

/** The reads of copies whose phases SYNC then a whole FM shift moves (SyncShift). */
inline void readSyncShifted(const Frames* frames, int copies, float t, const uint32_t* phases, const SyncShift& ss,
                            float* values) noexcept
{
    uint32_t moved[maxShiftedCopies];
    for (int c = 0; c < copies; ++c)
        moved[c] = ss.moved(phases[c]);
    readFoursAt(frames, copies, t, moved, values);
}

void readShiftedSse2(const Frames* frames, int copies, float t, const uint32_t* phases, const PhaseStep* steps,
                     int stepCount, float* values) noexcept
{
    // Unmoved phases come back from the cycles as they were: read at them directly.
    if (stepCount == 0)
        return readFoursAt(frames, copies, t, phases, values);
    if (copies > maxShiftedCopies || !stepsFitLanes(steps, stepCount))
        return readShiftedScalar(frames, copies, t, phases, steps, stepCount, values);
    if (SyncShift ss; syncShiftWhole(steps, stepCount, ss))
        return readSyncShifted(frames, copies, t, phases, ss, values);
    uint32_t padded[maxShiftedCopies + 1];
    std::copy_n(phases, copies, padded);
    padded[copies] = 0;
    uint32_t warped[maxShiftedCopies + 1];
    for (int c = 0; c < copies; c += 2)
    {
        __m128d y = cyclesSse2(padded + c);
        for (int k = 0; k < stepCount; ++k)
            y = steps[k].sync ? syncSse2(y, steps[k].value) : wrapSse2(_mm_add_pd(y, _mm_set1_pd(steps[k].value)));
        _mm_storel_epi64((__m128i*) (warped + c), phasesFromCyclesSse2(y));
    }
    readFoursAt(frames, copies, t, warped, values);
}

/** Four copies' outputs from copy first on, those from copy count up 0. */
inline __m128 crossOutputsSse2(const float* values, const float* gains, __m128 scale, __m128 weight, int first,
                               int copies) noexcept
{
    const __m128 x =
        _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(values + first), scale), _mm_loadu_ps(gains + first)), weight);
    const __m128i lane = _mm_add_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(first));
    return _mm_and_ps(x, _mm_castsi128_ps(_mm_cmplt_epi32(lane, _mm_set1_epi32(copies))));
}

/** The tree's last steps from b[0..3]: the even and the odd copies' sums. */
inline void crossSidesSse2(__m128 b, float* sums) noexcept
{
    const __m128 sides = _mm_add_ps(b, _mm_movehl_ps(b, b));
    sums[0] = _mm_cvtss_f32(sides);
    sums[1] = _mm_cvtss_f32(_mm_shuffle_ps(sides, sides, _MM_SHUFFLE(1, 1, 1, 1)));
}

void sumCrossSse2(const float* values, const float* gains, float scale, float weight, int copies, float* sums) noexcept
{
    const __m128 s = _mm_set1_ps(scale);
    const __m128 w = _mm_set1_ps(weight);
    const __m128 x0 = crossOutputsSse2(values, gains, s, w, 0, copies);
    const __m128 x1 = crossOutputsSse2(values, gains, s, w, 4, copies);
    const __m128 x2 = crossOutputsSse2(values, gains, s, w, 8, copies);
    const __m128 x3 = crossOutputsSse2(values, gains, s, w, 12, copies);
    crossSidesSse2(_mm_add_ps(_mm_add_ps(x0, x2), _mm_add_ps(x1, x3)), sums);
}

/** The steps of kind K (1 SYNC, 2 FM shift, 0 none) on H pairs of lanes of cycles, step by step
    across the pairs: each pair's chain is long and dependent, so the processor overlaps them only
    when their steps interleave. */
template <int K, int H> inline void stepsSse2(__m128d* y, double value) noexcept
{
    if constexpr (K == 1)
    {
        const __m128d p = _mm_set1_pd(value);
        __m128d py[H];
        for (int h = 0; h < H; ++h)
            py[h] = _mm_mul_pd(p, y[h]);
        for (int h = 0; h < H; ++h)
            y[h] = _mm_sub_pd(py[h], _mm_cvtepi32_pd(_mm_cvttpd_epi32(py[h])));
    }
    else if constexpr (K == 2)
    {
        const __m128d v = _mm_set1_pd(value);
        for (int h = 0; h < H; ++h)
            y[h] = wrapSse2(_mm_add_pd(y[h], v));
    }
}

/** G groups of four phases moved by the steps, two lanes to a register, all registers side by side. */
template <int K0, int K1, int G> inline void movedSse2(const __m128i* phase, __m128i* moved, double v0,
                                                      double v1) noexcept
{
    constexpr int H = 2 * G;
    __m128d y[H];
    for (int h = 0; h < H; ++h)
    {
        const __m128i p = _mm_xor_si128(phase[h / 2], _mm_set1_epi32(INT32_MIN));
        y[h] = _mm_cvtepi32_pd((h & 1) == 0 ? p : _mm_unpackhi_epi64(p, p));
    }
    for (int h = 0; h < H; ++h)
        y[h] = _mm_mul_pd(_mm_add_pd(y[h], _mm_set1_pd(2147483648.0)), _mm_set1_pd(1.0 / 4294967296.0));
    stepsSse2<K0, H>(y, v0);
    stepsSse2<K1, H>(y, v1);
    for (int g = 0; g < G; ++g)
        moved[g] = _mm_unpacklo_epi64(phasesFromCyclesSse2(y[2 * g]), phasesFromCyclesSse2(y[2 * g + 1]));
}

/** The phases moved by the steps: an FM shift alone as one whole number added to every phase
    where that holds (fmShiftSteps), SYNC then a whole shift in integers (SyncShift), otherwise the
    steps in double. */
template <int K0, int K1, int G>
VF_SSE2_INLINE void movedFastSse2(const __m128i* phase, __m128i* moved, double v0, double v1) noexcept
{
    if constexpr (K0 == 2 && K1 == 0)
    {
        uint32_t steps;
        if (fmShiftSteps(v0, steps))
        {
            for (int g = 0; g < G; ++g)
                moved[g] = _mm_add_epi32(phase[g], _mm_set1_epi32((int) steps));
            return;
        }
    }
    if constexpr (K0 == 1 && K1 == 2)
    {
        if (SyncShift ss; syncShiftWhole(v0, v1, ss))
        {
            // The products of the even lanes and of the odd ones (moved down), 64 bits each, taken
            // down by 29 bits: each lane's result in the low half of its pair.
            const __m128i speed = _mm_set1_epi32((int) ss.speed);
            const __m128i low = _mm_set_epi32(0, -1, 0, -1);
            for (int g = 0; g < G; ++g)
            {
                const __m128i even = _mm_srli_epi64(_mm_mul_epu32(phase[g], speed), 29);
                const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(phase[g], 32), speed), 29);
                const __m128i synced = _mm_or_si128(_mm_and_si128(even, low), _mm_slli_epi64(odd, 32));
                moved[g] = _mm_add_epi32(synced, _mm_set1_epi32((int) ss.steps));
            }
            return;
        }
    }
    movedSse2<K0, K1, G>(phase, moved, v0, v1);
}

/** The four lanes of j as integers, taken out of the register 64 bits at a time: a store read back
    lane by lane would put the memory's forwarding on the oscillators' chain. */
inline void indicesSse2(__m128i jv, uint32_t* j) noexcept
{
    const auto j01 = (uint64_t) _mm_cvtsi128_si64(jv);
    const auto j23 = (uint64_t) _mm_cvtsi128_si64(_mm_unpackhi_epi64(jv, jv));
    j[0] = (uint32_t) j01;
    j[1] = (uint32_t) (j01 >> 32);
    j[2] = (uint32_t) j23;
    j[3] = (uint32_t) (j23 >> 32);
}

/** Four lanes' samples at j and j + 1, lane k from frame f(k). */
template <typename Frame> inline void pairsSse2(Frame f, const uint32_t* j, __m128& at, __m128& next) noexcept
{
    const __m128 lo =
        _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), (const __m64*) (f(0) + j[0])), (const __m64*) (f(1) + j[1]));
    const __m128 hi =
        _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), (const __m64*) (f(2) + j[2])), (const __m64*) (f(3) + j[3]));
    at = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
    next = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
}

/** The reads of lanes c..c + 3 at phases ph, each lane on its own frames or (OneLevel) all on the
    first lane's (OneFrame: the first frame alone, what the morph gives at t = 0). */
template <bool OneLevel, bool OneFrame>
inline __m128 readLanesSse2(const CrossLanes& l, int c, __m128i ph, __m128 t) noexcept
{
    uint32_t j[4];
    __m128 r;
    if constexpr (OneLevel)
    {
        indicesSse2(_mm_srl_epi32(ph, _mm_cvtsi32_si128((int) l.shift[0])), j);
        r = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(ph, _mm_set1_epi32((int) l.mask[0]))), _mm_set1_ps(l.scale[0]));
    }
    else
    {
        uint32_t p[4];
        indicesSse2(ph, p);
        for (int k = 0; k < 4; ++k)
            j[k] = p[k] >> l.shift[c + k];
        r = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(ph, _mm_loadu_si128((const __m128i*) (l.mask + c)))),
                       _mm_loadu_ps(l.scale + c));
    }
    auto frames = [&](const float* const* f) { return [f, c](int k) noexcept { return OneLevel ? f[0] : f[c + k]; }; };
    __m128 a0, a1;
    pairsSse2(frames(l.a), j, a0, a1);
    const __m128 x = _mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(a1, a0), r));
    if constexpr (OneFrame)
        return x;
    else
    {
        __m128 b0, b1;
        pairsSse2(frames(l.b), j, b0, b1);
        const __m128 y = _mm_add_ps(b0, _mm_mul_ps(_mm_sub_ps(b1, b0), r));
        return _mm_add_ps(x, _mm_mul_ps(_mm_sub_ps(y, x), t));
    }
}

/** Whether a kernel's groups of lanes hold copies alone (copies fill them exactly) and its outputs
    are not scaled (products by 1 leave the bits): then it masks nothing. */
inline bool plainLanes(int copies, int lanes, float scale, float weight) noexcept
{
    return copies == lanes && scale == 1.0f && weight == 1.0f;
}

/** The kernel over G groups of four lanes (copies 0 to 4 G - 1), each step for all groups before
    the next, so that their dependent chains overlap. Adds the groups' outputs into x; Plain as
    plainLanes. */
template <int K0, int K1, bool OneLevel, bool OneFrame, int G, bool Plain>
inline uint32_t crossGroupsSse2(const CrossCopies& cc, __m128 tv, double v0, double v1, __m128 s, __m128 w,
                                float* values, __m128* x) noexcept
{
    const CrossLanes& l = *cc.lanes;
    const __m128i flip = _mm_set1_epi32(INT32_MIN);
    const __m128i copies = _mm_set1_epi32(l.copies);
    // Locals: the stores below could otherwise alias the copies' pointers and make them reload.
    uint32_t* const phases = cc.phases;
    const uint32_t* const incs = cc.incs;
    float* const owed = cc.pending;
    const float* const gains = cc.gains;

    __m128i phase[G], moved[G];
    for (int g = 0; g < G; ++g)
        phase[g] = _mm_loadu_si128((const __m128i*) (phases + 4 * g));
    if constexpr (K0 != 0)
        movedFastSse2<K0, K1, G>(phase, moved, v0, v1);
    else
        for (int g = 0; g < G; ++g)
            moved[g] = phase[g];
    __m128 read[G];
    for (int g = 0; g < G; ++g)
        read[g] = readLanesSse2<OneLevel, OneFrame>(l, 4 * g, moved[g], tv);
    uint32_t restarted = 0;
    for (int g = 0; g < G; ++g)
    {
        const int c = 4 * g;
        const __m128 pending = _mm_loadu_ps(owed + c);
        const __m128 value = _mm_add_ps(read[g], pending);
        _mm_storeu_ps(values + c, value);
        const __m128i next = _mm_add_epi32(phase[g], _mm_loadu_si128((const __m128i*) (incs + c)));
        // Unsigned next < phase, through the signed comparison.
        const __m128i passed = _mm_cmplt_epi32(_mm_xor_si128(next, flip), _mm_xor_si128(phase[g], flip));
        if constexpr (Plain)
        {
            _mm_storeu_ps(owed + c, _mm_setzero_ps());
            _mm_storeu_si128((__m128i*) (phases + c), next);
            restarted |= (uint32_t) _mm_movemask_ps(_mm_castsi128_ps(passed)) << c;
            x[c / 4] = _mm_mul_ps(value, _mm_loadu_ps(gains + c));
        }
        else
        {
            // Lanes past the copies keep their state.
            const __m128i inside =
                _mm_cmplt_epi32(_mm_add_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(c)), copies);
            const __m128 insideF = _mm_castsi128_ps(inside);
            _mm_storeu_ps(owed + c, _mm_andnot_ps(insideF, pending));
            _mm_storeu_si128((__m128i*) (phases + c),
                             _mm_or_si128(_mm_and_si128(inside, next), _mm_andnot_si128(inside, phase[g])));
            restarted |= (uint32_t) _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(inside, passed))) << c;
            x[c / 4] = _mm_and_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(value, s), _mm_loadu_ps(gains + c)), w), insideF);
        }
    }
    return restarted;
}

template <int K0, int K1, bool OneLevel, bool OneFrame>
uint32_t crossSampleSse2With(const CrossCopies& cc, float t, double v0, double v1, float scale, float weight,
                             float* values, float* sums) noexcept
{
    const __m128 tv = _mm_set1_ps(t);
    const __m128 s = _mm_set1_ps(scale);
    const __m128 w = _mm_set1_ps(weight);
    __m128 x[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    const int count = cc.lanes->copies;
    auto groups = [&](auto g) noexcept
    {
        constexpr int G = decltype(g)::value;
        return plainLanes(count, 4 * G, scale, weight)
                   ? crossGroupsSse2<K0, K1, OneLevel, OneFrame, G, true>(cc, tv, v0, v1, s, w, values, x)
                   : crossGroupsSse2<K0, K1, OneLevel, OneFrame, G, false>(cc, tv, v0, v1, s, w, values, x);
    };
    const uint32_t restarted = count > 8   ? groups(std::integral_constant<int, 4>{})
                               : count > 4 ? groups(std::integral_constant<int, 2>{})
                                           : groups(std::integral_constant<int, 1>{});
    if (restarted == 0)
        crossSidesSse2(_mm_add_ps(_mm_add_ps(x[0], x[2]), _mm_add_ps(x[1], x[3])), sums);
    return restarted;
}

/** What the wide paths share around their kernels: steps too far for the lanes take the scalar
    path; the kernel runs with the step kinds as constants; a restart nobody asked about is dropped
    and the sums taken. */
template <typename Kernel, typename Sum>
inline uint32_t crossSampleWide(const CrossCopies& cc, float t, const PhaseStep* steps, int stepCount, bool restarts,
                                float scale, float weight, float* values, float* sums, Kernel kernel, Sum sum) noexcept
{
    if (!stepsFitLanes(steps, stepCount))
        return crossSampleScalar(cc, t, steps, stepCount, restarts, scale, weight, values, sums);
    const double v0 = stepCount > 0 ? steps[0].value : 0.0;
    const double v1 = stepCount > 1 ? steps[1].value : 0.0;
    uint32_t restarted = withStepKinds(steps, stepCount, [&](auto k0, auto k1) { return kernel(k0, k1, v0, v1); });
    if (restarted != 0 && !restarts)
    {
        restarted = 0;
        sum(values, cc.gains, scale, weight, cc.lanes->copies, sums);
    }
    return restarted;
}

/** The kernel of kinds S0 and S1 on these lanes, reading one frame where oneFrame. */
template <int S0, int S1> CrossKernel sse2KernelFor(bool oneLevel, bool oneFrame) noexcept
{
    if (oneLevel)
        return oneFrame ? &crossSampleSse2With<S0, S1, true, true> : &crossSampleSse2With<S0, S1, true, false>;
    return oneFrame ? &crossSampleSse2With<S0, S1, false, true> : &crossSampleSse2With<S0, S1, false, false>;
}

uint32_t crossSampleSse2(const CrossCopies& cc, float t, const PhaseStep* steps, int stepCount, bool restarts,
                         float scale, float weight, float* values, float* sums) noexcept
{
    return crossSampleWide(
        cc, t, steps, stepCount, restarts, scale, weight, values, sums,
        [&](auto k0, auto k1, double v0, double v1)
        {
            constexpr int s0 = decltype(k0)::value, s1 = decltype(k1)::value;
            return sse2KernelFor<s0, s1>(cc.lanes->oneLevel, t == 0.0f)(cc, t, v0, v1, scale, weight, values, sums);
        },
        &sumCrossSse2);
}

CrossKernel crossKernelSse2(int kind0, int kind1, bool oneLevel, bool oneFrame) noexcept
{
    return withKinds(kind0, kind1,
                     [oneLevel, oneFrame](auto k0, auto k1) -> CrossKernel
                     { return sse2KernelFor<decltype(k0)::value, decltype(k1)::value>(oneLevel, oneFrame); });
}

constexpr CopyReads sse2Reads{&addCopiesSse2,   &readAtSse2,   &readShiftedSse2,
                              &crossSampleSse2, &sumCrossSse2, &crossKernelSse2};

// AVX2: eight samples a lane step, the neighbours loaded in pairs as on SSE2 (faster than the
// gather instructions, which fetch one float per lane).
struct Avx2Reader
{
    const float* a;
    const float* b;
    uint32_t shift;
    __m256i mask;
    __m256 scale;

    VF_AVX2_INLINE explicit Avx2Reader(const Frames& fr) noexcept :
        a(fr.a),
        b(fr.b),
        shift(fr.shift),
        mask(_mm256_set1_epi32((int) fr.mask)),
        scale(_mm256_set1_ps(fr.fractionScale))
    {
    }

    static VF_AVX2_INLINE __m128 twoPairs(const float* p, uint32_t j0, uint32_t j1) noexcept
    {
        return _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd((const double*) (p + j0))), (const __m64*) (p + j1));
    }

    static VF_AVX2_INLINE void pairs(const float* p, const uint32_t* j, __m256& at, __m256& next) noexcept
    {
        const __m256 lo =
            _mm256_insertf128_ps(_mm256_castps128_ps256(twoPairs(p, j[0], j[1])), twoPairs(p, j[4], j[5]), 1);
        const __m256 hi =
            _mm256_insertf128_ps(_mm256_castps128_ps256(twoPairs(p, j[2], j[3])), twoPairs(p, j[6], j[7]), 1);
        at = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
        next = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
    }

    /** The reads at eight phases ph, whose table indices (phase >> shift) are j. */
    template <bool two> VF_AVX2_INLINE __m256 read(__m256i ph, const uint32_t* j, __m256 t) const noexcept
    {
        const __m256 r = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(ph, mask)), scale);
        __m256 a0, a1;
        pairs(a, j, a0, a1);
        const __m256 x = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_sub_ps(a1, a0), r));
        if constexpr (!two)
            return x;
        else
        {
            __m256 b0, b1;
            pairs(b, j, b0, b1);
            const __m256 y = _mm256_add_ps(b0, _mm256_mul_ps(_mm256_sub_ps(b1, b0), r));
            return _mm256_add_ps(x, _mm256_mul_ps(_mm256_sub_ps(y, x), t));
        }
    }
};

VF_AVX2_INLINE __m256i avx2FirstPhases(uint32_t phase, uint32_t inc) noexcept
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_add_epi32(_mm256_set1_epi32((int) phase), _mm256_mullo_epi32(lane, _mm256_set1_epi32((int) inc)));
}

template <bool two>
VF_AVX2_INLINE void addAvx2(const Frames& fr, const float* t, float tConst, uint32_t phase, uint32_t inc, float gain,
                            int count, float* acc) noexcept
{
    const Avx2Reader reader(fr);
    const __m256 g = _mm256_set1_ps(gain);
    const __m256 tc = _mm256_set1_ps(tConst);
    __m256i ph = avx2FirstPhases(phase, inc);
    const __m256i step = _mm256_set1_epi32((int) (inc * 8u));
    int s = 0;
    uint32_t next = phase;
    for (; s + 8 <= count; s += 8)
    {
        uint32_t j[8];
        for (uint32_t& index : j)
        {
            index = next >> reader.shift;
            next += inc;
        }
        const __m256 v = reader.read<two>(ph, j, t != nullptr ? _mm256_loadu_ps(t + s) : tc);
        _mm256_storeu_ps(acc + s, _mm256_add_ps(_mm256_loadu_ps(acc + s), _mm256_mul_ps(v, g)));
        ph = _mm256_add_epi32(ph, step);
    }
    if (s == count)
        return;
    // The scalar reads may be built for SSE: clean upper halves before them.
    _mm256_zeroupper();
    phase += (uint32_t) s * inc;
    if constexpr (two)
        addTwoScalar(fr, t != nullptr ? t + s : nullptr, tConst, phase, inc, gain, count - s, acc + s);
    else
        addOneScalar(fr, phase, inc, gain, count - s, acc + s);
}

VF_AVX2 void addCopiesAvx2(const CopyRun* runs, int copies, const float* t, float tConst, int count) noexcept
{
    const bool one = firstFrameAlone(t, tConst);
    for (int c = 0; c < copies; ++c)
    {
        const CopyRun& run = runs[c];
        addPending(run);
        if (one)
            addAvx2<false>(run.frames, nullptr, 0.0f, *run.phase, run.inc, run.gain, count, run.acc);
        else
            addAvx2<true>(run.frames, t, tConst, *run.phase, run.inc, run.gain, count, run.acc);
        *run.phase += (uint32_t) count * run.inc;
    }
    // Clean upper halves before SSE code runs again in the callers.
    _mm256_zeroupper();
}

template <bool two>
VF_AVX2_INLINE void readRunAvx2(const Frames& fr, const float* t, float tConst, const uint32_t* phases, int count,
                                float* values) noexcept
{
    const Avx2Reader reader(fr);
    const __m256 tc = _mm256_set1_ps(tConst);
    int s = 0;
    for (; s + 8 <= count; s += 8)
    {
        uint32_t j[8];
        for (int k = 0; k < 8; ++k)
            j[k] = phases[s + k] >> reader.shift;
        _mm256_storeu_ps(values + s, reader.read<two>(_mm256_loadu_si256((const __m256i*) (phases + s)), j,
                                                      t != nullptr ? _mm256_loadu_ps(t + s) : tc));
    }
    if (s == count)
        return;
    // The scalar reads may be built for SSE: clean upper halves before them.
    _mm256_zeroupper();
    readRunScalar(fr, t != nullptr ? t + s : nullptr, tConst, phases + s, count - s, values + s);
}

VF_AVX2 void readAtAvx2(const Frames* frames, int copies, const float* t, float tConst, const uint32_t* phases,
                        int stride, int count, float* values) noexcept
{
    const bool one = firstFrameAlone(t, tConst);
    for (int c = 0; c < copies; ++c)
        if (one)
            readRunAvx2<false>(frames[c], nullptr, 0.0f, phases + c * stride, count, values + c * stride);
        else
            readRunAvx2<true>(frames[c], t, tConst, phases + c * stride, count, values + c * stride);
    // Clean upper halves before SSE code runs again in the callers.
    _mm256_zeroupper();
}

/** As on SSE2, four phases a step, the floor and the truncation instructions of their own. */
VF_AVX2 void readShiftedAvx2(const Frames* frames, int copies, float t, const uint32_t* phases,
                             const PhaseStep* steps, int stepCount, float* values) noexcept
{
    if (stepCount == 0)
        return readFoursAt(frames, copies, t, phases, values);
    if (copies > maxShiftedCopies || !stepsFitLanes(steps, stepCount))
        return readShiftedScalar(frames, copies, t, phases, steps, stepCount, values);
    if (SyncShift ss; syncShiftWhole(steps, stepCount, ss))
        return readSyncShifted(frames, copies, t, phases, ss, values);
    uint32_t warped[maxShiftedCopies];
    const __m256d half = _mm256_set1_pd(2147483648.0);
    const __m256d one = _mm256_set1_pd(1.0);
    for (int c = 0; c < copies; c += 4)
    {
        uint32_t tail[4] = {};
        const uint32_t* from = phases + c;
        if (c + 4 > copies)
        {
            std::copy_n(phases + c, copies - c, tail);
            from = tail;
        }
        const __m128i p = _mm_xor_si128(_mm_loadu_si128((const __m128i*) from), _mm_set1_epi32(INT32_MIN));
        __m256d y = _mm256_mul_pd(_mm256_add_pd(_mm256_cvtepi32_pd(p), half), _mm256_set1_pd(1.0 / 4294967296.0));
        for (int k = 0; k < stepCount; ++k)
            if (steps[k].sync)
            {
                const __m256d py = _mm256_mul_pd(_mm256_set1_pd(steps[k].value), y);
                y = _mm256_sub_pd(py, _mm256_round_pd(py, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
            }
            else
            {
                y = _mm256_add_pd(y, _mm256_set1_pd(steps[k].value));
                y = _mm256_sub_pd(y, _mm256_floor_pd(y));
            }
        const __m256d v = _mm256_mul_pd(y, _mm256_set1_pd(4294967296.0));
        const __m256d high = _mm256_and_pd(_mm256_cmp_pd(v, half, _CMP_GE_OQ), one);
        const __m128i low = _mm256_cvttpd_epi32(_mm256_sub_pd(v, _mm256_mul_pd(high, half)));
        const __m128i moved = _mm_add_epi32(low, _mm_slli_epi32(_mm256_cvttpd_epi32(high), 31));
        if (c + 4 <= copies)
            _mm_storeu_si128((__m128i*) (warped + c), moved);
        else
        {
            uint32_t last[4];
            _mm_storeu_si128((__m128i*) last, moved);
            std::copy_n(last, copies - c, warped + c);
        }
    }
    // Clean upper halves before the reads, which may be built for SSE.
    _mm256_zeroupper();
    readFoursAt(frames, copies, t, warped, values);
}

/** Eight copies' outputs from copy first on, those from copy count up 0. */
VF_AVX2_INLINE __m256 crossOutputsAvx2(const float* values, const float* gains, __m256 scale, __m256 weight, int first,
                                       int copies) noexcept
{
    const __m256 x = _mm256_mul_ps(
        _mm256_mul_ps(_mm256_mul_ps(_mm256_loadu_ps(values + first), scale), _mm256_loadu_ps(gains + first)), weight);
    const __m256i lane = _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(first));
    return _mm256_and_ps(x, _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(copies), lane)));
}

VF_AVX2 void sumCrossAvx2(const float* values, const float* gains, float scale, float weight, int copies,
                          float* sums) noexcept
{
    const __m256 s = _mm256_set1_ps(scale);
    const __m256 w = _mm256_set1_ps(weight);
    const __m256 a = _mm256_add_ps(crossOutputsAvx2(values, gains, s, w, 0, copies),
                                   crossOutputsAvx2(values, gains, s, w, 8, copies));
    const __m128 b = _mm_add_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1));
    _mm256_zeroupper();
    crossSidesSse2(b, sums);
}

/** The eight lanes of j as integers, as indicesSse2. */
VF_AVX2_INLINE void indicesAvx2(__m256i jv, uint32_t* j) noexcept
{
    indicesSse2(_mm256_castsi256_si128(jv), j);
    indicesSse2(_mm256_extracti128_si256(jv, 1), j + 4);
}

/** Two floats at p[j] and p[j + 1] for two lanes. */
VF_AVX2_INLINE __m128 twoPairsAvx2(const float* p0, const float* p1) noexcept
{
    return _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd((const double*) p0)), (const __m64*) p1);
}

/** Eight lanes' samples at j and j + 1, lane k from its own frame f[k]. */
VF_AVX2_INLINE void lanePairsAvx2(const float* const* f, const uint32_t* j, __m256& at, __m256& next) noexcept
{
    const __m256 lo = _mm256_insertf128_ps(_mm256_castps128_ps256(twoPairsAvx2(f[0] + j[0], f[1] + j[1])),
                                           twoPairsAvx2(f[4] + j[4], f[5] + j[5]), 1);
    const __m256 hi = _mm256_insertf128_ps(_mm256_castps128_ps256(twoPairsAvx2(f[2] + j[2], f[3] + j[3])),
                                           twoPairsAvx2(f[6] + j[6], f[7] + j[7]), 1);
    at = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
    next = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
}

/** Eight lanes' samples at j and j + 1 of one frame f. */
VF_AVX2_INLINE void sharedPairsAvx2(const float* f, const uint32_t* j, __m256& at, __m256& next) noexcept
{
    const __m256 lo = _mm256_insertf128_ps(_mm256_castps128_ps256(twoPairsAvx2(f + j[0], f + j[1])),
                                           twoPairsAvx2(f + j[4], f + j[5]), 1);
    const __m256 hi = _mm256_insertf128_ps(_mm256_castps128_ps256(twoPairsAvx2(f + j[2], f + j[3])),
                                           twoPairsAvx2(f + j[6], f + j[7]), 1);
    at = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
    next = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
}

/** The copies' samples around the phases moved and their fractions: each lane from its own level,
    or (OneLevel) all from the first lane's; the second frame's only where the read morphs
    (not OneFrame). */
template <bool OneLevel, bool OneFrame>
VF_AVX2_INLINE void lanesAroundAvx2(const CrossLanes& l, int c, __m256i moved, __m256& a0, __m256& a1, __m256& b0,
                                    __m256& b1, __m256& r) noexcept
{
    uint32_t j[8];
    if constexpr (OneLevel)
    {
        indicesAvx2(_mm256_srl_epi32(moved, _mm_cvtsi32_si128((int) l.shift[0])), j);
        r = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(moved, _mm256_set1_epi32((int) l.mask[0]))),
                          _mm256_set1_ps(l.scale[0]));
        sharedPairsAvx2(l.a[0], j, a0, a1);
        if constexpr (!OneFrame)
            sharedPairsAvx2(l.b[0], j, b0, b1);
    }
    else
    {
        indicesAvx2(_mm256_srlv_epi32(moved, _mm256_loadu_si256((const __m256i*) (l.shift + c))), j);
        r = _mm256_mul_ps(
            _mm256_cvtepi32_ps(_mm256_and_si256(moved, _mm256_loadu_si256((const __m256i*) (l.mask + c)))),
            _mm256_loadu_ps(l.scale + c));
        lanePairsAvx2(l.a + c, j, a0, a1);
        if constexpr (!OneFrame)
            lanePairsAvx2(l.b + c, j, b0, b1);
    }
}

/** The steps of kind K on H groups of four lanes, step by step across the groups: each group's
    chain is long and dependent, so the processor overlaps them only when their steps interleave. */
template <int K, int H> VF_AVX2_INLINE void stepsAvx2(__m256d* y, double value) noexcept
{
    if constexpr (K == 1)
    {
        const __m256d p = _mm256_set1_pd(value);
        __m256d py[H];
        for (int h = 0; h < H; ++h)
            py[h] = _mm256_mul_pd(p, y[h]);
        for (int h = 0; h < H; ++h)
            y[h] = _mm256_sub_pd(py[h], _mm256_round_pd(py[h], _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    }
    else if constexpr (K == 2)
    {
        const __m256d v = _mm256_set1_pd(value);
        __m256d moved[H];
        for (int h = 0; h < H; ++h)
            moved[h] = _mm256_add_pd(y[h], v);
        for (int h = 0; h < H; ++h)
            y[h] = _mm256_sub_pd(moved[h], _mm256_floor_pd(moved[h]));
    }
}

/** G groups of eight phases moved by the steps, four lanes to a register, all registers side by
    side: cycles in 0..1 back to 32-bit phases through the floor, less 2^31 so that the signed
    conversion holds it (exactly: it is an integer), the top bit given back. A cycle of exactly 1
    wraps to 0 as phaseFromCycles does. */
template <int K0, int K1, int G> VF_AVX2_INLINE void movedAvx2(const __m256i* phase, __m256i* moved, double v0,
                                                               double v1) noexcept
{
    constexpr int H = 2 * G;
    const __m256d half = _mm256_set1_pd(2147483648.0);
    const __m128i flip = _mm_set1_epi32(INT32_MIN);
    __m256d y[H];
    for (int h = 0; h < H; ++h)
    {
        const __m128i p = (h & 1) == 0 ? _mm256_castsi256_si128(phase[h / 2]) : _mm256_extracti128_si256(phase[h / 2], 1);
        y[h] = _mm256_cvtepi32_pd(_mm_xor_si128(p, flip));
    }
    for (int h = 0; h < H; ++h)
        y[h] = _mm256_mul_pd(_mm256_add_pd(y[h], half), _mm256_set1_pd(1.0 / 4294967296.0));
    stepsAvx2<K0, H>(y, v0);
    stepsAvx2<K1, H>(y, v1);
    __m128i out[H];
    for (int h = 0; h < H; ++h)
        y[h] = _mm256_floor_pd(_mm256_mul_pd(y[h], _mm256_set1_pd(4294967296.0)));
    for (int h = 0; h < H; ++h)
        out[h] = _mm_xor_si128(_mm256_cvtpd_epi32(_mm256_sub_pd(y[h], half)), flip);
    for (int g = 0; g < G; ++g)
        moved[g] = _mm256_inserti128_si256(_mm256_castsi128_si256(out[2 * g]), out[2 * g + 1], 1);
}

/** As movedFastSse2. */
template <int K0, int K1, int G>
VF_AVX2_INLINE void movedFastAvx2(const __m256i* phase, __m256i* moved, double v0, double v1) noexcept
{
    if constexpr (K0 == 2 && K1 == 0)
    {
        uint32_t steps;
        if (fmShiftSteps(v0, steps))
        {
            for (int g = 0; g < G; ++g)
                moved[g] = _mm256_add_epi32(phase[g], _mm256_set1_epi32((int) steps));
            return;
        }
    }
    if constexpr (K0 == 1 && K1 == 2)
    {
        if (SyncShift ss; syncShiftWhole(v0, v1, ss))
        {
            // As movedFastSse2: the odd lanes' results moved up into their places.
            const __m256i speed = _mm256_set1_epi32((int) ss.speed);
            for (int g = 0; g < G; ++g)
            {
                const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(phase[g], speed), 29);
                const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(phase[g], 32), speed), 29);
                const __m256i synced = _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
                moved[g] = _mm256_add_epi32(synced, _mm256_set1_epi32((int) ss.steps));
            }
            return;
        }
    }
    movedAvx2<K0, K1, G>(phase, moved, v0, v1);
}

/** The kernel over G groups of eight lanes (copies 0 to 8 G - 1), each step for all groups before
    the next, so that their dependent chains overlap. OneFrame reads the first frame alone: what
    the morph gives at t = 0; Plain as plainLanes. */
template <int K0, int K1, bool OneLevel, bool OneFrame, int G, bool Plain>
VF_AVX2_INLINE uint32_t crossGroupsAvx2(const CrossCopies& cc, float t, [[maybe_unused]] double v0,
                                        [[maybe_unused]] double v1, float scale, float weight, float* values,
                                        float* sums) noexcept
{
    const CrossLanes& l = *cc.lanes;
    const __m256 tv = _mm256_set1_ps(t);
    const __m256 s = _mm256_set1_ps(scale);
    const __m256 w = _mm256_set1_ps(weight);
    const __m256i flip = _mm256_set1_epi32(INT32_MIN);
    const __m256i copies = _mm256_set1_epi32(l.copies);
    // Locals: the stores below could otherwise alias the copies' pointers and make them reload.
    uint32_t* const phases = cc.phases;
    const uint32_t* const incs = cc.incs;
    float* const owed = cc.pending;
    const float* const gains = cc.gains;

    __m256i phase[G], moved[G];
    for (int g = 0; g < G; ++g)
        phase[g] = _mm256_loadu_si256((const __m256i*) (phases + 8 * g));
    if constexpr (K0 != 0)
        movedFastAvx2<K0, K1, G>(phase, moved, v0, v1);
    else
        for (int g = 0; g < G; ++g)
            moved[g] = phase[g];

    __m256 a0[G], a1[G], b0[G], b1[G], r[G], x[G];
    for (int g = 0; g < G; ++g)
        lanesAroundAvx2<OneLevel, OneFrame>(l, 8 * g, moved[g], a0[g], a1[g], b0[g], b1[g], r[g]);
    __m256 read[G];
    for (int g = 0; g < G; ++g)
    {
        const __m256 xa = _mm256_add_ps(a0[g], _mm256_mul_ps(_mm256_sub_ps(a1[g], a0[g]), r[g]));
        if constexpr (OneFrame)
            read[g] = xa;
        else
        {
            const __m256 xb = _mm256_add_ps(b0[g], _mm256_mul_ps(_mm256_sub_ps(b1[g], b0[g]), r[g]));
            read[g] = _mm256_add_ps(xa, _mm256_mul_ps(_mm256_sub_ps(xb, xa), tv));
        }
    }
    uint32_t restarted = 0;
    for (int g = 0; g < G; ++g)
    {
        const int c = 8 * g;
        const __m256 pending = _mm256_loadu_ps(owed + c);
        const __m256 value = _mm256_add_ps(read[g], pending);
        _mm256_storeu_ps(values + c, value);
        const __m256i next = _mm256_add_epi32(phase[g], _mm256_loadu_si256((const __m256i*) (incs + c)));
        // Unsigned next < phase, through the signed comparison.
        const __m256i passed = _mm256_cmpgt_epi32(_mm256_xor_si256(phase[g], flip), _mm256_xor_si256(next, flip));
        if constexpr (Plain)
        {
            _mm256_storeu_ps(owed + c, _mm256_setzero_ps());
            _mm256_storeu_si256((__m256i*) (phases + c), next);
            restarted |= (uint32_t) _mm256_movemask_ps(_mm256_castsi256_ps(passed)) << c;
            x[g] = _mm256_mul_ps(value, _mm256_loadu_ps(gains + c));
        }
        else
        {
            // Lanes past the copies keep their state.
            const __m256i inside = _mm256_cmpgt_epi32(
                copies, _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(c)));
            const __m256 insideF = _mm256_castsi256_ps(inside);
            _mm256_storeu_ps(owed + c, _mm256_andnot_ps(insideF, pending));
            _mm256_storeu_si256((__m256i*) (phases + c), _mm256_blendv_epi8(phase[g], next, inside));
            restarted |= (uint32_t) _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(inside, passed))) << c;
            x[g] = _mm256_and_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(value, s), _mm256_loadu_ps(gains + c)), w),
                                 insideF);
        }
    }
    __m128 b = _mm_setzero_ps();
    if (restarted == 0)
    {
        const __m256 a = _mm256_add_ps(x[0], G > 1 ? x[G - 1] : _mm256_setzero_ps());
        b = _mm_add_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1));
    }
    _mm256_zeroupper();
    if (restarted == 0)
        crossSidesSse2(b, sums);
    return restarted;
}

template <int K0, int K1, bool OneLevel, bool OneFrame>
VF_AVX2 uint32_t crossSampleAvx2With(const CrossCopies& cc, float t, double v0, double v1, float scale, float weight,
                                     float* values, float* sums) noexcept
{
    const int count = cc.lanes->copies;
    if (count > 8)
        return plainLanes(count, 16, scale, weight)
                   ? crossGroupsAvx2<K0, K1, OneLevel, OneFrame, 2, true>(cc, t, v0, v1, scale, weight, values, sums)
                   : crossGroupsAvx2<K0, K1, OneLevel, OneFrame, 2, false>(cc, t, v0, v1, scale, weight, values, sums);
    return plainLanes(count, 8, scale, weight)
               ? crossGroupsAvx2<K0, K1, OneLevel, OneFrame, 1, true>(cc, t, v0, v1, scale, weight, values, sums)
               : crossGroupsAvx2<K0, K1, OneLevel, OneFrame, 1, false>(cc, t, v0, v1, scale, weight, values, sums);
}

/** The kernel of kinds S0 and S1 on these lanes, reading one frame where oneFrame. */
template <int S0, int S1> CrossKernel avx2KernelFor(bool oneLevel, bool oneFrame) noexcept
{
    if (oneLevel)
        return oneFrame ? &crossSampleAvx2With<S0, S1, true, true> : &crossSampleAvx2With<S0, S1, true, false>;
    return oneFrame ? &crossSampleAvx2With<S0, S1, false, true> : &crossSampleAvx2With<S0, S1, false, false>;
}

uint32_t crossSampleAvx2(const CrossCopies& cc, float t, const PhaseStep* steps, int stepCount, bool restarts,
                         float scale, float weight, float* values, float* sums) noexcept
{
    return crossSampleWide(
        cc, t, steps, stepCount, restarts, scale, weight, values, sums,
        [&](auto k0, auto k1, double v0, double v1)
        {
            constexpr int s0 = decltype(k0)::value, s1 = decltype(k1)::value;
            return avx2KernelFor<s0, s1>(cc.lanes->oneLevel, t == 0.0f)(cc, t, v0, v1, scale, weight, values, sums);
        },
        &sumCrossAvx2);
}

CrossKernel crossKernelAvx2(int kind0, int kind1, bool oneLevel, bool oneFrame) noexcept
{
    return withKinds(kind0, kind1,
                     [oneLevel, oneFrame](auto k0, auto k1) -> CrossKernel
                     { return avx2KernelFor<decltype(k0)::value, decltype(k1)::value>(oneLevel, oneFrame); });
}

constexpr CopyReads avx2Reads{&addCopiesAvx2,   &readAtAvx2,   &readShiftedAvx2,
                              &crossSampleAvx2, &sumCrossAvx2, &crossKernelAvx2};
#endif
} // namespace

const CopyReads& copyReads(dsp::SimdPath path) noexcept
{
#ifdef VF_READ_LANES
    if (path == dsp::SimdPath::avx2 && dsp::bestSimdPath() == dsp::SimdPath::avx2)
        return avx2Reads;
    if (path != dsp::SimdPath::scalar)
        return sse2Reads;
#else
    (void) path;
#endif
    return scalarReads;
}
} // namespace vf::synth
