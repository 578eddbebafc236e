#pragma once

#include "dsp/SimdPath.h"
#include "synth/OscillatorRead.h"

#include <cmath>
#include <cstdint>

namespace vf::synth
{
/** The table reads of one unison copy over a run of samples that stay on one frame pair, several
    samples at once: eight lanes where the processor has AVX2, four on SSE2, one on the scalar
    path. Each lane does what TableReader::Frames does for one sample (the same single-precision
    operations in the same order), so every path gives the same bits. */
/** One unison copy's reads over a run: its frames, its phase (advanced by the run), its step and
    gain, what its previous sample still owes (added to the run's first sample, then cleared; null
    when the caller did that) and where its samples add. */
struct CopyRun
{
    TableReader::Frames frames;
    uint32_t* phase;
    uint32_t inc;
    float gain;
    float* pending;
    float* acc;
};

/** One warp step that all copies of a sample share: SYNC (y = p y - trunc(p y), value = p = 1 + 7 x
    amount) or an FM shift (y = y + value, wrapped to 0..1 as y - floor(y)). */
struct PhaseStep
{
    bool sync;
    double value;
};

// The step helpers below have internal linkage: each instruction set's kernels inline their own
// copies, and no copy built for a wider set can stand in for the others.

/** The lanes take floors and truncations through 32-bit integers: steps this small keep every y
    inside their range (a step that is not, or not a number, takes the scalar steps). */
static inline bool stepsFitLanes(const PhaseStep* steps, int stepCount) noexcept
{
    for (int k = 0; k < stepCount; ++k)
        if (!(std::abs(steps[k].value) < 1073741824.0))
            return false;
    return true;
}

/** The steps of an FM shift held in whole 32-bit phase steps. With V = v x 2^32 (exact), the
    reference y + v wrapped to 0..1 and taken as a phase is floor(fl(phase + V)) mod 2^32 (scaling
    by 2^32 moves no rounding, and the wrap of a sum at or above 0 is exact). Where |v| < 256 and
    the part of V above floor(V) stays below 1 - 2^-12, the sum (below 2^41, so at most 2^-12
    apart from its neighbours) cannot round up to the next whole step, and nor can the wrap of a
    sum a little below 0 (only there the wrap rounds, within 2^-22 of a step): the moved phase is
    then the phase plus floor(V), the same for every phase. Returns false (the lanes take the
    steps in double) where that does not hold: a shift too large, within 2^-12 of a whole step,
    or not a number. */
static inline bool fmShiftSteps(double v, uint32_t& steps) noexcept
{
    if (!(std::abs(v) < 256.0))
        return false;
    constexpr double offset = 2199023255552.0; // 2^41: V + 2^41 > 0, so truncation is the floor
    const double scaled = v * 4294967296.0;
    const int64_t whole = (int64_t) (scaled + offset);
    // The part above the floor, taken again from V: below 0 where the offset sum rounded up.
    const double above = scaled - ((double) whole - offset);
    steps = (uint32_t) whole; // 2^41 is 0 mod 2^32
    return above >= 0.0 && above < 1.0 - 1.0 / 4096.0;
}

/** SYNC then an FM shift on the 32-bit phase itself, where the speed p lies below 8 and the shift
    holds in whole steps (fmShiftSteps): the phase times p in 3.29 fixed point, the bits above 32
    dropped (SYNC's wrap), plus the shift's steps. Integer steps in place of the chain through double
    cycles: within a few phase steps (2^-32 of a cycle) of it, and the same on every path. */
struct SyncShift
{
    uint32_t speed = 0; // p x 2^29, rounded
    uint32_t steps = 0;

