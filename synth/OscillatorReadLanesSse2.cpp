// The table reads with four floats to a register, the x86-64 baseline (SSE2).
#include "synth/OscillatorReadLanes.h"

#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace vf::synth::readLanes2
{
#define VF_LANES 2
#include "synth/OscillatorReadLaneKernels.h"
#undef VF_LANES
} // namespace vf::synth::readLanes2
