// The warp lanes with two doubles (four floats) to a register, the x86-64 baseline (SSE2).
#include "synth/OscillatorWarpLanes.h"

namespace vf::synth::warpLanes2
{
#define VF_LANES 2
#include "synth/OscillatorWarpLaneKernels.h"
#undef VF_LANES
} // namespace vf::synth::warpLanes2
