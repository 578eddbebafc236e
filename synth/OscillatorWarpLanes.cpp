/*
 * Sends each warp call to one of three builds of the same kernels: warpLanes4 when the active SIMD
 * path is AVX2, warpLanes2 on SSE2, and the one-lane warpLanes1 on any other path. The single-copy
 * forms pass their phase and increment as one-element arrays to the multi-copy entry points.
 */
#include "synth/OscillatorWarpLanes.h"

namespace vf::synth
{
void bendPhases(const uint32_t* phases, const uint32_t* incs, int copies, const float* amount, int count,
                uint32_t* warped, int stride) noexcept
{
    // The path is read once per call, so every copy in the call runs on the same kernel.
    switch (dsp::activeSimdPath())
    {
    case dsp::SimdPath::avx2:
        return warpLanes4::bendPhases(phases, incs, copies, amount, count, warped, stride);
    case dsp::SimdPath::sse2:
        return warpLanes2::bendPhases(phases, incs, copies, amount, count, warped, stride);
    default:
        return warpLanes1::bendPhases(phases, incs, copies, amount, count, warped, stride);
    }
}

void shapePhases(int type1, int type2, const uint32_t* phases, const uint32_t* incs, int copies, const float* amount1,
                 const float* amount2, int count, uint32_t* warped, int stride) noexcept
{
    switch (dsp::activeSimdPath())
    {
    case dsp::SimdPath::avx2:
        return warpLanes4::shapePhases(type1, type2, phases, incs, copies, amount1, amount2, count, warped, stride);
    case dsp::SimdPath::sse2:
        return warpLanes2::shapePhases(type1, type2, phases, incs, copies, amount1, amount2, count, warped, stride);
    default:
        return warpLanes1::shapePhases(type1, type2, phases, incs, copies, amount1, amount2, count, warped, stride);
    }
}

// AVX2 is returned only when the processor's best path is also AVX2, so a request the machine
// cannot run falls back to the plain loop. SSE2 is granted on request without that check.
ScaledAdd scaledAdd(dsp::SimdPath path) noexcept
{
    if (path == dsp::SimdPath::avx2 && dsp::bestSimdPath() == dsp::SimdPath::avx2)
        return &warpLanes4::addScaled;
    if (path == dsp::SimdPath::sse2)
        return &warpLanes2::addScaled;
    return &warpLanes1::addScaled;
}

void bendPhases(uint32_t phase, uint32_t inc, const float* amount, int count, uint32_t* warped) noexcept
{
    // With one copy only warped + 0 x stride is written, so the stride passed here never offsets a
    // run.
    bendPhases(&phase, &inc, 1, amount, count, warped, count);
}

void shapePhases(int type1, int type2, uint32_t phase, uint32_t inc, const float* amount1, const float* amount2,
                 int count, uint32_t* warped) noexcept
{
    shapePhases(type1, type2, &phase, &inc, 1, amount1, amount2, count, warped, count);
}
} // namespace vf::synth
