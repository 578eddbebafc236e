#pragma once

#include "dsp/EngineSizes.h"

#include <algorithm>

namespace vf::synth
{
struct EngineParams;
struct Voice;

/** The four stereo buses every source of a voice is routed to by its ROUTE choice. */
enum VoiceBus
{
    busFilter1 = 0,
    busFilter2 = 1,
    busBoth = 2,
    busDirect = 3,
    numVoiceBuses = 4,
};

/** The constant-power pan of a voice's two unison sides. Side A (the voice's left channel) goes
    to pan angle (1 - spread) x pi / 4 and side B to (1 + spread) x pi / 4, so a spread of 0 puts
    both in the middle, 1 side A hard left and side B hard right, and -1 swaps them. */
struct SidePan
{
    explicit SidePan(float spread) noexcept;

    float leftOfA, rightOfA, leftOfB, rightOfB;
};

/** The last side pan computed and the spread it was computed for: a voice whose spread has not
    moved reuses the sine and cosine. */
struct SidePanCache
{
    const SidePan& of(float spread) noexcept
    {
        if (!(spread == lastSpread))
        {
            pan = SidePan(spread);
            lastSpread = spread;
        }
        return pan;
    }

    SidePan pan{0.0f};
    float lastSpread = 0.0f;
};

/** The highest rate factor of a voice's oscillators. */
inline constexpr int maxOscillatorFactor = 8;

/** A voice's buses over one chunk, on the render's stack. The side buses carry the two unison
    sides on their left and right channels; the placed buses carry the oscillators placed by
    their PAN. Only the set that the voice's filter section reads (or, during a crossfade, the one
    it goes to) is filled. The oversampled sets take the oversampled oscillators before their
    decimation into the base-rate sets. */
struct VoiceBuses
{
    static constexpr int chunk = dsp::sizes::controlBlock;

    float base[numVoiceBuses][2][chunk];
    float over[numVoiceBuses][2][chunk * maxOscillatorFactor];
    float placed[numVoiceBuses][2][chunk];
    float placedOver[numVoiceBuses][2][chunk * maxOscillatorFactor];
    float source[chunk];           // one mono source's samples: the sub or the noise
    bool used[numVoiceBuses] = {}; // some source which is on routes to the bus
    bool needSides = false;        // the side buses are filled
    bool needPlaced = false;       // the placed buses are filled

    /** Which buses the voice's sources use and which sets its sections read; clears those
        buses of those sets over count samples. */
    void route(const Voice& voice, const EngineParams& p, int count) noexcept;

    /** Adds `source`, a mono source, to a bus: half into each side, and on the placed buses
        where the side pan puts the middle. */
    void addCentred(int bus, const SidePan& pan, int count) noexcept;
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
} // namespace vf::synth
