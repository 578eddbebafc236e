// The looping LFOs' kernel with four lanes: this file alone is built for AVX2 (and without fused multiply-adds), and
// runs only where the processor has it.
#include "synth/LfoLanes.h"

#include <cmath>

namespace vf::synth::lfoLanes4
{
#define VF_LANES 4
#include "synth/LfoLaneKernels.h"
#undef VF_LANES
} // namespace vf::synth::lfoLanes4
