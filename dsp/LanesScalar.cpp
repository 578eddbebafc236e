// The lane kernels with one lane: the reference every wider path must match bit for bit.
#include "dsp/Lanes.h"

namespace vf::dsp::lanes1
{
#define VF_LANES 1
#include "dsp/LaneKernels.h"
#undef VF_LANES
} // namespace vf::dsp::lanes1
