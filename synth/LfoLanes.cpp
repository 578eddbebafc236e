/*
 * Sends the looping-LFO advance to the kernel built for the given SIMD path: four lanes for AVX2,
 * two for SSE2, and the one-lane kernel for any other path.
 */
#include "synth/LfoLanes.h"

namespace vf::synth
{
bool advanceLoopingLfos(dsp::SimdPath path, LfoPhase* lfo, const LfoParams* settings, const double* step,
                        const LfoTables& tables, double s, unsigned lanes, float* values) noexcept
{
    if (path == dsp::SimdPath::avx2)
        return lfoLanes4::advanceLooping(lfo, settings, step, tables, s, lanes, values);
    if (path == dsp::SimdPath::sse2)
        return lfoLanes2::advanceLooping(lfo, settings, step, tables, s, lanes, values);
    return lfoLanes1::advanceLooping(lfo, settings, step, tables, s, lanes, values);
}
} // namespace vf::synth
