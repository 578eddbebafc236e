#pragma once

#include <cstdint>

namespace vf::synth
{
/** The filter slot's settings, as the rack reads them every control block. */
struct FxFilterSettings
{
    int32_t type = 0;
    int32_t mode = 1;
    bool negativePolarity = false;
    float cutoff = 8000.0f;
    float resonance = 0.0f;
    float drive = 0.0f;
};

/** The filter slot. For now it passes its input through. */
struct FxFilterState
{
    int32_t model = -1;

    void prepare(double) noexcept {}
    void reset() noexcept { model = -1; }
    void setParameters(const FxFilterSettings& settings) noexcept { model = settings.type; }
    void process(float*, float*, int) noexcept {}
};
} // namespace vf::synth
