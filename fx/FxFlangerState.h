#pragma once

#include "fx/FxUnit.h"

#include "dsp/LinearRamp.h"
#include "dsp/RingBuffer.h"

#include <cstdint>

namespace vf::synth
{
/** The flanger: one short line per channel swept between 1 and 8 ms, the right channel a quarter
    cycle ahead, with soft-limited feedback. Returns the average of dry and wet. */
struct FxFlangerState final : FxUnit
{
    double sampleRate = 44100.0;
    dsp::RingBuffer<double> lineL, lineR;
    double phase = 0.0, phaseInc = 0.0;
    float period = 4.0f;
    dsp::LinearRampOf<double> depth{0.5}, feedback{0.4};

    void prepare(double rate) override;
    void reset() noexcept override;
    void setParameters(float newPeriod, float newDepth, float newFeedback) noexcept;
    void process(float* left, float* right, int n) noexcept override;
    /** Its settings from the plain values of its parameter rows, in row order. */
    void set(const float* rowValues) noexcept override;
    bool settled() const noexcept override;
};
} // namespace vf::synth
