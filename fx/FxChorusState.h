#pragma once

#include "fx/FxUnit.h"

#include "dsp/LinearRamp.h"
#include "dsp/RingBuffer.h"

#include <cstdint>

namespace vf::synth
{
/** The chorus: two to eight voices reading one mono line about 12 ms back, swung by one sine LFO
    at evenly spread phases and panned across the width. Returns the wet signal only. */
struct FxChorusState final : FxUnit
{
    double sampleRate = 44100.0;
    int32_t voices = 4;
    float period = 2.0f;
    double phaseInc = 0.0;
    double phase = 0.0;
    dsp::LinearRamp depth, width;
    dsp::RingBuffer<float> line;

    FxChorusState() noexcept;
    void prepare(double rate) override;
    void reset() noexcept override;
    void setParameters(int32_t newVoices, float newPeriod, float newDepth, float newWidth) noexcept;
    void process(float* left, float* right, int n) noexcept override;
    /** Its settings from the plain values of its parameter rows, in row order. */
    void set(const float* rowValues) noexcept override;
    bool settled() const noexcept override;
};
} // namespace vf::synth
