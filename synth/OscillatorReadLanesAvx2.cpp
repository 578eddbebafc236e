// The table reads with eight floats to a register: this file alone is built for AVX2 (and without
// fused multiply-adds), and runs only where the processor has it.
#include "synth/OscillatorReadLanes.h"

#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace vf::synth::readLanes4
{
#define VF_LANES 4
#include "synth/OscillatorReadLaneKernels.h"
#undef VF_LANES
} // namespace vf::synth::readLanes4
