// The warp lanes with one lane: the warps on one phase at a time, the reference every wider path
// must match bit for bit.
#include "synth/OscillatorWarpLanes.h"

#include "synth/OscillatorRead.h"

namespace vf::synth::warpLanes1
{
#define VF_LANES 1
#include "synth/OscillatorWarpLaneKernels.h"
#undef VF_LANES
} // namespace vf::synth::warpLanes1
