#pragma once

namespace vf::synth
{
/** The flanger slot. For now it passes its input through. */
struct FxFlangerState
{
    void prepare(double) noexcept {}
    void reset() noexcept {}
    void setParameters(float, float, float) noexcept {}
    void process(float*, float*, int) noexcept {}
};
} // namespace vf::synth
