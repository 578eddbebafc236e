#include "fx/FxChorusState.h"

#include "fx/ModulationLfo.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vf::synth
{
namespace
{
constexpr int rampSamples = 32;
}

void FxChorusState::prepare(double rate)
{
    sampleRate = modulationRate(rate);
    length = 1;
    while (length < std::ceil(0.05 * sampleRate + 4.0))
        length *= 2;
    mask = length - 1;
    line.assign(static_cast<size_t>(length), 0.0f);
    phaseInc = lfoIncrement(period, sampleRate);
    reset();
}

void FxChorusState::reset() noexcept
{
    depth = depthTarget;
    width = widthTarget;
    depthStep = widthStep = 0.0f;
    rampLeft = 0;
    phase = 0.0;
    writePos = 0;
    std::fill(line.begin(), line.end(), 0.0f);
}

void FxChorusState::setParameters(int32_t newVoices, float newPeriod, float newDepth, float newWidth) noexcept
{
    voices = juce::jlimit(2, 8, newVoices);
    period = newPeriod;
    phaseInc = lfoIncrement(period, sampleRate);
    depthTarget = newDepth;
    widthTarget = newWidth;
    depthStep = (depthTarget - depth) / rampSamples;
    widthStep = (widthTarget - width) / rampSamples;
    rampLeft = rampSamples;
}

void FxChorusState::process(float* left, float* right, int n) noexcept
{
    if (n <= 0 || left == nullptr || right == nullptr || line.empty())
        return;

    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double quarterPi = juce::MathConstants<double>::pi / 4.0;
    const int count = voices;
    const double spread = count > 1 ? 1.0 / (count - 1) : 0.0;
    const double makeUp = std::sqrt(2.0 / count);
    double panL[8], panR[8];
    float pannedWidth = -1.0f;

    for (int i = 0; i < n; ++i)
    {
        if (rampLeft > 0)
        {
            depth += depthStep;
            width += widthStep;
            if (--rampLeft == 0)
            {
                depth = depthTarget;
                width = widthTarget;
                depthStep = widthStep = 0.0f;
            }
        }

        // The pan law only changes with the width.
        if (width != pannedWidth)
        {
            pannedWidth = width;
            for (int j = 0; j < count; ++j)
            {
                const double angle = ((2.0 * j * spread - 1.0) * width + 1.0) * quarterPi;
                panL[j] = std::cos(angle);
                panR[j] = std::sin(angle);
            }
        }

        line[static_cast<size_t>(writePos)] = (left[i] + right[i]) * 0.5f;

        double sumL = 0.0, sumR = 0.0;
        for (int j = 0; j < count; ++j)
        {
            double t = static_cast<double>(j) / count + phase;
            t -= std::floor(t);
            const double d = (0.012 + 0.008 * depth * std::sin(twoPi * t)) * sampleRate;
            const double p = writePos - std::max(0.0, d);
            const double i0 = std::floor(p);
            const double f = p - i0;
            const int index = static_cast<int>(i0) & mask;
            const auto sample = static_cast<float>(line[static_cast<size_t>(index)] * (1.0 - f) +
                                                   line[static_cast<size_t>((index + 1) & mask)] * f);
            sumL += panL[j] * sample;
            sumR += panR[j] * sample;
        }
        left[i] = static_cast<float>(sumL * makeUp);
        right[i] = static_cast<float>(sumR * makeUp);

        writePos = (writePos + 1) & mask;
        advanceLfo(phase, phaseInc);
    }
}
} // namespace vf::synth
