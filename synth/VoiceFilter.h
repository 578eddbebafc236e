#pragma once

#include "synth/Decimator2x.h"
#include "synth/EngineParams.h"
#include "synth/FilterState.h"
#include "synth/HalfBandFilter.h"

namespace vf::synth
{
/** What one voice filter needs for one chunk at the filter rate. */
struct VoiceFilterContext
{
    const EngineParams& params;          // the voice's modulated copy
    float keyOctaves = 0.0f;             // octaves of the played pitch above middle C, glide and bend included
    FilterState (*filters)[2] = nullptr; // the voice's filters: [filter][left, right]
    double filterRate = 48000.0;
    bool blockStart = false;
    int factor = 1;                             // filter rate / base rate: 1, 2 or 4
    int count = 0;                              // base-rate samples; the buffers hold count x factor
    bool mono = false;                          // only the left channel runs: the right one is known to be its copy
    const FilterParams* filterParams = nullptr; // in place of params.filter when set (two entries)
};

/** The settings a voice filter runs with: its parameters, the cutoff moved by key tracking. */
FilterSettings voiceFilterSettings(const FilterParams& f, float keyOctaves) noexcept;

/** Brings both channels of a filter input from the base rate to factor times it (1, 2 or 4),
    each channel through its own stages ([0] left, [1] right): count samples in, count x factor out. */
void upsampleToFilterRate(HalfBandFilter<8> (&first)[2], HalfBandFilter<5> (&second)[2], const float* inLeft,
                          const float* inRight, float* outLeft, float* outRight, int count, int factor) noexcept;

/** The same for one channel, through the left stages ([0]) alone. */
void upsampleToFilterRate(HalfBandFilter<8> (&first)[2], HalfBandFilter<5> (&second)[2], const float* in, float* out,
                          int count, int factor) noexcept;

/** Brings the filter section's stereo output from factor times the base rate back to it: each
    input holds count x factor samples (and is used as scratch), each output receives count. */
void decimateFromFilterRate(HalfBandFilter<5>& halfBandLeft, HalfBandFilter<5>& halfBandRight,
                            Decimator2x& decimatorLeft, Decimator2x& decimatorRight, float* left, float* right,
                            float* outLeft, float* outRight, int count, int factor) noexcept;

/** The same for one channel. */
void decimateFromFilterRate(HalfBandFilter<5>& halfBand, Decimator2x& decimator, float* in, float* out, int count,
                            int factor) noexcept;
} // namespace vf::synth
