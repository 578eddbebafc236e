#pragma once

#include <cstdint>

namespace vf::synth
{
/** The drive slot. For now it passes its input through. */
struct FxDriveState
{
    void prepare(double) noexcept {}
    void reset() noexcept {}
    void setParameters(int32_t, float, float) noexcept {}
    void process(float*, float*, int) noexcept {}
};
} // namespace vf::synth
