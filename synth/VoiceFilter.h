#pragma once

#include "dsp/Decimator2x.h"
#include "dsp/FilterState.h"
#include "dsp/HalfBandFilter.h"
#include "synth/EngineParams.h"
#include "synth/Voice.h"

#include <algorithm>
#include <cmath>

namespace vf::synth
{
/** What one voice filter needs for one chunk at the filter rate. */
struct VoiceFilterContext
{
    const EngineParams& params;               // the voice's modulated copy
    float keyOctaves = 0.0f;                  // octaves of the played pitch above middle C, glide and bend included
    dsp::FilterState (*filters)[2] = nullptr; // the voice's filters: [filter][left, right]
    double filterRate = 48000.0;
    bool blockStart = false;
    int factor = 1;                             // filter rate / base rate: 1, 2 or 4
    int count = 0;                              // base-rate samples; the buffers hold count x factor
    bool mono = false;                          // only the left channel runs: the right one is known to be its copy
    const FilterParams* filterParams = nullptr; // in place of params.filter when set (two entries)
};

/** The settings a voice filter runs with: its parameters, the cutoff moved by key tracking. */
dsp::FilterSettings voiceFilterSettings(const FilterParams& f, float keyOctaves) noexcept;

/** Sets filter 0 or 1 of a voice up for a chunk: a new type starts its model from silence at
    once; at the start of a control block a running model glides to the new settings. */
void configureVoiceFilter(const VoiceFilterContext& context, int filter) noexcept;

/** Brings both channels of a filter input from the base rate to factor times it (1, 2 or 4),
    each channel through its own stages ([0] left, [1] right): count samples in, count x factor out. */
void upsampleToFilterRate(dsp::HalfBandFilter<8> (&first)[2], dsp::HalfBandFilter<5> (&second)[2], const float* inLeft,
                          const float* inRight, float* outLeft, float* outRight, int count, int factor) noexcept;

/** The same for one channel, through the left stages ([0]) alone. */
void upsampleToFilterRate(dsp::HalfBandFilter<8> (&first)[2], dsp::HalfBandFilter<5> (&second)[2], const float* in,
                          float* out, int count, int factor) noexcept;

/** Brings the filter section's stereo output from factor times the base rate back to it: each
    input holds count x factor samples (and is used as scratch), each output receives count. */
void decimateFromFilterRate(dsp::HalfBandFilter<5>& halfBandLeft, dsp::HalfBandFilter<5>& halfBandRight,
                            dsp::Decimator2x& decimatorLeft, dsp::Decimator2x& decimatorRight, float* left,
                            float* right, float* outLeft, float* outRight, int count, int factor) noexcept;

/** The same for one channel. */
void decimateFromFilterRate(dsp::HalfBandFilter<5>& halfBand, dsp::Decimator2x& decimator, float* in, float* out,
                            int count, int factor) noexcept;
/** The filter section's configuration the parameters ask for: each filter's switch, type, mode
    and polarity, and whether the section reads the placed buses. */
SectionConfig wantedSection(const EngineParams& p, bool placed) noexcept;

/** The length of a crossfade between two configurations of the filter section. */
inline constexpr double sectionFadeSeconds = 0.005;

/** That length in base-rate samples, at least one. */
inline int sectionFadeLength(double sampleRate) noexcept
{
    return std::max(1, (int) std::lround(sectionFadeSeconds * sampleRate));
}

/** Takes the wanted configuration for the voice's next chunk: at once on its first chunk; at the
    start of a control block, while no crossfade runs, through a crossfade to it. */
void takeSection(Voice& voice, const SectionConfig& wanted, bool blockStart, double sampleRate) noexcept;

/** The end of a crossfade: the incoming states become the voice's own. */
void finishSectionFade(Voice& voice) noexcept;
} // namespace vf::synth
