#pragma once

#include <cstdint>

namespace vf::synth
{
/** The phaser slot. For now it passes its input through. */
struct FxPhaserState
{
    void prepare(double) noexcept {}
    void reset() noexcept {}
    void setParameters(int32_t, float, float, float) noexcept {}
    void process(float*, float*, int) noexcept {}
};
} // namespace vf::synth
