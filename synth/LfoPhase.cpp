#include "synth/LfoPhase.h"

#include <cmath>

namespace vf::synth
{
namespace
{
// A full-scale step of a drawn shape takes this long at the output, so it never clicks.
constexpr double fullScaleSlewSeconds = 0.002;

double fraction(double x) noexcept
{
    return x - std::floor(x);
}

float endOfCycle(const LfoParams& settings, const LfoTable& table) noexcept
{
    return readLfoTable(table, settings.phase + 1.0 - 1e-9);
}
} // namespace

void LfoPhase::reset() noexcept
{
    phase = 0.0;
    finished = false;
    restart = true;
}

float LfoPhase::advance(const LfoParams& settings, const LfoTable& table, double s, double b, double q) noexcept
{
    float value;
    if (settings.oneShot && finished)
    {
        phase = 1.0;
        value = endOfCycle(settings, table);
    }
    else
    {
        const bool beatLocked = settings.global && settings.sync;
        if (beatLocked)
        {
            if (settings.syncBeats > 0.0)
                phase = q / settings.syncBeats;
        }
        else if (settings.sync)
            phase += settings.syncBeats > 0.0 ? b / settings.syncBeats : 0.0;
        else
            phase += settings.period > 0.0 ? s / settings.period : 0.0;

        if (settings.oneShot && phase >= 1.0)
        {
            finished = true;
            phase = 1.0;
            value = endOfCycle(settings, table);
        }
        else
        {
            if (!settings.oneShot && !beatLocked)
                phase = fraction(phase);
            value = readLfoTable(table, fraction(phase) + settings.phase);
        }
    }

    if (restart || s <= 0.0)
    {
        output = value;
        restart = false;
    }
    else
    {
        const float maxStep = (float) (s / fullScaleSlewSeconds);
        output += juce::jlimit(-maxStep, maxStep, value - output);
    }
    return output;
}

double LfoPhase::cyclePosition() const noexcept
{
    return finished ? 1.0 : fraction(phase);
}
} // namespace vf::synth
