/*
 * Runs the per-voice filter section: it builds each filter's settings with key tracking,
 * configures and runs the two filter states, and moves the signal between the base rate and 2× or
 * 4× the base rate through half-band stages. It also builds the section configuration that the
 * parameters ask for. When that configuration changes, it crossfades to it on a separate incoming
 * set of states. takeSection adopts a configuration or starts a fade, startSectionFade fills the
 * incoming set, and finishSectionFade swaps that set in and clears the fade counter so that a
 * later fade can begin.
 */
#include "synth/VoiceFilter.h"

#include "synth/SynthEngine.h"

#include <algorithm>
#include <cmath>

namespace vf::synth
{
namespace
{
/** Begins the crossfade to a new configuration: the incoming states start from the running ones
    where they carry on alike, and from silence where the new configuration differs. */
void startSectionFade(Voice& voice, const SectionConfig& next, int length) noexcept
{
    const SectionConfig& now = voice.section;
    SectionStates& in = voice.incoming;
    // The incoming states can carry on from the running ones only if they read the same buses and
    // the running configuration passes filtering(); otherwise every incoming state starts from
    // silence.
    const bool alike = next.placed == now.placed && now.filtering();
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 2; ++c)
        {
            if (alike)
            {
                in.up8[i][c] = voice.filterUp8[i][c];
                in.up5[i][c] = voice.filterUp5[i][c];
            }
            else
            {
                in.up8[i][c].reset();
                in.up5[i][c].reset();
            }
            // A filter keeps its model only if it is on in both configurations with the same type.
            // Setting the model to None differs from any type, so configureVoiceFilter sets the
            // model up afresh on its first chunk.
            const bool sameModel = alike && now.on[i] && next.on[i] && now.type[i] == next.type[i];
            if (sameModel)
                in.filters[i][c].copyFrom(voice.filters[i][c]);
            else
                in.filters[i][c].model = dsp::FilterModel::None;
        }
    for (int c = 0; c < 2; ++c)
    {
        if (alike)
        {
            in.halfBand[c] = voice.filterHalfBand[c];
            in.decimator[c] = voice.filterDecimator[c];
        }
        else
        {
            in.halfBand[c].reset();
            in.decimator[c].reset();
        }
    }
    // A reset set feeds equal states to both sides, so it starts mono. A carried-over set keeps
    // the running flag, because its right states may already differ from its left ones.
    in.mono = alike ? voice.filterMono : true;
    voice.incomingSection = next;
    // The fade length counts base-rate samples still to be crossfaded; a nonzero value marks a
    // fade as running.
    voice.sectionFade = length;
}
} // namespace

dsp::FilterSettings voiceFilterSettings(const FilterParams& f, float keyOctaves) noexcept
{
    dsp::FilterSettings s;
    s.mode = f.mode;
    s.negativePolarity = f.combPolarity;
    // Key tracking scales the cutoff by 2^(keyOctaves × keyTrack). For example, one octave up with
    // keyTrack 1 doubles the cutoff, and with keyTrack 0.5 it multiplies it by about 1.414.
    s.cutoff = f.cutoff * std::exp2(keyOctaves * f.keyTrack);
    s.resonance = f.reso;
    s.drive = f.drive;
    s.levelCompensation = f.levelFlag;
    return s;
}

void configureVoiceFilter(const VoiceFilterContext& context, int filter) noexcept
{
    // When filterParams is set, it replaces the voice's parameters, so the section can run a
    // switch, type and mode other than the ones in params.
    const FilterParams& f =
        context.filterParams != nullptr ? context.filterParams[filter] : context.params.filter[filter];
    dsp::FilterState& stateLeft = context.filters[filter][0];
    dsp::FilterState& stateRight = context.filters[filter][1];

    // A new type starts its model from silence at once; a running model glides to the new
    // settings across one control block at the filter rate.
    if (f.type != stateLeft.model || context.blockStart)
    {
        const dsp::FilterSettings settings = voiceFilterSettings(f, context.keyOctaves);
        // The glide spans one base-rate control block. At factor 4 that is four times controlBlock
        // samples at the filter rate.
        const int steps = SynthEngine::controlBlock * context.factor;
        const double rate = dsp::validFilterRate(context.filterRate);
        stateLeft.configure(f.type, settings, steps, rate);
        // In mono the right state is left untouched; the section copies it from the left before
        // both channels run.
        if (!context.mono)
            stateRight.configure(f.type, settings, steps, rate);
    }
}

void SynthEngine::processVoiceFilter(const VoiceFilterContext& context, int filter, float* left, float* right) noexcept
{
    configureVoiceFilter(context, filter);
    dsp::FilterState& stateLeft = context.filters[filter][0];
    dsp::FilterState& stateRight = context.filters[filter][1];
    // In mono only the left buffer is filtered, and the right buffer is left as it was.
    if (context.mono)
        stateLeft.processBlock(left, context.count * context.factor);
    else
        dsp::FilterState::processBlock(stateLeft, stateRight, left, right, context.count * context.factor);
}

