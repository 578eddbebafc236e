#pragma once

#include "dsp/SimdPath.h"
#include "synth/Warp.h"

#include <algorithm>
#include <cstdint>

namespace vf::synth
{
/** BEND alone on a 32-bit phase, in single precision: the phase to 24 significant bits, its power
    (bendPower), and back to a phase (the power stays below 1, so the conversion never overflows). */
inline uint32_t bendPhase(uint32_t phase, float amount) noexcept
{
    const float y = (float) (int32_t) (phase >> 1) * 4.65661287e-10f; // 2^-31
    const float bent = std::min(bendPower(y, 1.0f + 7.0f * amount), 0.99999994f);
    return (uint32_t) (int32_t) (bent * 2147483648.0f) << 1;
}

/** bendPhase over a run of count samples of one copy: phase, phase + inc, ... at amounts
    amount[0..count). Eight samples at a time where the processor has AVX2, four on SSE2, with the
    same operations in the same order as bendPhase, so every instruction set gives the same bits. */
void bendPhases(uint32_t phase, uint32_t inc, const float* amount, int count, uint32_t* warped) noexcept;

/** SYNC, PWM and MIRROR (type1 then type2, each one of those or OFF; amounts per sample) over a
    run of count samples of one copy, four at a time where the processor has AVX2, two on SSE2, to
    the bits of the warps on one phase in double precision: SYNC alone as ((1 + 7a) x phase) mod
    2^32, any other chain on the phase in cycles, truncated back to 32 bits. */
void shapePhases(int type1, int type2, uint32_t phase, uint32_t inc, const float* amount1, const float* amount2,
                 int count, uint32_t* warped) noexcept;
/** bendPhases for copies runs at once, copy c from phases[c] by incs[c] into warped + c x stride;
    the path and the setup are taken once for all. */
void bendPhases(const uint32_t* phases, const uint32_t* incs, int copies, const float* amount, int count,
                uint32_t* warped, int stride) noexcept;

/** acc[s] += values[s] x gain for s < count: a warped copy's corrected reads into its sum, eight
    samples at a time where the processor has AVX2 (each sample the same multiply and add, so the
    same bits on every path). */
using ScaledAdd = void (*)(float* acc, const float* values, float gain, int count) noexcept;

/** The scaled add of path (a path the processor cannot run gives the plain loop). */
ScaledAdd scaledAdd(dsp::SimdPath path) noexcept;

/** shapePhases for copies runs at once, as bendPhases above. */
void shapePhases(int type1, int type2, const uint32_t* phases, const uint32_t* incs, int copies, const float* amount1,
                 const float* amount2, int count, uint32_t* warped, int stride) noexcept;

// The kernels of each path, one body built per instruction set (OscillatorWarpLaneKernels.h):
// one, two or four doubles (two, four or eight floats) to a register.
#define VF_WARP_LANES_DECLARE(ns)                                                                                      \
    namespace ns                                                                                                       \
    {                                                                                                                  \
    void bendPhases(const uint32_t* phases, const uint32_t* incs, int copies, const float* amount, int count,          \
                    uint32_t* warped, int stride) noexcept;                                                            \
    void shapePhases(int type1, int type2, const uint32_t* phases, const uint32_t* incs, int copies,                   \
                     const float* amount1, const float* amount2, int count, uint32_t* warped, int stride) noexcept;    \
    void addScaled(float* acc, const float* values, float gain, int count) noexcept;                                   \
    }
VF_WARP_LANES_DECLARE(warpLanes1)
VF_WARP_LANES_DECLARE(warpLanes2)
VF_WARP_LANES_DECLARE(warpLanes4)
#undef VF_WARP_LANES_DECLARE
} // namespace vf::synth