    uint32_t moved(uint32_t phase) const noexcept { return (uint32_t) (((uint64_t) phase * speed) >> 29) + steps; }
};

/** SYNC at speed p then an FM shift v: whether they move the phase in integers, and how. */
static inline bool syncShiftWhole(double p, double v, SyncShift& ss) noexcept
{
    if (!(p >= 1.0 && p < 7.99999999) || !fmShiftSteps(v, ss.steps))
        return false;
    // p x 2^29 and the half added are exact (below 2^32), so the truncation rounds as lround would.
    ss.speed = (uint32_t) (p * 536870912.0 + 0.5);
    return true;
}

/** The same for a sample's steps: only SYNC then an FM shift. */
static inline bool syncShiftWhole(const PhaseStep* steps, int stepCount, SyncShift& ss) noexcept
{
    return stepCount == 2 && steps[0].sync && !steps[1].sync && syncShiftWhole(steps[0].value, steps[1].value, ss);
}

/** The copies of one oscillator as lanes of the cross path, taken from their frames whenever the
    frame pair changes: per copy the two frames it morphs between and its reader's constants. Lanes
    past the copy count repeat copy 0, so that any phase in them reads inside a frame. */
struct CrossLanes
{
    static constexpr int lanes = 16;

    int copies = 0;
    bool oneLevel = false; // every copy reads the same level: the lanes share one reader
    const float* a[lanes];
    const float* b[lanes];
    uint32_t shift[lanes];
    uint32_t mask[lanes];
    float scale[lanes];

    void set(const TableReader::Frames* frames, int count) noexcept
    {
        copies = count;
        for (int c = 0; c < lanes; ++c)
        {
            const TableReader::Frames& fr = frames[c < count ? c : 0];
            a[c] = fr.a;
            b[c] = fr.b;
            shift[c] = fr.shift;
            mask[c] = fr.mask;
            scale[c] = fr.fractionScale;
        }
        oneLevel = true;
        for (int c = 1; c < count; ++c)
            oneLevel = oneLevel && a[c] == a[0] && b[c] == b[0] && shift[c] == shift[0];
    }
};

/** One oscillator's copies at one sample of the cross path: their lanes, their phases (each
    advanced by its step), what each copy's previous sample still owes (added, then cleared) and
    their gains. Each array holds 16 entries; those past the copy count are left as they are. */
struct CrossCopies
{
    const CrossLanes* lanes;
    uint32_t* phases;
    const uint32_t* incs;
    float* pending;
    const float* gains;
};

/** One sample of the cross path with the kinds of its steps fixed (see CopyReads::crossKernel): as
    crossSample with steps of those kinds whose values are v0 and v1 (SYNC: p, FM: the shift), each
    of magnitude below 2^30, restarts always reported. */
using CrossKernel = uint32_t (*)(const CrossCopies& copies, float t, double v0, double v1, float scale, float weight,
                                 float* values, float* sums) noexcept;

struct CopyReads
{
    /** For each run in order: acc[0] += pending x gain, then acc[s] += frames.read(t[s], phase + s x inc)
        x gain for s < count, and the phase advances by count steps. With t null every sample morphs
        by tConst, and tConst 0 reads the first frame alone (frames.readOne). */
    void (*addCopies)(const CopyRun* runs, int copies, const float* t, float tConst, int count) noexcept;

    /** For each copy c: values[c x stride + s] = frames[c].read(t[s], phases[c x stride + s]) for
        s < count; with t null every sample morphs by tConst, and tConst 0 reads the first frame
        alone. */
    void (*readAt)(const TableReader::Frames* frames, int copies, const float* t, float tConst, const uint32_t* phases,
                   int stride, int count, float* values) noexcept;

    /** One sample of up to 16 copies, the copies as lanes: for each copy c, y = phases[c] in cycles,
        then each of the steps in order, in double as the warps do it; values[c] =
        frames[c].read(t, y as a 32-bit phase). */
    void (*readShifted)(const TableReader::Frames* frames, int copies, float t, const uint32_t* phases,
                        const PhaseStep* steps, int stepCount, float* values) noexcept;

