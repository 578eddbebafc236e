/*
 * Runs a mono-fed chorus: each sample writes the left-right average into one ring, then reads
 * every voice at a delay of 12 ms plus 8 ms times depth times a sine whose phase is offset by
 * j/count. Each voice is panned with a constant-power law across the width, and the sum is scaled
 * down by the voice count. The prepare() call sizes the ring and LFO step, then resets;
 * setParameters() ramps depth and width over one control block.
 */
#include "fx/FxChorusState.h"

#include "dsp/Truncation.h"
#include "fx/FxChorusUnit.h"

#include "dsp/EngineSizes.h"
#include "fx/ModulationLfo.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vf::synth
{
FxChorusState::FxChorusState() noexcept : depth(0.4f), width(0.8f) {}

void FxChorusState::prepare(double rate)
{
    sampleRate = modulationRate(rate);
    // 50 ms of swing room plus the interpolator's reach.
    line.resize(0.05 * sampleRate + 4.0);
    phaseInc = lfoIncrement(period, sampleRate);
    reset();
}

void FxChorusState::reset() noexcept
{
    // Snaps both ramps to their targets so no glide carries across a reset.
    depth.setNow(depth.target);
    width.setNow(width.target);
    phase = 0.0;
    line.clear();
}

void FxChorusState::setParameters(int32_t newVoices, float newPeriod, float newDepth, float newWidth) noexcept
{
    voices = juce::jlimit(2, 8, newVoices);
    period = newPeriod;
    phaseInc = lfoIncrement(period, sampleRate);
    depth.rampTo(newDepth, dsp::sizes::controlBlock);
    width.rampTo(newWidth, dsp::sizes::controlBlock);
}

void FxChorusState::process(float* left, float* right, int n) noexcept
{
    if (n <= 0 || left == nullptr || right == nullptr || line.empty())
        return;

    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double quarterPi = juce::MathConstants<double>::pi / 4.0;
    const int count = voices;
    const double spread = count > 1 ? 1.0 / (count - 1) : 0.0;
    // Keeps the summed level roughly steady as voices are added: 4 voices give sqrt(0.5), about
    // 0.707.
    const double makeUp = std::sqrt(2.0 / count);
    double panL[8], panR[8];
    float pannedWidth = -1.0f;

    for (int i = 0; i < n; ++i)
    {
        const float depthNow = depth.advance();
        const float widthNow = width.advance();

        // The pan law only changes with the width.
        if (widthNow != pannedWidth)
        {
            pannedWidth = widthNow;
            for (int j = 0; j < count; ++j)
            {
                // Spreads voices from -width to +width around the centre: with 4 voices at width
                // 1, voice 0 gets angle 0 (left only) and voice 3 gets pi/2 (right only); at width
                // 0 every voice sits at pi/4.
                const double angle = ((2.0 * j * spread - 1.0) * widthNow + 1.0) * quarterPi;
                panL[j] = std::cos(angle);
                panR[j] = std::sin(angle);
            }
        }

        line.write((left[i] + right[i]) * 0.5f);

        double sumL = 0.0, sumR = 0.0;
        for (int j = 0; j < count; ++j)
        {
            double t = static_cast<double>(j) / count + phase;
            t -= std::floor(t);
            // At depth 1 the delay swings from 4 ms to 20 ms, which at 48 kHz is 576 ± 384
            // samples, well inside the 50 ms ring.
            const double d = (0.012 + 0.008 * depthNow * std::sin(twoPi * t)) * sampleRate;
            const auto sample = static_cast<float>(line.readAt(line.writePosition() - std::max(0.0, d)));
            sumL += panL[j] * sample;
            sumR += panR[j] * sample;
        }
        left[i] = static_cast<float>(sumL * makeUp);
        right[i] = static_cast<float>(sumR * makeUp);

        line.advance();
        advanceLfo(phase, phaseInc);
    }
}

void FxChorusState::set(const float* rowValues) noexcept
{
    // Depth and width rows hold percentages, so they are divided by 100 to become 0..1 ramp
    // targets.
    setParameters(dsp::truncateToInt(rowValues[0]), rowValues[1], rowValues[2] / 100.0f, rowValues[3] / 100.0f);
}

bool FxChorusState::settled() const noexcept
{
    return !depth.isGliding() && !width.isGliding();
}

std::unique_ptr<FxUnit> createFxChorusState()
{
    return std::make_unique<FxChorusState>();
}
} // namespace vf::synth
