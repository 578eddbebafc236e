#pragma once

namespace vf::synth
{
/** What the rack hands the compressor every control block. */
struct CompSettings
{
    bool multiBand = true;
    float down = 0.5f;
    float up = 0.3f;
    float attackMs = 10.0f;
    float releaseMs = 150.0f;
};

/** The compressor slot. For now it passes its input through. */
struct FxCompState
{
    void prepare(double) noexcept {}
    void reset() noexcept {}
    void setParameters(const CompSettings&) noexcept {}
    void process(float*, float*, int) noexcept {}
};
} // namespace vf::synth
