// The looping LFOs' kernel with two lanes, the x86-64 baseline (SSE2).
#include "synth/LfoLanes.h"

#include <cmath>

namespace vf::synth::lfoLanes2
{
#define VF_LANES 2
#include "synth/LfoLaneKernels.h"
#undef VF_LANES
} // namespace vf::synth::lfoLanes2
