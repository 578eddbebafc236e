#pragma once

namespace vf::dsp
{
/** The instruction sets the lane kernels are built for: one double per lane step (the reference),
    two (SSE2, the x86-64 baseline) or four (AVX2). Every path gives bit-identical results. */
enum class SimdPath
{
    scalar = 0,
    sse2 = 1,
    avx2 = 2,
};

/** The widest path this processor runs. */
SimdPath bestSimdPath() noexcept;

/** The path the kernels use: the widest the processor runs, unless the environment variable
    VF_SIMD (scalar, sse2, avx2) or forceSimdPath chose another this processor runs. */
SimdPath activeSimdPath() noexcept;

/** Makes path the active one when the processor runs it; returns the path now active. */
SimdPath forceSimdPath(SimdPath path) noexcept;

/** "scalar", "sse2" or "avx2". */
const char* simdPathName(SimdPath path) noexcept;

/** Lanes of one kernel step on path: 1, 2 or 4. */
int simdLanes(SimdPath path) noexcept;
} // namespace vf::dsp
