#pragma once

#include <cstdint>
#include <vector>

namespace vf::synth
{
/** The chorus: two to eight voices reading one mono line about 12 ms back, swung by one sine LFO
    at evenly spread phases and panned across the width. Returns the wet signal only. */
struct FxChorusState
{
    double sampleRate = 44100.0;
    int32_t voices = 4;
    float period = 2.0f;
    double phaseInc = 0.0;
    double phase = 0.0;
    float depth = 0.4f, depthTarget = 0.4f, depthStep = 0.0f;
    float width = 0.8f, widthTarget = 0.8f, widthStep = 0.0f;
    int32_t rampLeft = 0;
    std::vector<float> line;
    int32_t length = 0;
    int32_t mask = 0;
    int32_t writePos = 0;

    void prepare(double rate);
    void reset() noexcept;
    void setParameters(int32_t newVoices, float newPeriod, float newDepth, float newWidth) noexcept;
    void process(float* left, float* right, int n) noexcept;
};
} // namespace vf::synth
