#pragma once

#include "dsp/EngineSizes.h"
#include "dsp/Decimator2x.h"
#include "synth/EnvelopeGenerator.h"
#include "dsp/FilterState.h"
#include "dsp/HalfBandFilter.h"
#include "synth/LfoPhase.h"
#include "synth/ModulationDestinations.h"
#include "synth/OscillatorState.h"
#include "synth/RandomSource.h"

#include <cstdint>

namespace vf::synth
{
/** What a voice's filter section runs: each filter's switch, type, mode and comb polarity, and
    whether its buses carry the oscillators placed by their PAN (left and right) rather than the
    two unison sides. A change under a sounding voice crossfades from one to the next. */
struct SectionConfig
{
    bool on[2] = {false, false};
    int32_t type[2] = {0, 0};
    int32_t mode[2] = {0, 0};
    bool polarity[2] = {false, false};
    bool placed = false;

    bool filtering() const noexcept { return on[0] || on[1]; }
    bool operator==(const SectionConfig& o) const noexcept
    {
        for (int f = 0; f < 2; ++f)
            if (on[f] != o.on[f] || type[f] != o.type[f] || mode[f] != o.mode[f] || polarity[f] != o.polarity[f])
                return false;
        return placed == o.placed;
    }
    bool operator!=(const SectionConfig& o) const noexcept { return !(*this == o); }
};

/** A second set of the filter section's states: the section a crossfade goes to. */
struct SectionStates
{
    dsp::HalfBandFilter<8> up8[2][2];
    dsp::HalfBandFilter<5> up5[2][2];
    dsp::FilterState filters[2][2];
    dsp::HalfBandFilter<5> halfBand[2];
    dsp::Decimator2x decimator[2];
    bool mono = true;
};

/** One of the engine's 32 voices: what it plays, its oscillators, filters and resampler states,
    its envelopes, its LFO and random instances and what the modulation wrote for it. A voice is
    free while its amplitude envelope is idle. Audio thread only. */
struct Voice
{
    static constexpr int numOscillators = 3;
    static constexpr int numBuses = 4; // FILTER 1, FILTER 2, BOTH, DIRECT
    static constexpr int numModEnvelopes = 5;
    static constexpr int numLfos = dsp::sizes::numLfos;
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

    int32_t note = -1;
    bool held = false;
    uint64_t serial = 0;         // the engine's start counter at this voice's last start
    int32_t oversampling = 1;    // oscillator rate factor 1, 2, 4 or 8, fixed at the start
    int32_t oversampledOscs = 7; // oscillators at that rate: bit 0 A, bit 1 B, bit 2 C
    EnvelopeGenerator ampEnv;
    OscillatorState osc[numOscillators];
    float subPhase = 0.0f;
    float pinkState[3] = {};
    float coloredState = 0.0f;
    dsp::HalfBandFilter<5> oscHalfBandTop[numBuses][2]; // 8x to 4x of the oscillator buses, per channel
    dsp::HalfBandFilter<5> oscHalfBand[numBuses][2];    // 4x to 2x
    dsp::Decimator2x oscDecimator[numBuses][2];      // 2x to the base rate
    dsp::FilterState filters[2][2];                  // filter 1 and 2, left and right
    int32_t filterOversampling = 1;             // filter section rate factor, taken at the start
    dsp::HalfBandFilter<8> filterUp8[2][2];          // first doubling into the filter rate, per input and channel
    dsp::HalfBandFilter<5> filterUp5[2][2];          // second doubling (4x only)
    dsp::HalfBandFilter<5> filterHalfBand[2];        // 4x to 2x out of the filter rate
    dsp::Decimator2x filterDecimator[2];             // 2x to the base rate
    EnvelopeGenerator modEnv[numModEnvelopes];  // ENV2..ENV6
    LfoPhase lfo[numLfos];
    RandomSource rnd[numRandomSources];
    float velocity = 0.0f;
    float releaseVelocity = 0.0f;
    float pressure = 0.0f; // polyphonic key pressure of this voice's note
    int32_t channel = 1;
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
    bool anyDestModulated = true; // destModulated may hold a set entry (false: all clear)
    bool modFlags[numModFlags] = {};
    // True while the filter section has had the same input on both channels since the start: its
    // right-channel states then equal the left ones, and only the left channel runs.
    bool filterMono = true;

    // Crossfades of the filter section between configurations (filter switch, type, mode,
    // polarity, placed or side buses). The states above run `section`; while `sectionFade` counts
    // down, `incoming` runs `incomingSection` beside them, and at the end the two sets change places.
    SectionConfig section;
    SectionConfig incomingSection;
    SectionStates incoming;
    int32_t sectionFade = 0;   // base-rate samples left of the crossfade; 0: none
    bool sectionTaken = false; // `section` was taken from the parameters since the start
    // The oscillator buses' decimators for placed buses.
    dsp::HalfBandFilter<5> oscHalfBandTopPlaced[numBuses][2];
    dsp::HalfBandFilter<5> oscHalfBandPlaced[numBuses][2];
    dsp::Decimator2x oscDecimatorPlaced[numBuses][2];
};
} // namespace vf::synth
