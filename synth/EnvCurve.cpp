#include "synth/EnvCurve.h"

#include <cmath>

namespace vf::synth
{
float envCurve(float x, float bend) noexcept
{
    if (std::abs(bend) < 0.0001f)
        return x;
    // Float arithmetic throughout: the editor draws the very same values the audio path uses.
    return (1.0f - std::exp(-6.0f * bend * x)) / (1.0f - std::exp(-6.0f * bend));
}
} // namespace vf::synth
