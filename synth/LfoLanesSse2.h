#pragma once

#include "synth/LfoPhase.h"

namespace vf::synth
{
/** Whether advanceLoopingLfosSse2 runs in this build (x86-64, where SSE2 is the baseline). */
bool loopingLfosSse2Built() noexcept;

/** advanceLoopingLfos for the SSE2 path: the same operations, rounded alike, two LFOs side by
    side, under the same conditions on the lanes and s. Its floors truncate, which is exact while
    a phase stays below 2^31 in magnitude: when one does not (or is NaN), nothing is changed and
    false is returned, for the one-by-one path to run instead. Without SSE2 it returns false. */
bool advanceLoopingLfosSse2(LfoPhase* lfo, const LfoParams* settings, const double* step, const LfoTables& tables,
                            double s, unsigned lanes, float* values) noexcept;
} // namespace vf::synth
