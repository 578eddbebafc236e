#pragma once

namespace vf::synth
{
/** One point of a drawn LFO curve; a curve's points are kept sorted by x. */
struct LfoPoint
{
    float x = 0.0f;     // 0..1, position in the cycle
    float y = 0.0f;     // 0..1, level
    float curve = 0.0f; // -1..1, bend of the segment that starts here; 0 is straight
};
} // namespace vf::synth
