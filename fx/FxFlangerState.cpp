/*
 * A stereo flanger with one delay line per channel. prepare sizes the lines and resets them.
 * setParameters takes a new period at once and ramps depth and feedback over one control block.
 * process reads each line at an LFO-swept distance, feeds a soft-limited copy of the wet signal
 * back in, and writes the average of dry and wet. process does nothing until prepare has sized the
 * lines.
 */
#include "fx/FxFlangerState.h"

#include "fx/FxFlangerUnit.h"

#include "dsp/EngineSizes.h"
#include "fx/ModulationLfo.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vf::synth
{
void FxFlangerState::prepare(double rate)
{
    sampleRate = modulationRate(rate);
    // The 8 ms sweep with room to spare, plus the interpolator's reach.
    lineL.resize(0.02 * sampleRate + 4.0);
    // At a rate of 48000 each line holds 0.02 × 48000 + 4 = 964 samples, while the longest read is
    // 8 ms, or 384 samples.
    lineR.resize(0.02 * sampleRate + 4.0);
    phaseInc = lfoIncrement(period, sampleRate);
    reset();
}

void FxFlangerState::reset() noexcept
{
    // Jumping the ramps to their targets stops a restarted flanger from gliding in from old
    // settings.
    depth.setNow(depth.target);
    feedback.setNow(feedback.target);
    phase = 0.0;
    lineL.clear();
    lineR.clear();
}

void FxFlangerState::setParameters(float newPeriod, float newDepth, float newFeedback) noexcept
{
    period = newPeriod;
    phaseInc = lfoIncrement(period, sampleRate);
    depth.rampTo(juce::jlimit(0.0f, 1.0f, newDepth), dsp::sizes::controlBlock);
    feedback.rampTo(juce::jlimit(-1.0f, 1.0f, newFeedback), dsp::sizes::controlBlock);
}

void FxFlangerState::process(float* left, float* right, int n) noexcept
{
    if (left == nullptr || right == nullptr || n <= 0 || lineL.empty())
        return;

    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    const auto runChannel =
        [this](dsp::RingBuffer<double>& line, float& sample, double lfo, double depthNow, double feedbackNow)
    {
        // The delay is 1 ms plus up to 7 ms. For example, depth 0.5 at the LFO's peak gives 1 + 7
        // × 0.5 × 1 = 4.5 ms.
        const double wet = line.readBehind(sampleRate * (0.001 + 0.007 * depthNow * (0.5 + 0.5 * lfo)));
        const double input = sample;
        // tanh keeps the recirculated part within ±1, whatever the feedback setting.
        line.write(std::tanh(feedbackNow * 0.95 * wet) + input);
        sample = static_cast<float>((input + wet) * 0.5);
    };

    for (int k = 0; k < n; ++k)
    {
        const double depthNow = depth.advance();
        const double feedbackNow = feedback.advance();
        runChannel(lineL, left[k], std::sin(twoPi * phase), depthNow, feedbackNow);
        runChannel(lineR, right[k], std::sin(twoPi * (phase + 0.25)), depthNow, feedbackNow);
        lineL.advance();
        lineR.advance();
        advanceLfo(phase, phaseInc);
    }
}

void FxFlangerState::set(const float* rowValues) noexcept
{
    // The depth and feedback rows hold percentages; the period row goes through unchanged.
    setParameters(rowValues[0], rowValues[1] / 100.0f, rowValues[2] / 100.0f);
}

bool FxFlangerState::settled() const noexcept
{
    return !depth.isGliding() && !feedback.isGliding();
}

std::unique_ptr<FxUnit> createFxFlangerState()
{
    return std::make_unique<FxFlangerState>();
}
} // namespace vf::synth
