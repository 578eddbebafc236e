#pragma once

namespace vf::synth
{
struct EngineParams;
struct SidePan;
struct Voice;
struct VoiceBuses;

/** The sub oscillator's waves, as the "sub_shape" choices list them. */
enum class SubShape
{
    Sine = 0,
    Triangle = 1,
};

/** The wave of a "sub_shape" choice index: 1 is TRIANGLE, every other index plays the sine. */
constexpr SubShape subShapeOfChoice(int choice) noexcept
{
    return choice == 1 ? SubShape::Triangle : SubShape::Sine;
}

/** The sub oscillator of a voice: a sine or a triangle one octave below the played pitch. It
    follows the note, glide and bend, never the oscillators' octave, semitone or fine settings. */
struct SubOscillator
{
    /** Output before the level: the sub's peak is this times its level. */
    static constexpr float peak = 0.35f;

    /** Phase step per sample, in cycles, of the note one octave down plus pitchOffset semitones. */
    static float increment(int note, float pitchOffset, double sampleRate) noexcept;

    /** The wave at a phase in [0, 1): sine, or a triangle from -1 at 0 to +1 at one half. */
    static float value(SubShape shape, float phase) noexcept;

    /** Writes count samples of value x level x peak into out and runs the phase on. The phase
        keeps only its fractional part, so it stays in [0, 1) even when a bend pushes the step
        past a whole cycle. */
    static void render(float& phase, float inc, SubShape shape, float level, float* out, int count) noexcept;
};
/** The sub's stage of a voice chunk, when the sub is on: count samples at the base rate into the
    middle of its bus. */
void addSubToBuses(Voice& voice, const EngineParams& p, VoiceBuses& buses, const SidePan& pan, double sampleRate,
                   int count) noexcept;
} // namespace vf::synth
