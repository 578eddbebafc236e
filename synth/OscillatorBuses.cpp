/*
 * Renders a voice's oscillators for one chunk into bus pairs chosen by each oscillator's ROUTE, as
 * side buses, placed buses or both, depending on the VoiceBuses flags. At factor 1 everything
 * renders once at the base rate. Otherwise the oscillators in voice.oversampledOscs render at
 * count times factor into the cleared oversampled buses. Those buses are decimated into the base
 * buses through filter state held in the voice, one set for side buses and one for placed buses.
 * Only then do the remaining oscillators render at the base rate into the same base buses.
 */
#include "synth/OscillatorBuses.h"

#include "synth/Warp.h"

namespace vf::synth
{
namespace
{
constexpr int chunk = VoiceBuses::chunk;
// Bit k of a mask stands for oscillator k, so 7 selects oscillators 0, 1 and 2.
constexpr int allOscillators = 7;

using Buses = float[numVoiceBuses][2][chunk];
using OverBuses = float[numVoiceBuses][2][chunk * maxOscillatorFactor];

constexpr bool isCrossWarp(int type) noexcept
{
    return type == warp::fm || type == warp::rm;
}

/** Each oscillator's pair of buses, after its ROUTE. */
template <int Size> struct OscillatorBusPairs
{
    // Oscillators sharing a ROUTE get the same pointers and so sum into one bus. For example, with
    // oscillators 0 and 2 both routed to bus 1, left[0] and left[2] are both buses[1][0].
    OscillatorBusPairs(float (&buses)[numVoiceBuses][2][Size], const EngineParams& p) noexcept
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

/** The placed buses of the oscillators at the base rate and at their own rate. */
struct PlacedPairs
{
    PlacedOutput base, over;
    float* left[EngineParams::numOscillators];
    float* right[EngineParams::numOscillators];
    float* overLeft[EngineParams::numOscillators];
    float* overRight[EngineParams::numOscillators];

    /** Places each oscillator by its PAN and points it at its pair of placed buses. */
    void fill(VoiceBuses& buses, const EngineParams& p) noexcept
    {
        for (int k = 0; k < EngineParams::numOscillators; ++k)
        {
            base.placement[k] = placeOscillator(p.osc[k].pan, p.unisonSpread);
            // The placement depends only on PAN and spread, not on rate, so both rates share it.
            over.placement[k] = base.placement[k];
            left[k] = buses.placed[p.osc[k].dest][0];
            right[k] = buses.placed[p.osc[k].dest][1];
            overLeft[k] = buses.placedOver[p.osc[k].dest][0];
            overRight[k] = buses.placedOver[p.osc[k].dest][1];
        }
        base.left = left;
        base.right = right;
        over.left = overLeft;
        over.right = overRight;
    }
};

/** Decimates the oversampled buses that the oversampled oscillators fed into the base buses. */
void decimateOscillatorBuses(OverBuses& over, Buses& base, dsp::HalfBandFilter<5> (&halfBandTop)[numVoiceBuses][2],
                             dsp::HalfBandFilter<5> (&halfBand)[numVoiceBuses][2],
                             dsp::Decimator2x (&decimator)[numVoiceBuses][2], const bool* used, const bool* fed,
                             bool all, int factor, int count) noexcept
{
    for (int b = 0; b < numVoiceBuses; ++b)
    {
        // A bus is skipped if unused, or if no oversampled oscillator feeds it. When all
        // oscillators are oversampled, every used bus is decimated.
        if (!used[b] || !(fed[b] || all))
            continue;
        float* l = over[b][0];
        float* r = over[b][1];
        // With factor 8 and count 64, the 512 samples halve in place to 256, then to 128, and the
        // decimator writes 64 into the base bus. Factor 4 skips the first stage, and factor 2 runs
        // only the decimator.
        if (factor == 8)
            dsp::halfBandDecimate(halfBandTop[b][0], halfBandTop[b][1], l, r, l, r, 4 * count);
        if (factor >= 4)
            dsp::halfBandDecimate(halfBand[b][0], halfBand[b][1], l, r, l, r, 2 * count);
        dsp::Decimator2x::processBlock(decimator[b][0], decimator[b][1], l, r, base[b][0], base[b][1], count);
    }
}

/** FM and RM read the other oscillators sample by sample: once one is heard, all three run at the
    same rate for the rest of the note. */
void oversampleAllOnCrossWarp(Voice& voice, const EngineParams& p) noexcept
{
    // The mask is only ever widened here. A warp amount still ramping down from above 0 also
    // counts, so the warp keeps oversampling while it fades.
    for (int k = 0; k < EngineParams::numOscillators; ++k)
        for (int w = 0; w < 2; ++w)
            if (p.osc[k].on && isCrossWarp(p.osc[k].warpType[w]) &&
                (p.osc[k].warpAmount[w] > 0.0f || voice.osc[k].curWarpAmount[w] > 0.0f))
                voice.oversampledOscs = allOscillators;
}
} // namespace

void renderOscillatorBuses(const OscillatorContext& context, Voice& voice, const EngineParams& p, VoiceBuses& buses,
                           int count, bool blockStart) noexcept
{
    const double sampleRate = context.sampleRate;
    const bool needSides = buses.needSides;
    const bool needPlaced = buses.needPlaced;
    PlacedPairs placed;
    if (needPlaced)
        placed.fill(buses, p);
    const PlacedOutput* toPlacedBase = needPlaced ? &placed.base : nullptr;
    const PlacedOutput* toPlacedOver = needPlaced ? &placed.over : nullptr;

    const OscillatorBusPairs base(buses.base, p);
    float* const* baseLeft = needSides ? base.left : nullptr;
    float* const* baseRight = needSides ? base.right : nullptr;

    // Any oversampling value other than 2, 4 or 8 renders at the base rate.
    const int factor = voice.oversampling == 8 ? 8 : voice.oversampling == 4 ? 4 : voice.oversampling == 2 ? 2 : 1;
    if (factor <= 1)
    {
        renderOscillators(context, voice, p, baseLeft, baseRight, toPlacedBase, count, sampleRate, blockStart,
                          allOscillators);
        return;
    }

    // The check runs only at a block start, and not at all once every oscillator is already
    // oversampled.
    if (blockStart && voice.oversampledOscs != allOscillators)
        oversampleAllOnCrossWarp(voice, p);
    const int mask = voice.oversampledOscs;

    // fed marks each bus that at least one oversampled oscillator routes into.
    bool fed[numVoiceBuses] = {};
    for (int k = 0; k < EngineParams::numOscillators; ++k)
        if ((mask & (1 << k)) != 0)
            fed[p.osc[k].dest] = true;

    const int overCount = count * factor;
    // Rendering adds into the buses, so the oversampled buses must start the chunk at zero.
    if (needSides)
        clearUsed(buses.over, buses.used, overCount);
    if (needPlaced)
        clearUsed(buses.placedOver, buses.used, overCount);
    const OscillatorBusPairs over(buses.over, p);
    renderOscillators(context, voice, p, needSides ? over.left : nullptr, needSides ? over.right : nullptr,
                      toPlacedOver, overCount, sampleRate * factor, blockStart, mask);

    const bool all = mask == allOscillators;
    if (needSides)
        decimateOscillatorBuses(buses.over, buses.base, voice.oscHalfBandTop, voice.oscHalfBand, voice.oscDecimator,
                                buses.used, fed, all, factor, count);
    if (needPlaced)
        decimateOscillatorBuses(buses.placedOver, buses.placed, voice.oscHalfBandTopPlaced, voice.oscHalfBandPlaced,
                                voice.oscDecimatorPlaced, buses.used, fed, all, factor, count);

    // These are the oscillators left out of the mask. For example, mask 3 leaves 7 & ~3 = 4, which
    // is oscillator 2 alone.
    if (!all)
        renderOscillators(context, voice, p, baseLeft, baseRight, toPlacedBase, count, sampleRate, blockStart,
                          allOscillators & ~mask);
}
} // namespace vf::synth
