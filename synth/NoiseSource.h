#pragma once

#include <cstdint>

namespace vf::synth
{
struct EngineParams;
struct SidePan;
struct Voice;
struct VoiceBuses;

/** The noise colours, as the "noise_type" choices list them. */
enum class NoiseType
{
    White = 0,
    Pink = 1,
    Colored = 2,
};

/** The noise of a "noise_type" choice index: 1 PINK, 2 COLORED, every other index plays white. */
constexpr NoiseType noiseTypeOfChoice(int choice) noexcept
{
    return choice == 1 ? NoiseType::Pink : choice == 2 ? NoiseType::Colored : NoiseType::White;
}

/** The noise source of a voice. The white draws come from the engine's shared 48-bit generator
    state; the pink and colored filters keep their state in the voice. */
struct NoiseSource
{
    /** Output before the level: white noise peaks at this times its level. */
    static constexpr float scale = 0.25f;

    /** The colored low-pass coefficient for a tone of 0..1: 0.02 (dark) to 0.98 (bright). */
    static float coloredCoefficient(float tone) noexcept { return tone * 0.96f + 0.02f; }

    /** Writes count samples of noise x level x scale into out. */
    static void render(uint64_t& generatorState, float* pinkState, float& coloredState, NoiseType type, float tone,
                       float level, float* out, int count) noexcept;
};
/** The noise's stage of a voice chunk, when the noise is on: count samples at the base rate into
    the middle of its bus, its white draws from the engine's generator state. */
void addNoiseToBuses(uint64_t& generatorState, Voice& voice, const EngineParams& p, VoiceBuses& buses,
                     const SidePan& pan, int count) noexcept;
} // namespace vf::synth