    /** One sample of the cross path, the copies as lanes: y = the copy's phase in cycles, moved by
        the steps in order (in double, as readShifted); values[c] = the two-frame read at y, t plus
        pending[c]; the pending corrections are cleared and the phases advance by their steps.
        With restarts set, returns a bit (1 << c) for each copy whose phase passed 2^32 in that
        step, else 0. When it returns 0, sums holds sumCross of the values (with the copies' gains,
        scale and weight); otherwise the caller adds the restarts' corrections and sums. values
        holds 16 floats. */
    uint32_t (*crossSample)(const CrossCopies& copies, float t, const PhaseStep* steps, int stepCount, bool restarts,
                            float scale, float weight, float* values, float* sums) noexcept;

    /** The outputs of up to 16 copies, x[c] = values[c] x scale x gains[c] x weight (in that order,
        0 from copy count up), summed in one fixed tree on every path: a[k] = x[k] + x[k + 8],
        b[k] = a[k] + a[k + 4], then sums[0] = b[0] + b[2] (the even copies) and sums[1] = b[1] + b[3]
        (the odd ones). values and gains hold 16 floats (those from copy count up are ignored). */
    void (*sumCross)(const float* values, const float* gains, float scale, float weight, int copies,
                     float* sums) noexcept;

    /** The sample kernel for steps of kinds kind0 then kind1 (0 none, 1 SYNC, 2 FM shift; a second
        step only after a first) on lanes whose copies read one level (oneLevel) or each their own,
        at morph t = 0 only (oneFrame: it reads the first frame alone) or at any t: taken once where
        these hold over many samples, it skips crossSample's choice per call. */
    CrossKernel (*crossKernel)(int kind0, int kind1, bool oneLevel, bool oneFrame) noexcept;
};

/** The reads of path (the scalar reference, SSE2 or AVX2; a path the processor cannot run gives the
    scalar reads). */
const CopyReads& copyReads(dsp::SimdPath path) noexcept;

// The reads of each path, one body built per instruction set (OscillatorReadLaneKernels.h): one,
// four or eight floats to a register.
#define VF_READ_LANES_DECLARE(ns)                                                                                      \
    namespace ns                                                                                                       \
    {                                                                                                                  \
    void addCopies(const CopyRun* runs, int copies, const float* t, float tConst, int count) noexcept;                 \
    void readAt(const TableReader::Frames* frames, int copies, const float* t, float tConst, const uint32_t* phases,   \
                int stride, int count, float* values) noexcept;                                                        \
    void readShifted(const TableReader::Frames* frames, int copies, float t, const uint32_t* phases,                   \
                     const PhaseStep* steps, int stepCount, float* values) noexcept;                                   \
    uint32_t crossSample(const CrossCopies& copies, float t, const PhaseStep* steps, int stepCount, bool restarts,     \
                         float scale, float weight, float* values, float* sums) noexcept;                              \
    void sumCross(const float* values, const float* gains, float scale, float weight, int copies,                      \
                  float* sums) noexcept;                                                                               \
    CrossKernel crossKernel(int kind0, int kind1, bool oneLevel, bool oneFrame) noexcept;                              \
    }
VF_READ_LANES_DECLARE(readLanes1)
VF_READ_LANES_DECLARE(readLanes2)
VF_READ_LANES_DECLARE(readLanes4)
#undef VF_READ_LANES_DECLARE

namespace readLanes1
{
/** One copy's reads over count samples at phase, phase + inc, ... added times gain into acc, and
    the reads at the given phases into values, morphing by t (or tConst at every sample; with t
    null and tConst 0, the first frame alone): the single samples the wider paths leave. */
void addRun(const TableReader::Frames& fr, const float* t, float tConst, uint32_t phase, uint32_t inc, float gain,
            int count, float* acc) noexcept;
void readRun(const TableReader::Frames& fr, const float* t, float tConst, const uint32_t* phases, int count,
             float* values) noexcept;
} // namespace readLanes1
} // namespace vf::synth
