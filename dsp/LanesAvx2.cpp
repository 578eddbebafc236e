// The lane kernels with four lanes: this file alone is built for AVX2 (and without fused multiply-adds), and runs only
// where the processor has it.
#include "dsp/Lanes.h"

namespace vf::dsp::lanes4
{
#define VF_LANES 4
#include "dsp/LaneKernels.h"
#undef VF_LANES
} // namespace vf::dsp::lanes4
