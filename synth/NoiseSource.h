#pragma once

#include <cstdint>

namespace vf::synth
{
/** The noise source of a voice. The white draws come from the engine's shared 48-bit generator
    state; the pink and colored filters keep their state in the voice. */
struct NoiseSource
{
    enum Type
    {
        White = 0,
        Pink = 1,
        Colored = 2,
    };

    /** Output before the level: white noise peaks at this times its level. */
    static constexpr float scale = 0.25f;

    /** The colored low-pass coefficient for a tone of 0..1: 0.02 (dark) to 0.98 (bright). */
    static float coloredCoefficient(float tone) noexcept { return tone * 0.96f + 0.02f; }

    /** Writes count samples of noise x level x scale into out. A type outside the three plays
        white. */
    static void render(uint64_t& generatorState, float* pinkState, float& coloredState, int type, float tone,
                       float level, float* out, int count) noexcept;
};
} // namespace vf::synth
