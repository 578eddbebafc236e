#pragma once

#include "dsp/SimdPath.h"
#include "synth/OscillatorRead.h"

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

struct CopyReads
{
    /** For each run in order: acc[0] += pending x gain, then acc[s] += frames.read(t[s], phase + s x inc)
        x gain for s < count, and the phase advances by count steps. With t null every sample morphs
        by tConst, and tConst 0 reads the first frame alone (frames.readOne). */
    void (*addCopies)(const CopyRun* runs, int copies, const float* t, float tConst, int count) noexcept;

    /** For each copy c: values[c x stride + s] = frames[c].read(t[s], phases[c x stride + s]) for
        s < count; with t null every sample morphs by tConst. */
    void (*readAt)(const TableReader::Frames* frames, int copies, const float* t, float tConst, const uint32_t* phases,
                   int stride, int count, float* values) noexcept;

    /** One sample of up to 16 copies, the copies as lanes: for each copy c, y = phases[c] in cycles,
        then each of the steps in order, in double as the warps do it; values[c] =
        frames[c].read(t, y as a 32-bit phase). */
    void (*readShifted)(const TableReader::Frames* frames, int copies, float t, const uint32_t* phases,
                        const PhaseStep* steps, int stepCount, float* values) noexcept;
};

/** The reads of path (the scalar reference, SSE2 or AVX2; a path the processor cannot run gives the
    scalar reads). */
const CopyReads& copyReads(dsp::SimdPath path) noexcept;
} // namespace vf::synth
