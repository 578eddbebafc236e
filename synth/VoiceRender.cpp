#include "synth/VoiceRender.h"

#include "synth/NoiseSource.h"
#include "synth/Oscillator.h"
#include "synth/SubOscillator.h"
#include "synth/SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vf::synth
{
namespace
{
constexpr int chunk = SynthEngine::controlBlock;
constexpr int maxFactor = 4;
constexpr int allOscillators = 7;
constexpr double sectionFadeSeconds = 0.005;

constexpr bool isCrossWarp(int type) noexcept
{
    return type == 5 || type == 6; // FM, RM
}

/** The working buffers of one voice chunk; they live on the render's stack. */
struct VoiceScratch
{
    float base[numVoiceBuses][2][chunk];
    float over[numVoiceBuses][2][chunk * maxFactor];
    float placed[numVoiceBuses][2][chunk]; // the buses with the oscillators placed by their PAN
    float placedOver[numVoiceBuses][2][chunk * maxFactor];
    float inputSum[2][2][chunk];             // the filter inputs at the base rate: input 1, input 2; left, right
    float filterIn[2][2][chunk * maxFactor]; // the same at the filter rate
    float source[chunk];
    float left[chunk], right[chunk];
    float incomingLeft[chunk], incomingRight[chunk]; // the section a crossfade goes to
};

using Buses = float[numVoiceBuses][2][chunk];

/** The states one run of the filter section works on: the voice's own, or the incoming set. */
struct SectionRefs
{
    HalfBandFilter<8> (&up8)[2][2];
    HalfBandFilter<5> (&up5)[2][2];
    FilterState (&filters)[2][2];
    HalfBandFilter<5> (&halfBand)[2];
    Decimator2x (&decimator)[2];
    bool& mono;
};

SectionRefs ownSection(Voice& v) noexcept
{
    return {v.filterUp8, v.filterUp5, v.filters, v.filterHalfBand, v.filterDecimator, v.filterMono};
}

SectionRefs incomingSection(Voice& v) noexcept
{
    auto& in = v.incoming;
    return {in.up8, in.up5, in.filters, in.halfBand, in.decimator, in.mono};
}

/** Clears n samples of both channels of every used bus. */
template <int Size> void clearUsed(float (&buses)[numVoiceBuses][2][Size], const bool* used, int n) noexcept
{
    for (int b = 0; b < numVoiceBuses; ++b)
        if (used[b])
        {
            std::fill_n(buses[b][0], n, 0.0f);
            std::fill_n(buses[b][1], n, 0.0f);
        }
}

/** Each oscillator's pair of buses, after its ROUTE. */
template <int Size> struct OscillatorBuses
{
    OscillatorBuses(float (&buses)[numVoiceBuses][2][Size], const EngineParams& p) noexcept
    {
        for (int k = 0; k < EngineParams::numOscillators; ++k)
        {
            left[k] = buses[p.osc[k].dest][0];
            right[k] = buses[p.osc[k].dest][1];
        }
    }

    float* left[EngineParams::numOscillators];
    float* right[EngineParams::numOscillators];
};

void addInto(float* dst, const float* src, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] += src[i];
}

/** A mono source sits in the middle of its bus: half into each channel. */
void addCentred(float (&bus)[2][chunk], const float* source, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float half = source[i] * 0.5f;
        bus[0][i] += half;
        bus[1][i] += half;
    }
}

/** Gives every right-channel state of the filter section the value of its left twin. */
void matchRightFilterChannel(const SectionRefs& st) noexcept
{
    for (int i = 0; i < 2; ++i)
    {
        st.up8[i][1] = st.up8[i][0];
        st.up5[i][1] = st.up5[i][0];
        st.filters[i][1].copyFrom(st.filters[i][0]);
    }
    st.halfBand[1] = st.halfBand[0];
    st.decimator[1] = st.decimator[0];
}

/** The section's filter parameters: the voice's, with the switch, type, mode and polarity the
    configuration runs. */
void configuredFilters(const EngineParams& p, const SectionConfig& config, FilterParams (&out)[2]) noexcept
{
    for (int f = 0; f < 2; ++f)
    {
        out[f] = p.filter[f];
        out[f].on = config.on[f];
        out[f].type = config.type[f];
        out[f].mode = config.mode[f];
        out[f].combPolarity = config.polarity[f];
    }
}

/** The voice's two filters at the filter rate, serial or parallel, over the buses, into outLeft
    and outRight. */
