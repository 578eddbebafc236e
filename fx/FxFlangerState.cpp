#include "fx/FxFlangerState.h"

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

void FxFlangerState::prepare(double rate)
{
    sampleRate = modulationRate(rate);
    const double needed = std::ceil(0.02 * sampleRate + 4.0);
    length = 2;
    while (length < needed)
        length *= 2;
    mask = length - 1;
    lineL.assign(static_cast<size_t>(length), 0.0);
    lineR.assign(static_cast<size_t>(length), 0.0);
    phaseInc = lfoIncrement(period, sampleRate);
    reset();
}

void FxFlangerState::reset() noexcept
{
    depth = depthTarget;
    feedback = feedbackTarget;
    depthStep = feedbackStep = 0.0;
    rampLeft = 0;
    phase = 0.0;
    writePos = 0;
    std::fill(lineL.begin(), lineL.end(), 0.0);
    std::fill(lineR.begin(), lineR.end(), 0.0);
}

void FxFlangerState::setParameters(float newPeriod, float newDepth, float newFeedback) noexcept
{
    depthTarget = juce::jlimit(0.0f, 1.0f, newDepth);
    feedbackTarget = juce::jlimit(-1.0f, 1.0f, newFeedback);
    period = newPeriod;
    phaseInc = lfoIncrement(period, sampleRate);
    depthStep = (depthTarget - depth) / rampSamples;
    feedbackStep = (feedbackTarget - feedback) / rampSamples;
    rampLeft = rampSamples;
}

void FxFlangerState::process(float* left, float* right, int n) noexcept
{
    if (left == nullptr || right == nullptr || n <= 0 || length <= 0)
        return;

    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    const auto runChannel = [this](std::vector<double>& line, float& sample, double lfo)
    {
        const double d = sampleRate * (0.001 + 0.007 * depth * (0.5 + 0.5 * lfo));
        const double whole = std::floor(d);
        const double f = d - whole;
        const int i = static_cast<int>(whole);
        const double wet = line[static_cast<size_t>((writePos - i) & mask)] * (1.0 - f) +
                           line[static_cast<size_t>((writePos - i - 1) & mask)] * f;
        const double input = sample;
        line[static_cast<size_t>(writePos)] = std::tanh(feedback * 0.95 * wet) + input;
        sample = static_cast<float>((input + wet) * 0.5);
    };

    for (int k = 0; k < n; ++k)
    {
        if (rampLeft > 0)
        {
            depth += depthStep;
            feedback += feedbackStep;
            if (--rampLeft == 0)
            {
                depth = depthTarget;
                feedback = feedbackTarget;
            }
        }
        runChannel(lineL, left[k], std::sin(twoPi * phase));
        runChannel(lineR, right[k], std::sin(twoPi * (phase + 0.25)));
        writePos = (writePos + 1) & mask;
        advanceLfo(phase, phaseInc);
    }
}
} // namespace vf::synth
