#pragma once

#include "fx/FxUnit.h"

#include "dsp/EngineSizes.h"
#include "dsp/FilterState.h"

#include <cstdint>

namespace vf::synth
{
/** The filter slot of one row: the voices' four filter models for each channel, both channels
    always on the same type and settings. */
struct FxFilterState final : FxUnit
{
    static constexpr int steps = dsp::sizes::controlBlock;

    double sampleRate = 48000.0;
    dsp::FilterState channel[2];

    /** Sizes the comb lines for the rate (allocates) and forgets the running model. */
    void prepare(double rate) override;
    /** The next settings set the chosen model up from silence. */
    void reset() noexcept override;
    /** Once per control block: a new type starts from cleared state without a glide; the running
        type glides to the settings over the block. */
    void setParameters(int32_t type, const dsp::FilterSettings& settings) noexcept;
    void process(float* left, float* right, int n) noexcept override;
    /** Its settings from the plain values of its parameter rows, in row order. */
    void set(const float* rowValues) noexcept override;
    bool settled() const noexcept override;

    int32_t model() const noexcept { return channel[0].model; }
};
} // namespace vf::synth
