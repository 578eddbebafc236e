#pragma once

#include "synth/EngineParams.h"

#include <cstdint>

namespace vf::synth
{
/** The running state of one random source: a new value per cycle from the shared 48-bit
    generator, held with a short ramp (S&H) or joined by a cosine glide (SMOOTH). */
struct RandomSource
{
    /** Starts the generator from a seed: its first value is both the previous and the next one. */
    void seed(uint64_t seedValue) noexcept;

    /** Advances one control block (s seconds, b quarter notes, ending at beat position q) and
        returns the output. A source that was never seeded starts from state 11 here. */
    float advance(const RandomParams& settings, double s, double b, double q) noexcept;

    /** The stepping part of advance: moves the phase, draws, and returns the position 0..1
        within the current step. */
    double step(const RandomParams& settings, double s, double b, double q) noexcept
    {
        return stepBy(settings, increment(settings, s, b), q);
    }

    /** The phase a free-running source under these settings moves in one control block of s
        seconds and b quarter notes: the same for every instance, so the voices' loop takes it
        once per source. */
    static double increment(const RandomParams& settings, double s, double b) noexcept
    {
        if (settings.sync)
            return settings.syncBeats > 0.0 ? b / settings.syncBeats : 0.0;
        return settings.period > 0.0 ? s / settings.period : 0.0;
    }

    /** step, with the block's increment already taken from the same settings. */
    double stepBy(const RandomParams& settings, double increment, double q) noexcept;
    /** The output part of advance, at position d within the current step: what advance returns
        after its step. Reads nothing that the next step changes before it is needed. */
    float outputAt(const RandomParams& settings, double s, double b, double d) const noexcept;

    uint64_t state = 0;
    double phase = 0.0; // position in the current step; a value is drawn each time it passes 1
    float previous = 0.5f;
    float next = 0.5f;
    bool started = false;

private:
    void draw() noexcept;
};
} // namespace vf::synth