void filterSection(const Voice& voice, const SectionRefs& st, const SectionConfig& config, const EngineParams& p,
                   VoiceScratch& s, const Buses& base, const bool* used, int count, bool blockStart, double sampleRate,
                   float* sectionLeft, float* sectionRight) noexcept
{
    const bool on1 = config.on[0], on2 = config.on[1];
    if (!on1 && !on2)
    {
        std::fill_n(sectionLeft, count, 0.0f);
        std::fill_n(sectionRight, count, 0.0f);
        for (int b = 0; b < numVoiceBuses; ++b)
            if (used[b])
            {
                addInto(sectionLeft, base[b][0], count);
                addInto(sectionRight, base[b][1], count);
            }
        return;
    }
    FilterParams filterParams[2];
    configuredFilters(p, config, filterParams);

    const int q = voice.filterOversampling == 4 ? 4 : voice.filterOversampling == 2 ? 2 : 1;
    const int filterCount = count * q;

    // Input 1 is FILTER 1 plus BOTH; input 2 is FILTER 2, plus BOTH when the filters run side by side.
    const bool present[2] = {used[busFilter1] || used[busBoth], used[busFilter2] || (p.parallel && used[busBoth])};
    bool sidesEqual = true;
    for (int input = 0; input < 2; ++input)
    {
        if (!present[input])
            continue;
        float* sumLeft = s.inputSum[input][0];
        float* sumRight = s.inputSum[input][1];
        std::fill_n(sumLeft, count, 0.0f);
        std::fill_n(sumRight, count, 0.0f);
        const int own = input == 0 ? busFilter1 : busFilter2;
        if (used[own])
        {
            addInto(sumLeft, base[own][0], count);
            addInto(sumRight, base[own][1], count);
        }
        if (used[busBoth] && (input == 0 || p.parallel))
        {
            addInto(sumLeft, base[busBoth][0], count);
            addInto(sumRight, base[busBoth][1], count);
        }
        sidesEqual = sidesEqual && std::memcmp(sumLeft, sumRight, sizeof(float) * (size_t) count) == 0;
    }

    // While both channels have seen the same samples since the start their states are equal, and
    // the right channel is the left's copy: only the left runs. The first chunk that feeds the
    // sides differently hands the right channel the left's states, and both run from then on.
    if (st.mono && !sidesEqual)
    {
        matchRightFilterChannel(st);
        st.mono = false;
    }
    const bool mono = st.mono;
    const int channels = mono ? 1 : 2;

    for (int input = 0; input < 2; ++input)
    {
        float* outLeft = s.filterIn[input][0];
        float* outRight = s.filterIn[input][1];
        if (!present[input])
        {
            for (int c = 0; c < channels; ++c)
                std::fill_n(s.filterIn[input][c], filterCount, 0.0f);
        }
        else if (mono)
        {
            upsampleToFilterRate(st.up8[input], st.up5[input], s.inputSum[input][0], outLeft, count, q);
        }
        else
        {
            upsampleToFilterRate(st.up8[input], st.up5[input], s.inputSum[input][0], s.inputSum[input][1], outLeft,
                                 outRight, count, q);
        }
    }

    const VoiceFilterContext context{p,           (float) (voice.note - 60 + p.pitchOffset) / 12.0f,
                                     st.filters,  sampleRate * q,
                                     blockStart,  q,
                                     count,       mono,
                                     filterParams};
    float* outLeft = s.filterIn[0][0];
    float* outRight = s.filterIn[0][1];
    if (p.parallel)
    {
        if (on1)
            SynthEngine::processVoiceFilter(context, 0, s.filterIn[0][0], s.filterIn[0][1]);
        if (on2)
            SynthEngine::processVoiceFilter(context, 1, s.filterIn[1][0], s.filterIn[1][1]);
        const float blend = p.filterBlend;
        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < filterCount; ++n)
                s.filterIn[0][c][n] = (1.0f - blend) * s.filterIn[0][c][n] + blend * s.filterIn[1][c][n];
    }
    else
    {
        if (on1)
            SynthEngine::processVoiceFilter(context, 0, outLeft, outRight);
        for (int c = 0; c < channels; ++c)
            addInto(s.filterIn[0][c], s.filterIn[1][c], filterCount);
        if (on2)
            SynthEngine::processVoiceFilter(context, 1, outLeft, outRight);
    }

    if (mono)
    {
        decimateFromFilterRate(st.halfBand[0], st.decimator[0], outLeft, sectionLeft, count, q);
        std::copy_n(sectionLeft, count, sectionRight);
    }
    else
    {
        decimateFromFilterRate(st.halfBand[0], st.halfBand[1], st.decimator[0], st.decimator[1], outLeft, outRight,
                               sectionLeft, sectionRight, count, q);
    }

    if (used[busDirect])
    {
        addInto(sectionLeft, base[busDirect][0], count);
        addInto(sectionRight, base[busDirect][1], count);
    }
}

