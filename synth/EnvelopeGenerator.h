#pragma once

#include <cstdint>

namespace vf::synth
{
/** One envelope's settings in engine units: times in seconds, sustain 0..1, bends -1..1. */
struct EnvParams
{
    float delay = 0.0f;
    float attack = 0.002f;
    float hold = 0.0f;
    float decay = 0.3f;
    float sustain = 1.0f;
    float release = 0.2f;
    float curveA = 0.0f;
    float curveD = 0.0f;
    float curveR = 0.0f;
};

enum class EnvelopeStage : int32_t
{
    Idle = 0,
    Delay = 1,
    Attack = 2,
    Hold = 3,
    Decay = 4,
    Sustain = 5,
    Release = 6,
};

/** The seven-stage envelope of every voice (the amplitude envelope and the five modulation
    envelopes). It knows nothing of notes: the voice starts and releases it, the engine refreshes
    its settings once per control block, and each tick is one step at the audio rate. Its nine
    settings come first, as the fields of its EnvParams base, and are always written together. */
struct EnvelopeGenerator : EnvParams
{
    /** The steps of one control block, and of a sustain glide. */
    static constexpr int32_t stepsPerBlock = 32;

    /** Copies the settings and attacks from the current level (a retrigger never jumps to 0). */
    void start(const EnvParams& settings) noexcept;

    /** Enters the release from the current level unless idle or already releasing. */
    void beginRelease() noexcept;

    /** The per-block refresh of a sounding envelope: a changed sustain level is reached by a
        32-step glide; changed times apply from the current position of the running stage. */
    void setSettings(const EnvParams& settings) noexcept
    {
        if (stage == EnvelopeStage::Sustain && settings.sustain != sustain)
            sustainSteps = stepsPerBlock;
        static_cast<EnvParams&>(*this) = settings;
    }

    /** Advances one step and returns the output of that step. */
    float tick() noexcept;

    /** The next n steps' outputs into out. */
    void render(float* out, int n) noexcept;

    /** 32 steps: one control block of a modulation envelope; `level` is then its value. */
    void stepBlock() noexcept
    {
        // Idle, or a settled sustain (what most of a held note is): the steps change nothing but
        // set the sustain level, as the first of them does.
        if (stage == EnvelopeStage::Idle)
            return;
        if (stage == EnvelopeStage::Sustain && sustainSteps == 0)
        {
            level = sustain;
            return;
        }
        stepMovingBlock();
    }

    EnvelopeStage stage = EnvelopeStage::Idle;
    double sampleRate = 48000.0;
    float level = 0.0f;
    float startLevel = 0.0f;
    // Kept as a float on purpose: stage lengths follow float accumulation, step by step.
    float progress = 0.0f;
    int32_t sustainSteps = 0;

private:
    void enter(EnvelopeStage next) noexcept;
    bool advance(float seconds) noexcept;
    float stageSeconds() const noexcept;
    void stepMovingBlock() noexcept;

    /** Up to n steps of the running timed stage (delay, attack, hold, decay or release), ending
        after the step that completes it; each step's output into out unless out is null. Returns
        the steps taken. The same outputs and state as that many ticks. */
    int runTimedStage(float* out, int n) noexcept;
};
} // namespace vf::synth
