#pragma once

#include "fx/FxUnit.h"

#include "dsp/LinearRamp.h"

#include <cstdint>

namespace vf::synth
{
/** The phaser: a chain of 2 to 12 first-order allpasses per channel whose corner sweeps from
    200 Hz to 6 kHz on a log scale, with feedback around the chain. Returns the average of dry
    and wet; the right channel's sweep runs a quarter cycle ahead. */
struct FxPhaserState final : FxUnit
{
    static constexpr int maxStages = 12;

    double sampleRate = 44100.0;
    int32_t stages = 4;
    float period = 3.0f;
    dsp::LinearRamp depth{0.5f}, feedback{0.3f};
    double phase = 0.0, phaseInc = 0.0;
    double stateL[maxStages] = {}, stateR[maxStages] = {};
    double lastL = 0.0, lastR = 0.0;

    void prepare(double rate) noexcept override;
    void reset() noexcept override;
    void setParameters(int32_t newStages, float newPeriod, float newDepth, float newFeedback) noexcept;
    void process(float* left, float* right, int n) noexcept override;
    /** Its settings from the plain values of its parameter rows, in row order. */
    void set(const float* rowValues) noexcept override;
    bool settled() const noexcept override;
};
} // namespace vf::synth
