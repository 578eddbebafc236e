#include "synth/RandomSource.h"

#include "dsp/Random48.h"

#include <algorithm>
#include <cmath>

namespace vf::synth
{
namespace
{
// Very short periods would need more draws than a block can afford; the rest are dropped.
constexpr int maxDrawsPerBlock = 64;
// The S&H ramp after a draw: a quarter of the step, at most this long.
constexpr double longestHoldRamp = 0.01;
} // namespace

void RandomSource::seed(uint64_t seedValue) noexcept
{
    state = dsp::Random48::nextState(seedValue);
    phase = 0.0;
    started = true;
    previous = next = (float) dsp::Random48::valueOf(state);
}

void RandomSource::draw() noexcept
{
    previous = next;
    state = dsp::Random48::nextState(state);
    next = (float) dsp::Random48::valueOf(state);
}

float RandomSource::advance(const RandomParams& settings, double s, double b, double q) noexcept
{
    return outputAt(settings, s, b, step(settings, s, b, q));
}

double RandomSource::stepBy(const RandomParams& settings, double increment, double q) noexcept
{
    if (!started)
    {
        phase = 0.0;
        state = 11;
        previous = next = 0.0f;
        started = true;
    }

    double d;
    if (settings.global && settings.sync)
    {
        // Locked to the host's beat: one draw per step boundary crossed since the last block.
        if (settings.syncBeats > 0.0)
        {
            const double n = q / settings.syncBeats;
            const double crossed = std::abs(std::floor(n) - std::floor(phase));
            for (int i = 0; i < std::min(crossed, (double) maxDrawsPerBlock); ++i)
                draw();
            phase = n;
        }
        d = phase - std::floor(phase);
    }
    else
    {
        phase += increment;
        for (int i = 0; i < maxDrawsPerBlock && phase >= 1.0; ++i)
        {
            draw();
            phase -= 1.0;
        }
        if (phase >= 1.0)
            phase -= std::floor(phase);
        d = phase - std::floor(phase);
    }
    return d;
}

float RandomSource::outputAt(const RandomParams& settings, double s, double b, double d) const noexcept
{
    const double from = previous, to = next;
    if (settings.smooth)
        return (float) (from + (to - from) * (0.5 - 0.5 * std::cos(juce::MathConstants<double>::pi * d)));

    const double length = settings.sync && b > 0.0 ? s * settings.syncBeats / b : settings.period;
    const double ramp = std::min(0.25 * length, longestHoldRamp);
    if (ramp > 0.0 && length * d < ramp)
        return (float) (from + (to - from) * (length * d / ramp));
    return next;
}
} // namespace vf::synth