void upsampleToFilterRate(dsp::HalfBandFilter<8> (&first)[2], dsp::HalfBandFilter<5> (&second)[2], const float* inLeft,
                          const float* inRight, float* outLeft, float* outRight, int count, int factor) noexcept
{
    if (factor == 2)
    {
        dsp::upsamplePair(first[0], first[1], inLeft, inRight, outLeft, outRight, count);
    }
    else if (factor == 4)
    {
        // Each stage over the whole chunk in turn: every filter still sees its samples in order.
        constexpr int maxCount = 32;
        float halfLeft[2 * maxCount], halfRight[2 * maxCount];
        // The stack buffers hold 2 × 32 samples, so count is capped at 32. For example, 32 inputs
        // give 64 half-rate samples and 128 outputs.
        count = count < maxCount ? count : maxCount;
        dsp::upsamplePair(first[0], first[1], inLeft, inRight, halfLeft, halfRight, count);
        dsp::upsamplePair(second[0], second[1], halfLeft, halfRight, outLeft, outRight, 2 * count);
    }
    else
    {
        // Any factor other than 2 or 4 passes the samples through unchanged.
        std::copy_n(inLeft, count, outLeft);
        std::copy_n(inRight, count, outRight);
    }
}

void upsampleToFilterRate(dsp::HalfBandFilter<8> (&first)[2], dsp::HalfBandFilter<5> (&second)[2], const float* in,
                          float* out, int count, int factor) noexcept
{
    if (factor == 2)
    {
        // Only the left stages advance here; the right stages keep their state.
        for (int i = 0; i < count; ++i)
            first[0].upsample(in[i], out[2 * i], out[2 * i + 1]);
    }
    else if (factor == 4)
    {
        constexpr int maxCount = 32;
        float half[2 * maxCount];
        count = count < maxCount ? count : maxCount;
        for (int i = 0; i < count; ++i)
            first[0].upsample(in[i], half[2 * i], half[2 * i + 1]);
        for (int i = 0; i < 2 * count; ++i)
            second[0].upsample(half[i], out[2 * i], out[2 * i + 1]);
    }
    else
    {
        std::copy_n(in, count, out);
    }
}

void decimateFromFilterRate(dsp::HalfBandFilter<5>& halfBandLeft, dsp::HalfBandFilter<5>& halfBandRight,
                            dsp::Decimator2x& decimatorLeft, dsp::Decimator2x& decimatorRight, float* left,
                            float* right, float* outLeft, float* outRight, int count, int factor) noexcept
{
    if (factor == 4)
    {
        // Each output sample is written after both of its inputs were read: in place is safe.
        dsp::halfBandDecimate(halfBandLeft, halfBandRight, left, right, left, right, 2 * count);
        // Here the half-band stage has left 2 × count samples, which the decimator halves to
        // count. For count 32 that is 128, then 64, then 32.
        dsp::Decimator2x::processBlock(decimatorLeft, decimatorRight, left, right, outLeft, outRight, count);
    }
    else if (factor == 2)
    {
        dsp::Decimator2x::processBlock(decimatorLeft, decimatorRight, left, right, outLeft, outRight, count);
    }
    else
    {
        std::copy_n(left, count, outLeft);
        std::copy_n(right, count, outRight);
    }
}

void decimateFromFilterRate(dsp::HalfBandFilter<5>& halfBand, dsp::Decimator2x& decimator, float* in, float* out,
                            int count, int factor) noexcept
{
    if (factor == 4)
        for (int i = 0; i < 2 * count; ++i)
            in[i] = halfBand.decimate(in[2 * i], in[2 * i + 1]);
    if (factor == 2 || factor == 4)
        decimator.processBlock(in, out, count);
    else
        std::copy_n(in, count, out);
}

SectionConfig wantedSection(const EngineParams& p, bool placed) noexcept
{
    SectionConfig wanted;
    for (int f = 0; f < 2; ++f)
    {
        wanted.on[f] = p.filter[f].on;
        wanted.type[f] = p.filter[f].type;
        wanted.mode[f] = p.filter[f].mode;
        wanted.polarity[f] = p.filter[f].combPolarity;
    }
    wanted.placed = placed;
    return wanted;
}

void takeSection(Voice& voice, const SectionConfig& wanted, bool blockStart, double sampleRate) noexcept
{
    // The first chunk takes the configuration at once, without a fade.
    if (!voice.sectionTaken)
    {
        voice.section = wanted;
        voice.sectionTaken = true;
    }
    else if (blockStart && voice.sectionFade == 0 && wanted != voice.section)
    {
        // A change that arrives while a fade runs is picked up at a later block start, once
        // sectionFade is back to zero.
        startSectionFade(voice, wanted, sectionFadeLength(sampleRate));
    }
}

void finishSectionFade(Voice& voice) noexcept
{
    SectionStates& in = voice.incoming;
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 2; ++c)
        {
            // Swapping, rather than copying, leaves the old states in the incoming set, where the
            // next startSectionFade overwrites them.
            std::swap(voice.filterUp8[i][c], in.up8[i][c]);
            std::swap(voice.filterUp5[i][c], in.up5[i][c]);
            std::swap(voice.filters[i][c], in.filters[i][c]);
        }
    for (int c = 0; c < 2; ++c)
    {
        std::swap(voice.filterHalfBand[c], in.halfBand[c]);
        std::swap(voice.filterDecimator[c], in.decimator[c]);
    }
    std::swap(voice.filterMono, in.mono);
    voice.section = voice.incomingSection;
    // Clearing the counter lets takeSection start the next fade.
    voice.sectionFade = 0;
}
} // namespace vf::synth