/** Begins the crossfade to a new configuration: the incoming states start from the running ones
    where they carry on alike, and from silence where the new configuration differs. */
void startSectionFade(Voice& voice, const SectionConfig& next, int length) noexcept
{
    const SectionConfig& now = voice.section;
    SectionStates& in = voice.incoming;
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
            const bool sameModel = alike && now.on[i] && next.on[i] && now.type[i] == next.type[i];
            if (sameModel)
                in.filters[i][c].copyFrom(voice.filters[i][c]);
            else
                in.filters[i][c].model = FilterModel::None;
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
    in.mono = alike ? voice.filterMono : true;
    voice.incomingSection = next;
    voice.sectionFade = length;
}

/** The end of a crossfade: the incoming states become the voice's own. */
void finishSectionFade(Voice& voice) noexcept
{
    SectionStates& in = voice.incoming;
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 2; ++c)
        {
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
    voice.sectionFade = 0;
}

/** A mono source (sub, noise) on placed buses: where the side pan puts a source in the middle. */
void addCentredPlaced(float (&bus)[2][chunk], const float* source, const SidePan& pan, int n) noexcept
{
    const float toLeft = 0.5f * (pan.leftOfA + pan.leftOfB);
    const float toRight = 0.5f * (pan.rightOfA + pan.rightOfB);
    for (int i = 0; i < n; ++i)
    {
        bus[0][i] += source[i] * toLeft;
        bus[1][i] += source[i] * toRight;
    }
}

/** Decimates the oversampled buses that the oversampled oscillators fed into the base buses. */
void decimateOscillatorBuses(float (&over)[numVoiceBuses][2][chunk * maxFactor], Buses& base,
                             HalfBandFilter<5> (&halfBand)[numVoiceBuses][2],
                             Decimator2x (&decimator)[numVoiceBuses][2], const bool* used, const bool* fed, bool all,
                             int factor, int count) noexcept
{
    for (int b = 0; b < numVoiceBuses; ++b)
    {
        if (!used[b] || !(fed[b] || all))
            continue;
        float* l = over[b][0];
        float* r = over[b][1];
        if (factor == 4)
            halfBandDecimate(halfBand[b][0], halfBand[b][1], l, r, l, r, 2 * count);
        Decimator2x::processBlock(decimator[b][0], decimator[b][1], l, r, base[b][0], base[b][1], count);
    }
}
} // namespace

SidePan::SidePan(float spread) noexcept
{
    const double quarterPi = juce::MathConstants<double>::pi / 4.0;
    const double a = ((double) juce::jlimit(-1.0f, 1.0f, -spread) + 1.0) * quarterPi;
    const double b = ((double) juce::jlimit(-1.0f, 1.0f, spread) + 1.0) * quarterPi;
    leftOfA = (float) std::cos(a);
    rightOfA = (float) std::sin(a);
    leftOfB = (float) std::cos(b);
    rightOfB = (float) std::sin(b);
}

bool SynthEngine::oscillatorsPlaced(const Voice& voice, const EngineParams& p) const noexcept
{
    // PAN places the oscillators only while VIREN is off; with VIREN on the sides go to its point.
    if (p.virenOn)
        return false;
    for (int k = 0; k < EngineParams::numOscillators; ++k)
    {
        if (!p.osc[k].on)
            continue;
        // A modulated PAN keeps the placed buses even where it passes the middle.
        const int dest = panDestinations[k];
        if (p.osc[k].pan != 0.0f || (dest >= 0 && voice.destModulated[dest]))
            return true;
    }
    return false;
}

