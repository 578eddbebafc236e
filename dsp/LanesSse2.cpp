// The lane kernels with two lanes, the x86-64 baseline (SSE2).
#include "dsp/Lanes.h"

namespace vf::dsp::lanes2
{
#define VF_LANES 2
#include "dsp/LaneKernels.h"
#undef VF_LANES
} // namespace vf::dsp::lanes2
