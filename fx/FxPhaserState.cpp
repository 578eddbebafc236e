/*
 * A stereo phaser. setParameters clamps the stage count, takes the period at once, and ramps depth
 * and feedback over one control block. For each sample, process runs a chain of first-order
 * allpasses per channel. Their shared coefficient follows an LFO, and the chain's last output is
 * fed back to its input. Either channel pointer may be null; that channel then runs on silence and
 * writes nothing.
 */
#include "fx/FxPhaserState.h"

#include "dsp/Truncation.h"
#include "fx/FxPhaserUnit.h"

#include "dsp/EngineSizes.h"
#include "fx/ModulationLfo.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vf::synth
{
void FxPhaserState::prepare(double rate) noexcept
{
    sampleRate = modulationRate(rate);
    phaseInc = lfoIncrement(period, sampleRate);
    reset();
}

void FxPhaserState::reset() noexcept
{
    depth.setNow(depth.target);
    feedback.setNow(feedback.target);
    phase = 0.0;
    std::fill(std::begin(stateL), std::end(stateL), 0.0);
    std::fill(std::begin(stateR), std::end(stateR), 0.0);
    lastL = lastR = 0.0;
}

void FxPhaserState::setParameters(int32_t newStages, float newPeriod, float newDepth, float newFeedback) noexcept
{
    // The clamp keeps the stage loop inside the 12-entry state arrays.
    stages = juce::jlimit(2, maxStages, newStages);
    period = newPeriod;
    phaseInc = lfoIncrement(period, sampleRate);
    depth.rampTo(newDepth, dsp::sizes::controlBlock);
    feedback.rampTo(newFeedback, dsp::sizes::controlBlock);
}

void FxPhaserState::process(float* left, float* right, int n) noexcept
{
    if (n <= 0)
        return;

    constexpr double pi = juce::MathConstants<double>::pi;
    const double fmax = 0.495 * sampleRate;
    const auto runChannel = [this, fmax](double(&state)[maxStages], double& last, float* samples, int i, double lfo,
                                         float depthNow, float feedbackNow)
    {
        // The corner is 200 × 30^x with x from 0 to 1. Depth 1 sweeps from 200 Hz to 6 kHz, and
        // depth 0 holds about 1095 Hz. The cap below half the rate keeps the tangent finite.
        const double f = std::min(fmax, 200.0 * std::pow(30.0, 0.5 + 0.5 * depthNow * lfo));
        const double c = std::tan(std::max(1.0, f) * pi / sampleRate);
        // This is the bilinear first-order allpass coefficient; each stage below applies it in
        // transposed form, with one state value per stage.
        const double a = (c - 1.0) / (c + 1.0);
        // A missing channel is silence in, nothing out.
        const double input = samples != nullptr ? samples[i] : 0.0;
        // The previous sample's chain output comes back at 0.9 times the feedback setting.
        double u = feedbackNow * 0.9 * last + input;
        for (int s = 0; s < stages; ++s)
        {
            const double y = a * u + state[s];
            state[s] = u - a * y;
            u = y;
        }
        last = u;
        if (samples != nullptr)
            samples[i] = static_cast<float>((u + input) * 0.5);
    };

    for (int i = 0; i < n; ++i)
    {
        const float depthNow = depth.advance();
        const float feedbackNow = feedback.advance();
        runChannel(stateL, lastL, left, i, std::sin(2.0 * pi * phase), depthNow, feedbackNow);
        runChannel(stateR, lastR, right, i, std::sin(2.0 * pi * (phase + 0.25)), depthNow, feedbackNow);
        advanceLfo(phase, phaseInc);
    }
}

void FxPhaserState::set(const float* rowValues) noexcept
{
    // The choice index, bounded to 0 through 4, picks the stage count that fxPhaserStages labels
    // at the same index.
    constexpr int32_t stageCounts[5] = {2, 4, 6, 8, 12};
    setParameters(stageCounts[dsp::truncateToInt(rowValues[0], 0, 4)], rowValues[1], rowValues[2] / 100.0f,
                  rowValues[3] / 100.0f);
}

bool FxPhaserState::settled() const noexcept
{
    return !depth.isGliding() && !feedback.isGliding();
}

std::unique_ptr<FxUnit> createFxPhaserState()
{
    return std::make_unique<FxPhaserState>();
}
} // namespace vf::synth