void SynthEngine::renderVoice(Voice& voice, EngineParams& p, float* dryLeft, float* dryRight, float* sideA,
                              float* sideB, int count, bool blockStart) noexcept
{
    VoiceScratch s;

    // 0. The section configuration; a change under the sounding voice crossfades to it.
    SectionConfig wanted;
    for (int f = 0; f < 2; ++f)
    {
        wanted.on[f] = p.filter[f].on;
        wanted.type[f] = p.filter[f].type;
        wanted.mode[f] = p.filter[f].mode;
        wanted.polarity[f] = p.filter[f].combPolarity;
    }
    wanted.placed = oscillatorsPlaced(voice, p);
    if (!voice.sectionTaken)
    {
        voice.section = wanted;
        voice.sectionTaken = true;
    }
    else if (blockStart && voice.sectionFade == 0 && wanted != voice.section)
    {
        startSectionFade(voice, wanted, std::max(1, (int) std::lround(sectionFadeSeconds * sampleRate)));
    }
    const bool fading = voice.sectionFade > 0;
    const bool needSides = !voice.section.placed || (fading && !voice.incomingSection.placed);
    const bool needPlaced = voice.section.placed || (fading && voice.incomingSection.placed);

    // 1. The buses that some source which is on routes to.
    bool used[numVoiceBuses] = {};
    for (const auto& osc : p.osc)
        if (osc.on)
            used[osc.dest] = true;
    if (p.subOn)
        used[p.subDest] = true;
    if (p.noiseOn)
        used[p.noiseDest] = true;
    if (needSides)
        clearUsed(s.base, used, count);
    if (needPlaced)
        clearUsed(s.placed, used, count);

    // 2. Oscillators: the oversampled group first, decimated into the base buses, then the rest.
    const SidePan pan(p.unisonSpread);
    PlacedOutput placedBase, placedOver;
    float* placedLeft[EngineParams::numOscillators];
    float* placedRight[EngineParams::numOscillators];
    float* placedOverLeft[EngineParams::numOscillators];
    float* placedOverRight[EngineParams::numOscillators];
    if (needPlaced)
    {
        for (int k = 0; k < EngineParams::numOscillators; ++k)
        {
            placedBase.placement[k] = placeOscillator(p.osc[k].pan, p.unisonSpread);
            placedOver.placement[k] = placedBase.placement[k];
            placedLeft[k] = s.placed[p.osc[k].dest][0];
            placedRight[k] = s.placed[p.osc[k].dest][1];
            placedOverLeft[k] = s.placedOver[p.osc[k].dest][0];
            placedOverRight[k] = s.placedOver[p.osc[k].dest][1];
        }
        placedBase.left = placedLeft;
        placedBase.right = placedRight;
        placedOver.left = placedOverLeft;
        placedOver.right = placedOverRight;
    }
    const PlacedOutput* toPlacedBase = needPlaced ? &placedBase : nullptr;
    const PlacedOutput* toPlacedOver = needPlaced ? &placedOver : nullptr;

    const OscillatorBuses base(s.base, p);
    float* const* baseLeft = needSides ? base.left : nullptr;
    float* const* baseRight = needSides ? base.right : nullptr;
    const OscillatorContext context{mipTables, sampleRate, controlPos};

    const int factor = voice.oversampling == 4 ? 4 : voice.oversampling == 2 ? 2 : 1;
    if (factor <= 1)
    {
        vf::synth::renderOscillators(context, voice, p, baseLeft, baseRight, toPlacedBase, count, sampleRate,
                                     blockStart, allOscillators);
    }
    else
    {
        if (blockStart && voice.oversampledOscs != allOscillators)
        {
            // FM and RM read the other oscillators sample by sample: once one is heard, all three
            // run at the same rate for the rest of the note.
            for (int k = 0; k < EngineParams::numOscillators; ++k)
                for (int w = 0; w < 2; ++w)
                    if (p.osc[k].on && isCrossWarp(p.osc[k].warpType[w]) &&
                        (p.osc[k].warpAmount[w] > 0.0f || voice.osc[k].curWarpAmount[w] > 0.0f))
                        voice.oversampledOscs = allOscillators;
        }
        const int mask = voice.oversampledOscs;

        bool fed[numVoiceBuses] = {};
        for (int k = 0; k < EngineParams::numOscillators; ++k)
            if ((mask & (1 << k)) != 0)
                fed[p.osc[k].dest] = true;

        const int overCount = count * factor;
        if (needSides)
            clearUsed(s.over, used, overCount);
        if (needPlaced)
            clearUsed(s.placedOver, used, overCount);
        const OscillatorBuses over(s.over, p);
        vf::synth::renderOscillators(context, voice, p, needSides ? over.left : nullptr,
                                     needSides ? over.right : nullptr, toPlacedOver, overCount, sampleRate * factor,
                                     blockStart, mask);

        const bool all = mask == allOscillators;
        if (needSides)
            decimateOscillatorBuses(s.over, s.base, voice.oscHalfBand, voice.oscDecimator, used, fed, all, factor,
                                    count);
        if (needPlaced)
            decimateOscillatorBuses(s.placedOver, s.placed, voice.oscHalfBandPlaced, voice.oscDecimatorPlaced, used,
                                    fed, all, factor, count);

        if (!all)
            vf::synth::renderOscillators(context, voice, p, baseLeft, baseRight, toPlacedBase, count, sampleRate,
                                         blockStart, allOscillators & ~mask);
    }

    // 3. Sub and noise at the base rate, half to each channel of their bus.
    if (p.subOn)
    {
        const float inc = SubOscillator::increment(voice.note, p.pitchOffset, sampleRate);
        SubOscillator::render(voice.subPhase, inc, p.subShape, p.subLevel, s.source, count);
        if (needSides)
            addCentred(s.base[p.subDest], s.source, count);
        if (needPlaced)
            addCentredPlaced(s.placed[p.subDest], s.source, pan, count);
    }
    if (p.noiseOn)
    {
        NoiseSource::render(noiseState, voice.pinkState, voice.coloredState, p.noiseType, p.noiseTone, p.noiseLevel,
                            s.source, count);
        if (needSides)
            addCentred(s.base[p.noiseDest], s.source, count);
        if (needPlaced)
            addCentredPlaced(s.placed[p.noiseDest], s.source, pan, count);
    }

    // 4. The filters, or the plain sum of the buses when both are off; during a crossfade the
    // incoming configuration runs beside them on its own states.
    filterSection(voice, ownSection(voice), voice.section, p, s, voice.section.placed ? s.placed : s.base, used, count,
                  blockStart, sampleRate, s.left, s.right);
    if (fading)
        filterSection(voice, incomingSection(voice), voice.incomingSection, p, s,
                      voice.incomingSection.placed ? s.placed : s.base, used, count, blockStart, sampleRate,
                      s.incomingLeft, s.incomingRight);

    // 5. Amplitude envelope, the pan of the two sides (placed buses are panned already), and the
    // sides for the spatial renderer.
    float envelope[chunk];
    voice.ampEnv.render(envelope, count);
    if (!fading && !voice.section.placed)
    {
        for (int n = 0; n < count; ++n)
        {
            const float e = envelope[n] * 0.5f;
            const float l = s.left[n], r = s.right[n];
            dryLeft[n] += (pan.leftOfA * l + pan.leftOfB * r) * e;
            dryRight[n] += (pan.rightOfA * l + pan.rightOfB * r) * e;
            sideA[n] = e * l;
            sideB[n] = e * r;
        }
        return;
    }

    // Dry pair of one section's output: the side pan, or as it is when the buses were placed.
    auto dryOf = [&pan](bool placed, float l, float r, float& outLeft, float& outRight) noexcept
    {
        if (placed)
        {
            outLeft = l;
            outRight = r;
        }
        else
        {
            outLeft = pan.leftOfA * l + pan.leftOfB * r;
            outRight = pan.rightOfA * l + pan.rightOfB * r;
        }
    };
    const int length = std::max(1, (int) std::lround(sectionFadeSeconds * sampleRate));
    for (int n = 0; n < count; ++n)
    {
        const float e = envelope[n] * 0.5f;
        float l = s.left[n], r = s.right[n];
        float dl, dr;
        dryOf(voice.section.placed, l, r, dl, dr);
        if (fading)
        {
            // Linear: the two configurations play the same notes, mostly in phase.
            const float w = std::min(1.0f, (float) (length - voice.sectionFade + n + 1) / (float) length);
            float il, ir;
            dryOf(voice.incomingSection.placed, s.incomingLeft[n], s.incomingRight[n], il, ir);
            dl += (il - dl) * w;
            dr += (ir - dr) * w;
            l += (s.incomingLeft[n] - l) * w;
            r += (s.incomingRight[n] - r) * w;
        }
        dryLeft[n] += dl * e;
        dryRight[n] += dr * e;
        sideA[n] = e * l;
        sideB[n] = e * r;
    }
    if (fading)
    {
        voice.sectionFade = std::max(0, voice.sectionFade - count);
        if (voice.sectionFade == 0)
            finishSectionFade(voice);
    }
}
} // namespace vf::synth
