#pragma once

#include "synth/EngineParams.h"
#include "synth/MipTable.h"
#include "synth/OscillatorState.h"

namespace vf::synth
{
/** Brings the oscillator's unison tables (increments, mip levels, gains, sides) up to date for
    the note, the oscillator's settings, the call's rate and the warps' bandwidth factor. Rebuilds
    only when an input differs from what they were built for. Never allocates.
    A lone PWM passes its first half so fast at high notes that a copy holds that half's mean and
    reads its wave only at the speed of the second half (below 1): a copy whose cycles per sample
    exceed holdAbove (0: none) takes the level for its own frequency, not for PWM's bandwidth. */
void updateUnison(OscillatorState& s, const OscParams& o, const MipTable& table, int note, double rate,
                  double bandwidth, double holdAbove = 0.0) noexcept;

/** The stack's extra semitones for copy i: octaves or fifths on odd copies, or the chord 0 4 7 12. */
float unisonStackOffset(int stack, int copy) noexcept;
} // namespace vf::synth
