#pragma once

#include <cstdint>
#include <vector>

namespace vf::synth
{
/** The flanger: one short line per channel swept between 1 and 8 ms, the right channel a quarter
    cycle ahead, with soft-limited feedback. Returns the average of dry and wet. */
struct FxFlangerState
{
    double sampleRate = 44100.0;
    int32_t length = 0;
    int32_t mask = 0;
    int32_t writePos = 0;
    std::vector<double> lineL, lineR;
    double phase = 0.0, phaseInc = 0.0;
    float period = 4.0f;
    double depth = 0.5, depthTarget = 0.5, depthStep = 0.0;
    double feedback = 0.4, feedbackTarget = 0.4, feedbackStep = 0.0;
    int32_t rampLeft = 0;

    void prepare(double rate);
    void reset() noexcept;
    void setParameters(float newPeriod, float newDepth, float newFeedback) noexcept;
    void process(float* left, float* right, int n) noexcept;
};
} // namespace vf::synth
