#pragma once

#include "synth/EnvelopeGenerator.h"
#include "synth/LfoPhase.h"
#include "synth/ModulationDestinations.h"
#include "synth/RandomSource.h"

#include <cstdint>

namespace vf::synth
{
/** One of the engine's 32 voices: what it plays, its envelopes, its LFO and random instances and
    what the modulation wrote for it. A voice is free while its amplitude envelope is idle. */
struct Voice
{
    static constexpr int numModEnvelopes = 5;
    static constexpr int numLfos = 8;
    static constexpr int numRandomSources = 2;

    /** The flags the per-voice modulation pass sets, read by the next control block and the start. */
    enum ModFlag
    {
        envelopeModulated = 0,    // ENV1..ENV6 settings, 6 entries
        lfoRateModulated = 6,     // LFO 1..8 period or phase, 8 entries
        lfoFadeModulated = 14,    // LFO 1..8 fade, 8 entries
        randomRateModulated = 22, // random source 1..2 period, 2 entries
        oscPhaseModulated = 24,   // oscillator A..C start phase, 3 entries
        glideTimeModulated = 27,
        ampEnvelopeRestarted = 28, // set by the start, read by the envelope refresh
        numModFlags = 29
    };

    bool isSounding() const noexcept { return ampEnv.stage != EnvelopeStage::Idle; }

    int note = -1;
    bool held = false;
    uint64_t serial = 0; // the engine's start counter at this voice's last start
    EnvelopeGenerator ampEnv;
    EnvelopeGenerator modEnv[numModEnvelopes]; // ENV2..ENV6
    LfoPhase lfo[numLfos];
    RandomSource rnd[numRandomSources];
    float velocity = 0.0f;
    float releaseVelocity = 0.0f;
    float pressure = 0.0f; // polyphonic key pressure of this voice's note
    int channel = 1;
    double age = 0.0;    // seconds since the start
    float pitch = 60.0f; // semitones on the MIDI note scale, glide included
    float glideFrom = 60.0f;
    float glideTo = 60.0f;
    double glideTime = 0.0;
    double glideElapsed = 0.0;
    float lfoValue[numLfos] = {};
    float rndValue[numRandomSources] = {};
    float destValue[maxModDestinations] = {};
    bool destModulated[maxModDestinations] = {};
    bool modFlags[numModFlags] = {};
};
} // namespace vf::synth
