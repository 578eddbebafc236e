// The looping LFOs' kernel with one lane: the reference every wider path must match bit for bit.
#include "synth/LfoLanes.h"

#include <cmath>

namespace vf::synth::lfoLanes1
{
#define VF_LANES 1
#include "synth/LfoLaneKernels.h"
#undef VF_LANES
} // namespace vf::synth::lfoLanes1
