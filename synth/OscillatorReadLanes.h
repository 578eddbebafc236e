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
struct CopyReads
{
    /** acc[s] += frames.readOne(phase + s x inc) x gain, for s < count: the first frame alone. */
    void (*addOne)(const TableReader::Frames& frames, uint32_t phase, uint32_t inc, float gain, int count,
                   float* acc) noexcept;

    /** acc[s] += frames.read(t[s], phase + s x inc) x gain; with t null every sample morphs by tConst. */
    void (*addTwo)(const TableReader::Frames& frames, const float* t, float tConst, uint32_t phase, uint32_t inc,
                   float gain, int count, float* acc) noexcept;

    /** values[s] = frames.read(t[s], phases[s]); with t null every sample morphs by tConst. */
    void (*readAt)(const TableReader::Frames& frames, const float* t, float tConst, const uint32_t* phases, int count,
                   float* values) noexcept;
};

/** The reads of path (the scalar reference, SSE2 or AVX2; a path the processor cannot run gives the
    scalar reads). */
const CopyReads& copyReads(dsp::SimdPath path) noexcept;
} // namespace vf::synth
