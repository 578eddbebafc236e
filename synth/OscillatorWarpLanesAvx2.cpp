// The warp lanes with four doubles (eight floats) to a register: this file alone is built for AVX2
// (and without fused multiply-adds), and runs only where the processor has it.
#include "synth/OscillatorWarpLanes.h"

namespace vf::synth::warpLanes4
{
#define VF_LANES 4
#include "synth/OscillatorWarpLaneKernels.h"
#undef VF_LANES
} // namespace vf::synth::warpLanes4
