// The table reads with one lane: one copy and one sample at a time, the reference every wider
// path must match bit for bit.
#include "synth/OscillatorReadLanes.h"

#include <cmath>
#include <type_traits>

namespace vf::synth::readLanes1
{
#define VF_LANES 1
#include "synth/OscillatorReadLaneKernels.h"
#undef VF_LANES
} // namespace vf::synth::readLanes1
