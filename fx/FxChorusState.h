#pragma once

#include <cstdint>

namespace vf::synth
{
/** The chorus slot. For now it passes its input through. */
struct FxChorusState
{
    void prepare(double) noexcept {}
    void reset() noexcept {}
    void setParameters(int32_t, float, float, float) noexcept {}
    void process(float*, float*, int) noexcept {}
};
} // namespace vf::synth
