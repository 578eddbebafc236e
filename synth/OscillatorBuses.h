#pragma once

#include "synth/Oscillator.h"
#include "synth/VoiceBus.h"

namespace vf::synth
{
/** The oscillators' stage of a voice chunk: each oscillator that is on, into its bus pair on the
    sets of buses the voice's sections read. A voice with oversampled oscillators renders them
    first at their rate and decimates them into the base-rate buses, then the rest at the base
    rate. Audio thread; never allocates. */
void renderOscillatorBuses(const OscillatorContext& context, Voice& voice, const EngineParams& p, VoiceBuses& buses,
                           int count, bool blockStart) noexcept;
} // namespace vf::synth
