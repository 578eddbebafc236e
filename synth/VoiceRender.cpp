#include "synth/VoiceRender.h"

#include "synth/NoiseSource.h"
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

constexpr bool isCrossWarp(int type) noexcept
{
    return type == 5 || type == 6; // FM, RM
}

/** The working buffers of one voice chunk; they live on the render's stack. */
struct VoiceScratch
{
    float base[numVoiceBuses][2][chunk];
    float over[numVoiceBuses][2][chunk * maxFactor];
    float inputSum[2][2][chunk];             // the filter inputs at the base rate: input 1, input 2; left, right
    float filterIn[2][2][chunk * maxFactor]; // the same at the filter rate
    float source[chunk];
    float left[chunk], right[chunk];
};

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
void matchRightFilterChannel(Voice& voice) noexcept
{
    for (int i = 0; i < 2; ++i)
    {
        voice.filterUp8[i][1] = voice.filterUp8[i][0];
        voice.filterUp5[i][1] = voice.filterUp5[i][0];
        voice.filters[i][1].copyFrom(voice.filters[i][0]);
    }
    voice.filterHalfBand[1] = voice.filterHalfBand[0];
    voice.filterDecimator[1] = voice.filterDecimator[0];
}

/** The voice's two filters at the filter rate, serial or parallel, into s.left and s.right. */
void filterSection(Voice& voice, const EngineParams& p, VoiceScratch& s, const bool* used, int count, bool blockStart,
                   double sampleRate) noexcept
{
    const bool on1 = p.filter[0].on, on2 = p.filter[1].on;
    if (!on1 && !on2)
    {
        std::fill_n(s.left, count, 0.0f);
        std::fill_n(s.right, count, 0.0f);
        for (int b = 0; b < numVoiceBuses; ++b)
            if (used[b])
            {
                addInto(s.left, s.base[b][0], count);
                addInto(s.right, s.base[b][1], count);
            }
        return;
    }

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
            addInto(sumLeft, s.base[own][0], count);
            addInto(sumRight, s.base[own][1], count);
        }
        if (used[busBoth] && (input == 0 || p.parallel))
        {
            addInto(sumLeft, s.base[busBoth][0], count);
            addInto(sumRight, s.base[busBoth][1], count);
        }
        sidesEqual = sidesEqual && std::memcmp(sumLeft, sumRight, sizeof(float) * (size_t) count) == 0;
    }

    // While both channels have seen the same samples since the start their states are equal, and
    // the right channel is the left's copy: only the left runs. The first chunk that feeds the
    // sides differently hands the right channel the left's states, and both run from then on.
    if (voice.filterMono && !sidesEqual)
    {
        matchRightFilterChannel(voice);
        voice.filterMono = false;
    }
    const bool mono = voice.filterMono;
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
            upsampleToFilterRate(voice.filterUp8[input], voice.filterUp5[input], s.inputSum[input][0], outLeft, count,
                                 q);
        }
        else
        {
            upsampleToFilterRate(voice.filterUp8[input], voice.filterUp5[input], s.inputSum[input][0],
                                 s.inputSum[input][1], outLeft, outRight, count, q);
        }
    }

    const VoiceFilterContext context{
        p,   (float) (voice.note - 60 + p.pitchOffset) / 12.0f, voice.filters, sampleRate * q, blockStart, q, count,
        mono};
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
        decimateFromFilterRate(voice.filterHalfBand[0], voice.filterDecimator[0], outLeft, s.left, count, q);
        std::copy_n(s.left, count, s.right);
    }
    else
    {
        decimateFromFilterRate(voice.filterHalfBand[0], voice.filterHalfBand[1], voice.filterDecimator[0],
                               voice.filterDecimator[1], outLeft, outRight, s.left, s.right, count, q);
    }

    if (used[busDirect])
    {
        addInto(s.left, s.base[busDirect][0], count);
        addInto(s.right, s.base[busDirect][1], count);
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

void SynthEngine::renderVoice(Voice& voice, EngineParams& p, float* dryLeft, float* dryRight, float* sideA,
                              float* sideB, int count, bool blockStart) noexcept
{
    VoiceScratch s;

    // 1. The buses that some source which is on routes to.
    bool used[numVoiceBuses] = {};
    for (const auto& osc : p.osc)
        if (osc.on)
            used[osc.dest] = true;
    if (p.subOn)
        used[p.subDest] = true;
    if (p.noiseOn)
        used[p.noiseDest] = true;
    clearUsed(s.base, used, count);

    // 2. Oscillators: the oversampled group first, decimated into the base buses, then the rest.
    const OscillatorBuses base(s.base, p);

    const int factor = voice.oversampling == 4 ? 4 : voice.oversampling == 2 ? 2 : 1;
    if (factor <= 1)
    {
        renderOscillators(voice, p, base.left, base.right, count, sampleRate, blockStart, allOscillators);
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
        clearUsed(s.over, used, overCount);
        const OscillatorBuses over(s.over, p);
        renderOscillators(voice, p, over.left, over.right, overCount, sampleRate * factor, blockStart, mask);

        for (int b = 0; b < numVoiceBuses; ++b)
        {
            if (!used[b] || !(fed[b] || mask == allOscillators))
                continue;
            float* l = s.over[b][0];
            float* r = s.over[b][1];
            if (factor == 4)
                halfBandDecimate(voice.oscHalfBand[b][0], voice.oscHalfBand[b][1], l, r, l, r, 2 * count);
            Decimator2x::processBlock(voice.oscDecimator[b][0], voice.oscDecimator[b][1], l, r, s.base[b][0],
                                      s.base[b][1], count);
        }

        if (mask != allOscillators)
            renderOscillators(voice, p, base.left, base.right, count, sampleRate, blockStart, allOscillators & ~mask);
    }

    // 3. Sub and noise at the base rate, half to each channel of their bus.
    if (p.subOn)
    {
        const float inc = SubOscillator::increment(voice.note, p.pitchOffset, sampleRate);
        SubOscillator::render(voice.subPhase, inc, p.subShape, p.subLevel, s.source, count);
        addCentred(s.base[p.subDest], s.source, count);
    }
    if (p.noiseOn)
    {
        NoiseSource::render(noiseState, voice.pinkState, voice.coloredState, p.noiseType, p.noiseTone, p.noiseLevel,
                            s.source, count);
        addCentred(s.base[p.noiseDest], s.source, count);
    }

    // 4. The filters, or the plain sum of the buses when both are off.
    filterSection(voice, p, s, used, count, blockStart, sampleRate);

    // 5. Amplitude envelope, the pan of the two sides, and the sides for the spatial renderer.
    const SidePan pan(p.unisonSpread);
    float envelope[chunk];
    voice.ampEnv.render(envelope, count);
    for (int n = 0; n < count; ++n)
    {
        const float e = envelope[n] * 0.5f;
        const float l = s.left[n], r = s.right[n];
        dryLeft[n] += (pan.leftOfA * l + pan.leftOfB * r) * e;
        dryRight[n] += (pan.rightOfA * l + pan.rightOfB * r) * e;
        sideA[n] = e * l;
        sideB[n] = e * r;
    }
}
} // namespace vf::synth
