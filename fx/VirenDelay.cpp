/*
 * Runs the VIREN stereo delay over two circular lines, one per side, each fed its side's input
 * plus high-passed feedback. prepare sizes the lines and derives the rate-dependent constants,
 * then resets. setParameters turns settings into delay times in samples, gain ramps and MOVE
 * settings, and picks an immediate set, a glide or a crossfade. process adds the wet signal into
 * the output by one of three paths: rest for silent input on resting lines, runSteady when nothing
 * glides, or run for each type. All three paths share writeIndex, zeroRun and the feedback and
 * filter states.
 */
#include "fx/VirenDelay.h"

#include <algorithm>
#include <cmath>

namespace vf::synth
{
namespace
{
constexpr float halfPi = 1.5707963267948966f;
constexpr float twoPi = 6.2831853071795865f;
constexpr float sqrt2 = 1.4142135623730951f;
// A change of more than this share of the current time crossfades instead of gliding.
constexpr float crossfadeThreshold = 0.05f;
constexpr double crossfadeSeconds = 0.05;
constexpr double timeGlideSeconds = 0.08;
constexpr double gainGlideSeconds = 0.02;
// MULTI's taps as shares of the delay, and their weights.
constexpr float multiShare[4] = {0.25f, 0.5f, 0.75f, 1.0f};
// Each weight is divided by 2.8, the sum of 0.4, 0.6, 0.8 and 1.0, so the four weights add to one
// and a constant line reads back at its own level.
constexpr float multiWeight[4] = {0.4f / 2.8f, 0.6f / 2.8f, 0.8f / 2.8f, 1.0f / 2.8f};

/** What one side writes into its line: the feedback source through the 100 Hz high-pass (a, b
    and its two states) times the feedback, plus the input through the 150 Hz high-pass. While the
    input is silent the tail rings out to exact zeros. */
[[gnu::always_inline]] inline float lineInput(float source, float& inPrev, float& outPrev, float a, float b,
                                              Biquad& highPass, float in, float feedback, bool silentInput) noexcept
{
    // A first-order high-pass on the feedback source, built from the previous input and output, so
    // no DC builds up in the loop.
    const float h = a * (source - inPrev) - b * outPrev;
    inPrev = source;
    outPrev = h;
    const auto y = static_cast<float>(highPass.process(in));
    const float w = h * feedback + y;
    // The gate acts only when the whole block's input is silent, so a quiet live input is never
    // cut; it lets the lines fill with exact zeros, which isResting needs.
    return silentInput && std::abs(w) < VirenDelay::silenceLevel ? 0.0f : w;
}
} // namespace

float syncedDelayMs(int noteIndex, double bpm) noexcept
{
    // An index outside 0..8 is clamped and a tempo below 1 bpm counts as 1. For example, one beat
    // at 120 bpm gives 60000 / 120 = 500 ms, and every result is capped at 4000 ms.
    const double beats = delayNoteBeats[std::clamp(noteIndex, 0, 8)];
    return static_cast<float>(std::min(4000.0, 60000.0 / std::max(bpm, 1.0) * beats));
}

void VirenDelay::prepare(double rate)
{
    // A rate of zero or less falls back to 48000, so the line length and coefficients stay finite.
    sampleRate = rate > 0.0 ? rate : 48000.0;
    // Room for the longest time as TAPE stretches it, plus the interpolation's neighbour.
    lineLength = static_cast<int32_t>(std::ceil(maxTimeMs * 0.001 * sampleRate * maxTapeStretch)) + 8;
    lineL.assign(static_cast<size_t>(lineLength), 0.0f);
    lineR.assign(static_cast<size_t>(lineLength), 0.0f);

    // At 48000 Hz these give 3840 steps for a time glide and 960 for a gain glide.
    timeGlideSteps = static_cast<int32_t>(std::floor(timeGlideSeconds * sampleRate));
    gainGlideSteps = static_cast<int32_t>(std::floor(gainGlideSeconds * sampleRate));

    // Bilinear design of the 100 Hz first-order high-pass that lineInput runs on the feedback
    // source; fbA and fbB are its input and output coefficients.
    const float k = 1.0f / std::tan(static_cast<float>(314.15927 / sampleRate));
    fbA = k / (k + 1.0f);
    fbB = (1.0f - k) / (k + 1.0f);
    designHighPass150(inputHighPassL, sampleRate);
    designHighPass150(inputHighPassR, sampleRate);
    move.sampleRate = sampleRate;
    // TAPE's one-pole smoothing coefficient; it moves closer to 1 as the rate rises, so the
    // smoothing keeps the same time scale at any rate.
    tapeCoef = static_cast<float>(std::exp(-31415.928 / sampleRate));
    // Wow at 0.7 Hz and flutter at 7 Hz.
    wowStep = 4.3982296f / static_cast<float>(sampleRate);
    flutterStep = 43.9823f / static_cast<float>(sampleRate);
    skippedSamples = 0;
    // reset comes last because it reads lineLength and converts the times at the new rate.
    reset();
}

void VirenDelay::reset() noexcept
{
    std::fill(lineL.begin(), lineL.end(), 0.0f);
    std::fill(lineR.begin(), lineR.end(), 0.0f);
    writeIndex = 0;
    move.restart();
    inputHighPassL.clear();
    inputHighPassR.clear();
    fbInL = fbOutL = fbInR = fbOutR = 0.0f;
    wowPhase = flutterPhase = 0.0f;
    tapeL = tapeR = 0.0f;
    moveX = moveY = 0.0f;
    firstUpdate = true;
    crossfading = false;
    crossfadePos = 0.0f;
    // zeroRun counts samples in a row that wrote only zeros. Starting it at lineLength marks the
    // freshly cleared lines as silent, so isResting can hold from the first block.
    zeroRun = lineLength; // empty lines

    float left = 0.0f, right = 0.0f;
    // The times are taken unclamped and set without a glide, and the pans start centred at unity.
    timesInSamples(left, right, false);
    timeL.setNow(left);
    timeR.setNow(right);
    panL.setNow(1.0f);
    panR.setNow(1.0f);
    levelRamp.setNow(settings.level);
    feedbackRamp.setNow(settings.feedback);
}

void VirenDelay::timesInSamples(float& left, float& right, bool clampToRange) const noexcept
{
    const auto& s = settings;
    auto limit = [clampToRange](float ms) { return clampToRange ? std::clamp(ms, 1.0f, maxTimeMs) : ms; };
    // With clampToRange each time is limited to 1 ms..maxTimeMs. LINK copies the already limited
    // left time to the right and ignores the right's own note and time.
    const float leftMs = limit(s.sync ? syncedDelayMs(s.noteL, s.bpm) : s.timeLMs);
    const float rightMs = s.link ? leftMs : limit(s.sync ? syncedDelayMs(s.noteR, s.bpm) : s.timeRMs);
    // For example, 500 ms at 48000 Hz is 24000 samples.
    const auto toSamples = [this](float ms) { return static_cast<float>(ms * 0.001 * sampleRate); };
    left = toSamples(leftMs);
    right = toSamples(rightMs);
}

void VirenDelay::setParameters(const VirenDelaySettings& newSettings) noexcept
{
    settings = newSettings;

    float left = 0.0f, right = 0.0f;
    timesInSamples(left, right, true);
    // A change is a jump when it differs from the target by more than 5 %. From a target of 24000
    // samples, 25000 glides (1000 against a limit of 1200) but 26000 crossfades. A target of 0
    // makes any change a jump.
    const auto jumps = [](float value, const dsp::LinearRamp& ramp)
    { return std::abs(value - ramp.target) > crossfadeThreshold * ramp.target; };

    // The first settings after a reset take effect at once, with no glide or crossfade.
    if (firstUpdate)
    {
        timeL.setNow(left);
        timeR.setNow(right);
    }
    else if (jumps(left, timeL) || jumps(right, timeR))
    {
        // A crossfade still short of half way keeps fading from its first old position.
        if (!crossfading || crossfadePos >= 0.5f)
        {
            // The old positions come from the ramps' current values, so a jump that interrupts a
            // glide fades from where the reads actually are.
            oldTimeL = timeL.current;
            oldTimeR = timeR.current;
        }
        timeL.setNow(left);
        timeR.setNow(right);
        // Each jump restarts the fade at 0. At 48000 Hz crossfadeStep is 1/2400, so the fade lasts
        // 2400 samples.
        crossfading = true;
        crossfadePos = 0.0f;
        crossfadeStep = static_cast<float>(1.0 / (crossfadeSeconds * sampleRate));
    }
    else
    {
        // Smaller changes glide linearly over timeGlideSteps instead of jumping.
        timeL.glideTo(left, timeGlideSteps);
        timeR.glideTo(right, timeGlideSteps);
    }

    // Level is held to 0..1 and feedback to at most 0.95 before either ramp sees it.
    const float level = std::clamp(settings.level, 0.0f, 1.0f);
    const float feedback = std::clamp(settings.feedback, 0.0f, 0.95f);
    if (firstUpdate)
    {
        levelRamp.setNow(level);
        feedbackRamp.setNow(feedback);
    }
    else
    {
        levelRamp.glideTo(level, gainGlideSteps);
        feedbackRamp.glideTo(feedback, gainGlideSteps);
    }
    firstUpdate = false;

    move.setMode(settings.moveMode);
    move.speed = dsp::moveSpeed(settings.moveSync, settings.moveNote, settings.moveSpeed);
    // The radius arrives as a percentage and is stored as 0..1, and the tempo is held at 1 bpm or
    // more.
    move.radius = std::clamp(settings.moveRadius, 0.0f, 100.0f) / 100.0f;
    move.bpm = std::max(settings.bpm, 1.0);
    // The figure's phase locks to the bar only when MOVE syncs and a figure runs; a negative bar
    // position skips the lock.
    if (settings.moveSync && settings.moveMode != dsp::MoveMode::Off && settings.barPosition >= 0.0)
        move.syncPhase(settings.barPosition);
}

float VirenDelay::readDelay(const std::vector<float>& line, float delay) const noexcept
{
    // A line shorter than two samples has nothing to interpolate between, so it reads as silence.
    if (lineLength < 2)
        return 0.0f;
    return readLine(line.data(), delay);
}

[[gnu::always_inline]] inline float VirenDelay::readLine(const float* line, float delay) const noexcept
{
    return readLineAt(line, delay, writeIndex);
}

[[gnu::always_inline]] inline float VirenDelay::readLineAt(const float* line, float delay, int32_t at) const noexcept
{
    const int32_t length = lineLength;
    // Reads happen before the write, so 1 is the newest sample and `length` the oldest one.
    const double d = std::clamp(static_cast<double>(delay), 1.0, static_cast<double>(length - 1));
    double r = static_cast<double>(at) - d;
    if (r < 0.0)
        r += length;
    const auto i = static_cast<int32_t>(r);
    const auto frac = static_cast<float>(r - i);
    const float a = line[i];
    // Past the end of the line the neighbour wraps to slot 0.
    const float b = line[i + 1 < length ? i + 1 : 0];
    return a + (b - a) * frac;
}

[[gnu::always_inline]] inline float VirenDelay::crossfaded(const float* line, float delay, float oldDelay) const noexcept
{
    if (!crossfading)
        return readLine(line, delay);
    // During a crossfade both positions are read and mixed with the gains nextControls sets, the
    // cosine and sine of the fade position, whose squares add to one.
    return readLine(line, oldDelay) * gainOld + readLine(line, delay) * gainNew;
}

template <int32_t type>
[[gnu::always_inline]] inline void VirenDelay::readSide(const float* line, float delay, float oldDelay, float stretch,
                                                        float& tape, float& wet, float& source) const noexcept
{
    if constexpr (type == Tape)
    {
        // TAPE scales both positions by the wow and flutter stretch, smooths the read with a
        // one-pole low-pass and saturates it softly. tanh(1.2 x) / 1.2 is about x for small x, so
        // quiet echoes keep their level. The smoothed value before saturation is what feeds back.
        const float r = crossfaded(line, delay * stretch, oldDelay * stretch);
        tape = (1.0f - tapeCoef) * r + tapeCoef * tape;
        wet = std::tanh(1.2f * tape) / 1.2f;
        source = tape;
    }
    else if constexpr (type == Multi)
    {
        wet = 0.0f;
        // MULTI reads taps at a quarter, half, three quarters and all of the time, so one pass
        // through the line yields four weighted echoes.
        for (int t = 0; t < 4; ++t)
        {
            const float tap = crossfaded(line, delay * multiShare[t], oldDelay * multiShare[t]);
            wet += multiWeight[t] * tap;
            source = tap; // the last, full-delay tap feeds back
        }
    }
    else
    {
        wet = source = crossfaded(line, delay, oldDelay);
    }
}

void VirenDelay::updateMove() noexcept
{
    // Without a figure, both targets stay at unity.
    float targetL = 1.0f, targetR = 1.0f;
    if (settings.moveMode != dsp::MoveMode::Off)
    {
        const auto p = move.advance(0.0f, 0.0f);
        moveX = p.x;
        moveY = p.y;
        // Left to right by equal-power panning, near to far by level.
        const float angle = (p.x + 1.0f) * (halfPi * 0.5f);
        const float depth = 1.0f / ((p.y + 1.0f) * 0.5f + 1.0f);
        targetL = std::cos(angle) * sqrt2 * depth * 1.5f;
        targetR = std::sin(angle) * sqrt2 * depth * 1.5f;
    }
    else
    {
        moveX = moveY = 0.0f;
    }
    panL.glideTo(targetL, gainGlideSteps);
    panR.glideTo(targetR, gainGlideSteps);
}

bool VirenDelay::isResting() const noexcept
{
    // Resting means a skipped block would change nothing audible. Every slot of both lines holds
    // zero, because zeroRun has reached lineLength, and every feedback, tape and input filter
    // state is exactly zero.
    return zeroRun >= lineLength && fbInL == 0.0f && fbOutL == 0.0f && fbInR == 0.0f && fbOutR == 0.0f &&
           tapeL == 0.0f && tapeR == 0.0f && inputHighPassL.s1 == 0.0 && inputHighPassL.s2 == 0.0 &&
           inputHighPassR.s1 == 0.0 && inputHighPassR.s2 == 0.0;
}

template <bool tape> [[gnu::always_inline]] inline VirenDelay::Controls VirenDelay::nextControls() noexcept
{
    Controls c;
    // This is called once per sample on every path, so the ramps, the crossfade and the wow and
    // flutter phases advance alike whether samples run or rest.
    c.timeL = timeL.advance();
    c.timeR = timeR.advance();
    c.level = levelRamp.advance();
    c.feedback = feedbackRamp.advance();

    if (crossfading)
    {
        // The position is capped at 1; finishSample ends the crossfade only after a sample has
        // been read at the full new gain.
        crossfadePos = std::min(1.0f, crossfadePos + crossfadeStep);
        gainOld = std::cos(crossfadePos * halfPi);
        gainNew = std::sin(crossfadePos * halfPi);
    }

    c.stretch = 1.0f;
    if constexpr (tape)
    {
        wowPhase += wowStep;
        if (wowPhase >= twoPi)
            wowPhase -= twoPi;
        flutterPhase += flutterStep;
        if (flutterPhase >= twoPi)
            flutterPhase -= twoPi;
        // The stretch stays within 1 ± 0.0023, so the read positions move by at most 0.23 %.
        c.stretch = 1.0f + 0.002f * std::sin(wowPhase) + 0.0003f * std::sin(flutterPhase);
    }
    return c;
}

[[gnu::always_inline]] inline void VirenDelay::finishSample(bool moving, float& gainL, float& gainR) noexcept
{
    if (crossfading && crossfadePos >= 1.0f)
        crossfading = false;
    // MOVE's point steps each sample only while a figure runs; without one, settleMove has already
    // set the targets.
    if (moving)
        updateMove();
    gainL = panL.advance();
    gainR = panR.advance();
}

void VirenDelay::settleMove() noexcept
{
    // Without a figure every sample's MOVE step sets the same targets (centre, gains 1); the
    // first sets them and the rest change nothing, so one step before the block does it all.
    if (settings.moveMode == dsp::MoveMode::Off)
        updateMove();
}

void VirenDelay::rest(int n) noexcept
{
    // The lines are not touched. That matches running, since silent input into zero lines and zero
    // states writes zeros.
    skippedSamples += n;
    // With nothing gliding, no crossfade, pans resting at 1, and neither TAPE's phases nor MOVE to
    // advance, a skipped block changes only the write position.
    const bool settled = settings.moveMode == dsp::MoveMode::Off && settings.type != Tape && !crossfading &&
                         !timeL.isGliding() && !timeR.isGliding() && !levelRamp.isGliding() &&
                         !feedbackRamp.isGliding() && !panL.isGliding() && !panR.isGliding() &&
                         dsp::LinearRamp::nearlyEqual(1.0f, panL.target) &&
                         dsp::LinearRamp::nearlyEqual(1.0f, panR.target);
    if (settled)
    {
        // Nothing would change but the write position.
        writeIndex = static_cast<int32_t>((static_cast<int64_t>(writeIndex) + n) % lineLength);
        moveX = moveY = 0.0f;
        return;
    }
    settleMove();
    const bool moving = settings.moveMode != dsp::MoveMode::Off;
    const bool tape = settings.type == Tape;
    // Otherwise each sample's controls are stepped without reading or writing the lines, so every
    // ramp ends where run would have left it.
    for (int i = 0; i < n; ++i)
    {
        if (tape)
            nextControls<true>();
        else
            nextControls<false>();
        writeIndex = writeIndex + 1 < lineLength ? writeIndex + 1 : 0;
        float gainL = 0.0f, gainR = 0.0f;
        finishSample(moving, gainL, gainR);
    }
}

void VirenDelay::flushStates() noexcept
{
    // States below silenceLevel snap to exact zeros so isResting can become true. A biquad is
    // cleared only when both its states are small.
    for (float* state : {&fbInL, &fbOutL, &fbInR, &fbOutR, &tapeL, &tapeR})
        if (std::abs(*state) < silenceLevel)
            *state = 0.0f;
    for (auto* hp : {&inputHighPassL, &inputHighPassR})
        if (std::abs(hp->s1) < silenceLevel && std::abs(hp->s2) < silenceLevel)
            hp->s1 = hp->s2 = 0.0;
}

void VirenDelay::process(juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input) noexcept
{
    // The wet signal is added into output, not written over it.
    output.setNotClear();
    if (lineLength < 2 || output.getNumChannels() < 1 || input.getNumChannels() < 1)
        return;

    const int n = output.getNumSamples();
    float* outL = output.getWritePointer(0);
    float* outR = output.getNumChannels() > 1 ? output.getWritePointer(1) : nullptr;
    const float* inL = input.getReadPointer(0);
    // A mono input feeds both sides; with a mono output the right side's wet signal is dropped.
    const float* inR = input.getNumChannels() > 1 ? input.getReadPointer(1) : inL;
    bool silentInput = true;
    // The scan stops at the first nonzero sample. silentInput also turns on the gate in lineInput
    // and the flush at the end.
    for (int i = 0; i < n && silentInput; ++i)
        silentInput = inL[i] == 0.0f && inR[i] == 0.0f;
    if (silentInput && skipSilence && isResting())
    {
        rest(n);
        return;
    }

    settleMove();
    bool wroteSound = false;
    // The steady path reads the ramps once per block and runs only when nothing glides and MOVE is
    // off. TAPE always takes the general path, since its stretch changes every sample.
    if (steadyBlocks && steady() && settings.type != Tape)
        wroteSound = settings.type == Multi ? runSteady<Multi>(outL, outR, inL, inR, n, silentInput)
                                            : runSteady<Dual>(outL, outR, inL, inR, n, silentInput);
    else
        switch (settings.type)
        {
        case Tape:
            wroteSound = run<Tape>(outL, outR, inL, inR, n, silentInput);
            break;
        case Multi:
            wroteSound = run<Multi>(outL, outR, inL, inR, n, silentInput);
            break;
        default:
            wroteSound = run<Dual>(outL, outR, inL, inR, n, silentInput);
            break;
        }
    if (silentInput)
        flushStates();
    // A block that wrote any nonzero sample restarts the count. Otherwise the count grows by n and
    // stops at lineLength, where every slot has been overwritten with zero.
    zeroRun = wroteSound ? 0 : std::min(zeroRun + n, lineLength);
}

template <int32_t type>
bool VirenDelay::run(float* outL, float* outR, const float* inL, const float* inR, int n, bool silentInput) noexcept
{
    const bool moving = settings.moveMode != dsp::MoveMode::Off;
    float* left = lineL.data();
    float* right = lineR.data();
    bool wroteSound = false;
    for (int i = 0; i < n; ++i)
    {
        // Each sample steps the controls, reads both sides before writing, writes the line input,
        // advances the shared write position, then steps the pans and adds the wet signal.
        const auto c = nextControls<type == Tape>();

        float wetL = 0.0f, wetR = 0.0f, sourceL = 0.0f, sourceR = 0.0f;
        readSide<type>(left, c.timeL, oldTimeL, c.stretch, tapeL, wetL, sourceL);
        readSide<type>(right, c.timeR, oldTimeR, c.stretch, tapeR, wetR, sourceR);

        const float writeL =
            lineInput(sourceL, fbInL, fbOutL, fbA, fbB, inputHighPassL, inL[i], c.feedback, silentInput);
        const float writeR =
            lineInput(sourceR, fbInR, fbOutR, fbA, fbB, inputHighPassR, inR[i], c.feedback, silentInput);
        wroteSound = wroteSound || writeL != 0.0f || writeR != 0.0f;
        left[writeIndex] = writeL;
        right[writeIndex] = writeR;
        writeIndex = writeIndex + 1 < lineLength ? writeIndex + 1 : 0;

        float gainL = 0.0f, gainR = 0.0f;
        finishSample(moving, gainL, gainR);
        // A level of 0 adds nothing and leaves the output as it was.
        if (c.level > 0.0f)
        {
            outL[i] += gainL * wetL * c.level;
            if (outR != nullptr)
                outR[i] += gainR * wetR * c.level;
        }
    }
    return wroteSound;
}

bool VirenDelay::steady() const noexcept
{
    // These are rest's settled conditions without the pan-at-unity test and the TAPE exclusion;
    // process excludes TAPE itself.
    return settings.moveMode == dsp::MoveMode::Off && !crossfading && !timeL.isGliding() && !timeR.isGliding() &&
           !levelRamp.isGliding() && !feedbackRamp.isGliding() && !panL.isGliding() && !panR.isGliding();
}

template <int32_t type>
bool VirenDelay::runSteady(float* outL, float* outR, const float* inL, const float* inR, int n,
                           bool silentInput) noexcept
{
    // The same arithmetic as run, sample for sample: with nothing gliding every ramp gives its
    // current value, no crossfade runs and the pans stay put. The states live in locals, which
    // the compiler keeps in registers (the members would be stored back after every line write).
    const float timeLNow = timeL.current, timeRNow = timeR.current;
    const float level = levelRamp.current, feedback = feedbackRamp.current;
    const float gainL = panL.current, gainR = panR.current;
    float* left = lineL.data();
    float* right = lineR.data();
    const int32_t length = lineLength;
    int32_t at = writeIndex;
    float inPrevL = fbInL, outPrevL = fbOutL, inPrevR = fbInR, outPrevR = fbOutR;
    // The filters are copied so their states run in locals; only the states are written back.
    Biquad highPassL = inputHighPassL, highPassR = inputHighPassR;
    const float a = fbA, b = fbB;
    bool wroteSound = false;
    for (int i = 0; i < n; ++i)
    {
        float wetL = 0.0f, wetR = 0.0f, sourceL = 0.0f, sourceR = 0.0f;
        if constexpr (type == Multi)
        {
            for (int t = 0; t < 4; ++t)
            {
                const float tapL = readLineAt(left, timeLNow * multiShare[t], at);
                wetL += multiWeight[t] * tapL;
                sourceL = tapL;
            }
            for (int t = 0; t < 4; ++t)
            {
                const float tapR = readLineAt(right, timeRNow * multiShare[t], at);
                wetR += multiWeight[t] * tapR;
                sourceR = tapR;
            }
        }
        else
        {
            wetL = sourceL = readLineAt(left, timeLNow, at);
            wetR = sourceR = readLineAt(right, timeRNow, at);
        }

        const float writeL = lineInput(sourceL, inPrevL, outPrevL, a, b, highPassL, inL[i], feedback, silentInput);
        const float writeR = lineInput(sourceR, inPrevR, outPrevR, a, b, highPassR, inR[i], feedback, silentInput);
        wroteSound = wroteSound || writeL != 0.0f || writeR != 0.0f;
        left[at] = writeL;
        right[at] = writeR;
        at = at + 1 < length ? at + 1 : 0;

        if (level > 0.0f)
        {
            outL[i] += gainL * wetL * level;
            if (outR != nullptr)
                outR[i] += gainR * wetR * level;
        }
    }
    // Writing the locals back leaves the members as run would have, so the next block may take
    // either path.
    writeIndex = at;
    fbInL = inPrevL;
    fbOutL = outPrevL;
    fbInR = inPrevR;
    fbOutR = outPrevR;
    inputHighPassL.s1 = highPassL.s1;
    inputHighPassL.s2 = highPassL.s2;
    inputHighPassR.s1 = highPassR.s1;
    inputHighPassR.s2 = highPassR.s2;
    return wroteSound;
}
} // namespace vf::synth
