#pragma once

#include "dsp/LinearRamp.h"
#include "dsp/MoveGenerator.h"
#include "fx/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace vf::synth
{
/** What the rack hands the VIREN delay every control block. */
struct VirenDelaySettings
{
    int32_t type = 0; // 0 DUAL, 1 TAPE, 2 MULTI
    bool sync = true;
    int32_t noteL = 4; // index into the delay note table
    float timeLMs = 375.0f;
    bool link = true;
    int32_t noteR = 4;
    float timeRMs = 375.0f;
    float level = 1.0f;       // 0..1
    float feedback = 0.3325f; // 0..0.95
    dsp::MoveMode moveMode = dsp::MoveMode::Off;
    float moveSpeed = 50.0f;  // percent
    float moveRadius = 70.0f; // percent
    bool moveSync = false;
    int32_t moveNote = 2; // MOVE cycle index
    double barPosition = -1.0;
    double bpm = 120.0;
};

/** Beats per note of the synced delay times, in the order of the note choices. */
inline constexpr float delayNoteBeats[9] = {4.0f, 2.0f, 1.0f, 0.5f, 0.75f, 0.33333334f, 0.25f, 0.375f, 0.16666667f};

/** The synced delay time in ms, held at 4 s. */
float syncedDelayMs(int noteIndex, double bpm) noexcept;

/** The stereo echo of the VIREN delay slot: two lines of up to four seconds, three characters
    (DUAL clean, TAPE with wow, flutter, roll-off and saturation, MULTI with four taps a side), a
    100 Hz high-pass in the feedback path and a MOVE figure of its own that pans the echoes. Small
    time changes glide (a slight tape-like bend); large ones crossfade between read positions.

    Silence costs little: while the input is silent, line writes and filter states below
    `silenceLevel` become exact zeros; once both lines hold only zeros and every state is 0, a
    silent block is not computed (its wet signal is exact zeros) and only the glides, the MOVE
    figure and the positions move on, exactly as they would have. */
class VirenDelay
{
public:
    enum Type : int32_t
    {
        Dual = 0,
        Tape = 1,
        Multi = 2
    };

    /** Longest delay time in ms. */
    static constexpr float maxTimeMs = 4000.0f;
    /** While the input is silent, line writes and filter states below this (-200 dB) become 0. */
    static constexpr float silenceLevel = 1e-10f;
    /** The most TAPE's wow and flutter stretch a read distance. */
    static constexpr float maxTapeStretch = 1.0f + 0.002f + 0.0003f;

    /** Sizes the lines for the rate (0 or less counts as 48000) and resets. Allocates. */
    void prepare(double rate);
    /** Silences the lines and restarts the MOVE figure; the next settings apply without ramps. */
    void reset() noexcept;
    /** Once per control block, before processing. */
    void setParameters(const VirenDelaySettings& newSettings) noexcept;
    /** Adds the wet signal to output; input feeds the lines. Both have at least one channel; the
        sample count is the output's. */
    void process(juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input) noexcept;

    /** The line read `delay` samples behind the write position, linearly interpolated. The
        distance is held inside the line, so no read wraps onto fresh samples. */
    float readDelay(const std::vector<float>& line, float delay) const noexcept;

    /** The MOVE figure's position after the last sample, which the engine's point follows while
        the slot sounds. */
    dsp::MoveGenerator::Point movePosition() const noexcept { return {moveX, moveY}; }

    /** True while both lines hold only zeros and every filter state is 0: a silent input then
        gives exact zeros out. */
    bool isResting() const noexcept;

    double sampleRate = 48000.0;
    VirenDelaySettings settings;

    std::vector<float> lineL, lineR;
    int32_t lineLength = 0;
    int32_t writeIndex = 0; // shared by both lines

    // Glides keep their rate when a target is set again (glideTo): 80 ms for the times, 20 ms
    // for the MOVE pans, the level and the feedback; in samples, set when prepared.
    int32_t timeGlideSteps = 0;
    int32_t gainGlideSteps = 0;
    dsp::LinearRamp timeL, timeR; // read distances in samples
    Biquad inputHighPassL, inputHighPassR;

    // Feedback high-pass (100 Hz) and its states, previous input and output per side.
    float fbA = 1.0f;
    float fbB = 0.0f;
    float fbInL = 0.0f, fbOutL = 0.0f, fbInR = 0.0f, fbOutR = 0.0f;

    float wowPhase = 0.0f;     // radians
    float flutterPhase = 0.0f; // radians
    float wowStep = 0.0f, flutterStep = 0.0f; // their increments per sample
    float tapeL = 0.0f, tapeR = 0.0f;
    float tapeCoef = 0.0f;

    dsp::MoveGenerator move;
    // The MOVE output of the last sample; written and read on the audio thread.
    float moveX = 0.0f;
    float moveY = 0.0f;

    bool firstUpdate = true;
    dsp::LinearRamp panL, panR; // MOVE gains
    dsp::LinearRamp levelRamp, feedbackRamp;

    // Crossfade between the old and the new read positions after a large time change.
    bool crossfading = false;
    float oldTimeL = 0.0f, oldTimeR = 0.0f;
    float crossfadePos = 0.0f;
    float crossfadeStep = 0.0f;
    float gainOld = 0.0f, gainNew = 1.0f;

    /** Skipping silent work can be turned off (tests compare both paths). */
    bool skipSilence = true;
    /** Blocks in which nothing glides take the loop with fixed controls; can be turned off
        (tests compare both paths). */
    bool steadyBlocks = true;
    /** Samples skipped while resting, since preparation. */
    int64_t skippedSamples = 0;
    /** Consecutive samples (up to the line length) written into both lines as exact zeros. */
    int32_t zeroRun = 0;

private:
    /** The per-sample control values: the read distances, level, feedback and TAPE stretch. */
    struct Controls
    {
        float timeL, timeR, level, feedback, stretch;
    };
    /** Advances the glides, the crossfade and the wow and flutter (TAPE) by one sample. */
    template <bool tape> Controls nextControls() noexcept;
    /** After a sample's write: ends a finished crossfade, moves the MOVE figure (while one runs)
        and the pans. */
    void finishSample(bool moving, float& gainL, float& gainR) noexcept;
    /** Before a block without a MOVE figure: the centre and the gains' targets of 1. */
    void settleMove() noexcept;
    /** Moves everything that runs on past n silent samples, without computing the lines. */
    void rest(int n) noexcept;
    /** While the input is silent: states below the silence level become 0. */
    void flushStates() noexcept;
    /** The two read distances of the stored settings, in samples, unclamped or clamped to 1..4000 ms. */
    void timesInSamples(float& left, float& right, bool clampToRange) const noexcept;
    /** readDelay on a line of lineLength samples (at least 2). */
    float readLine(const float* line, float delay) const noexcept;
    /** readLine with the write position given. */
    float readLineAt(const float* line, float delay, int32_t at) const noexcept;
    /** A read through the crossfade while one runs. */
    float crossfaded(const float* line, float delay, float oldDelay) const noexcept;
    /** One side's wet sample and feedback source for the type; `tape` is the side's TAPE
        low-pass state and `stretch` the wow and flutter factor. */
    template <int32_t type>
    void readSide(const float* line, float delay, float oldDelay, float stretch, float& tape, float& wet,
                  float& source) const noexcept;
    /** The block's samples for the type; returns whether any line write was not 0. */
    template <int32_t type>
    bool run(float* outL, float* outR, const float* inL, const float* inR, int n, bool silentInput) noexcept;
    /** Whether nothing glides, fades or moves: every sample's controls and gains are the same. */
    bool steady() const noexcept;
    /** run for a steady DUAL or MULTI block, its states held in locals. */
    template <int32_t type>
    bool runSteady(float* outL, float* outR, const float* inL, const float* inR, int n, bool silentInput) noexcept;
    void updateMove() noexcept;
};
} // namespace vf::synth
