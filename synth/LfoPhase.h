#pragma once

#include "synth/EngineParams.h"
#include "synth/LfoCurve.h"

namespace vf::synth
{
/** The running state of one LFO instance (one per voice, or the engine's global one). */
struct LfoPhase
{
    /** Back to the start of the cycle; the next output is taken without slew. */
    void reset() noexcept;

    /** Advances one control block (s seconds, b quarter notes, ending at beat position q) and
        returns the slew-limited output. */
    float advance(const LfoParams& settings, const LfoTable& table, double s, double b, double q) noexcept;

    /** Where in its cycle the LFO stands, 0..1; a finished one-shot stands at the end, 1. */
    double cyclePosition() const noexcept;

    double phase = 0.0; // wrapped to 0..1, except a GLOBAL synced instance, which counts cycles
    bool finished = false;
    float output = 0.0f;
    bool restart = true;
};
} // namespace vf::synth
