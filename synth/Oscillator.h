#pragma once

#include "synth/EngineParams.h"
#include "synth/MipTable.h"
#include "synth/Voice.h"

namespace vf::synth
{
/** What the oscillators take from the engine: the three tables (each may be null), the base
    rate, and the control clock's position at the start of the call. */
struct OscillatorContext
{
    const MipTable* const* tables = nullptr;
    double sampleRate = 48000.0;
    int controlPos = 0;
};

/** Renders the voice's oscillators whose bit is set in mask for count samples at rate (the base
    rate times the call's factor), adding each into its own pair of buses: left[i] and right[i]
    for oscillator i. blockStart marks the first chunk of a control block, where the ramps toward
    the new position, level and warp amounts are set up. Audio thread; never allocates. */
void renderOscillators(const OscillatorContext& context, Voice& voice, const EngineParams& own, float* const* left,
                       float* const* right, int count, double rate, bool blockStart, int mask) noexcept;
} // namespace vf::synth
