#pragma once

#include "synth/EngineParams.h"
#include "synth/LfoCurve.h"

#include <cmath>

namespace vf::synth
{
/** A full-scale step of a drawn shape takes this long at an LFO's output, so it never clicks. */
constexpr double lfoFullScaleSlewSeconds = 0.002;

/** The running state of one LFO instance (one per voice, or the engine's global one). */
struct LfoPhase
{
    /** Back to the start of the cycle; the next output is taken without slew. */
    void reset() noexcept;

    /** Advances one control block (s seconds, b quarter notes, ending at beat position q) and
        returns the slew-limited output. */
    float advance(const LfoParams& settings, const LfoTable& table, double s, double b, double q) noexcept
    {
        return advanceBy(settings, increment(settings, s, b), table, s, q);
    }

    /** The phase an instance under these settings moves in one control block of s seconds and
        b quarter notes (0 when beat-locked or stopped): the same for every instance with the
        same settings, so the voices' loop takes it once per LFO. */
    static double increment(const LfoParams& settings, double s, double b) noexcept
    {
        if (settings.global && settings.sync)
            return 0.0;
        if (settings.sync)
            return settings.syncBeats > 0.0 ? b / settings.syncBeats : 0.0;
        return settings.period > 0.0 ? s / settings.period : 0.0;
    }

    /** advance, with the block's increment already taken from the same settings. */
    inline float advanceBy(const LfoParams& settings, double step, const LfoTable& table, double s,
                           double q) noexcept;

    /** Where in its cycle the LFO stands, 0..1; a finished one-shot stands at the end, 1. */
    double cyclePosition() const noexcept;

    double phase = 0.0; // wrapped to 0..1, except a GLOBAL synced instance, which counts cycles
    bool finished = false;
    float output = 0.0f;
    bool restart = true;
};

float LfoPhase::advanceBy(const LfoParams& settings, double step, const LfoTable& table, double s, double q) noexcept
{

    float value;
    if (settings.oneShot && finished)
    {
        phase = 1.0;
        value = readLfoTable(table, settings.phase + 1.0 - 1e-9);
    }
    else
    {
        const bool beatLocked = settings.global && settings.sync;
        if (beatLocked)
        {
            if (settings.syncBeats > 0.0)
                phase = q / settings.syncBeats;
        }
        else
            phase += step;

        if (settings.oneShot && phase >= 1.0)
        {
            finished = true;
            phase = 1.0;
            value = readLfoTable(table, settings.phase + 1.0 - 1e-9);
        }
        else
        {
            if (!settings.oneShot && !beatLocked)
                phase = phase - std::floor(phase);
            value = readLfoTable(table, (phase - std::floor(phase)) + settings.phase);
        }
    }

    if (restart || s <= 0.0)
    {
        output = value;
        restart = false;
    }
    else
    {
        const float maxStep = (float) (s / lfoFullScaleSlewSeconds);
        const float move = value - output;
        output += move < -maxStep ? -maxStep : (maxStep < move ? maxStep : move);
    }
    return output;
}
} // namespace vf::synth
