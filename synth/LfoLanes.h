#pragma once

#include "dsp/SimdPath.h"
#include "synth/LfoPhase.h"

namespace vf::synth
{
/** advanceBy for each LFO k of a voice's eight whose bit is set in lanes, side by side on the
    lanes of path (which the processor must run): each of those must loop (no one-shot), run per
    voice, be past its first output (no restart) and move by step[k] under settings[k], and s must
    be above 0. The outputs go to values[k]. The same operations, lane by lane, as advanceBy.
    Where a path's floor truncates (SSE2 without SSE4.1) and a phase is 2^31 or more in magnitude
    (or NaN), nothing is changed and false is returned, for the one-by-one path to run instead. */
bool advanceLoopingLfos(dsp::SimdPath path, LfoPhase* lfo, const LfoParams* settings, const double* step,
                        const LfoTables& tables, double s, unsigned lanes, float* values) noexcept;

// The kernel of each path, one body built per instruction set (LfoLaneKernels.h).
#define VF_LFO_LANES_DECLARE(ns)                                                                                       \
    namespace ns                                                                                                       \
    {                                                                                                                  \
    bool advanceLooping(LfoPhase* lfo, const LfoParams* settings, const double* step, const LfoTables& tables,         \
                        double s, unsigned lanes, float* values) noexcept;                                             \
    }
VF_LFO_LANES_DECLARE(lfoLanes1)
VF_LFO_LANES_DECLARE(lfoLanes2)
VF_LFO_LANES_DECLARE(lfoLanes4)
#undef VF_LFO_LANES_DECLARE
} // namespace vf::synth
