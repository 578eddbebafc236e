#pragma once

namespace vf::synth
{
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
} // namespace vf::synth
