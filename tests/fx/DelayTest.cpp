#include "FxTestRig.h"
#include "Spectrum.h"
#include "support/AllocationCounter.h"

#include "fx/VirenDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using vf::synth::VirenDelay;
using vf::synth::VirenDelaySettings;

namespace
{
using vf::test::rate;

size_t msToSamples(double ms)
{
    return static_cast<size_t>(std::llround(ms * 0.001 * rate));
}

/** The delay driven as the rack drives it: settings once per 32-sample block, the wet signal
    alone on the output (the output pair starts silent). */
struct DelayRig
{
    VirenDelay delay;
    VirenDelaySettings settings;
    std::vector<float> outL, outR;
    /** Called before each block with the block's first sample index, to change settings. */
    std::function<void(size_t, VirenDelaySettings&)> automation;

    DelayRig()
    {
        settings.feedback = 0.0f;
        delay.prepare(rate);
    }

    void run(const std::vector<float>& inL, const std::vector<float>& inR)
    {
        outL.assign(inL.size(), 0.0f);
        outR.assign(inL.size(), 0.0f);
        for (size_t start = 0; start < inL.size(); start += 32)
        {
            if (automation)
                automation(start, settings);
            delay.setParameters(settings);
            const int n = static_cast<int>(std::min<size_t>(32, inL.size() - start));
            float* out[2] = {outL.data() + start, outR.data() + start};
            const float* in[2] = {inL.data() + start, inR.data() + start};
            juce::AudioBuffer<float> output(out, 2, n);
            const juce::AudioBuffer<float> input(const_cast<float**>(in), 2, n);
            delay.process(output, input);
        }
    }

    void run(const std::vector<float>& mono) { run(mono, mono); }
};

std::vector<float> impulse(size_t length, size_t at = 0)
{
    std::vector<float> x(length, 0.0f);
    x[at] = 1.0f;
    return x;
}

size_t peakIndex(const std::vector<float>& x, size_t from, size_t to)
{
    size_t best = from;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        if (std::abs(x[i]) > std::abs(x[best]))
            best = i;
    return best;
}

/** RMS of x over [from, from + length). */
double rms(const std::vector<float>& x, size_t from, size_t length)
{
    double sum = 0.0;
    for (size_t i = from; i < from + length; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(length));
}

/** Frequency from the upward zero crossings of x over [from, to), interpolated between samples. */
double zeroCrossingFrequency(const std::vector<float>& x, size_t from, size_t to)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double at = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}
} // namespace

TEST(DelayTest, EchoTimesFollowTheNoteTableTheTempoAndTheFreeTimes)
{
    struct Case
    {
        bool sync;
        int noteL, noteR;
        double bpm;
        float timeLMs, timeRMs;
        bool link;
        double leftMs, rightMs;
    };
    const Case cases[] = {
        {true, 3, 3, 120.0, 0.0f, 0.0f, true, 250.0, 250.0},                        // 1/8
        {true, 8, 8, 120.0, 0.0f, 0.0f, true, 83.333, 83.333},                      // 1/16T
        {true, 0, 0, 30.0, 0.0f, 0.0f, true, 4000.0, 4000.0},                       // 1/1 held at 4 s
        {true, 2, 6, 90.0, 0.0f, 0.0f, false, 666.667, 166.667},                    // 1/4 and 1/16
        {true, 4, 7, 140.0, 0.0f, 0.0f, false, 321.429, 160.714},                   // 1/8D and 1/16D
        {true, 2, 6, 90.0, 0.0f, 0.0f, true, 666.667, 666.667},                     // link ignores the right note
        {true, 99, -3, 120.0, 0.0f, 0.0f, false, 250.0 * 0.16666667 / 0.5, 2000.0}, // indices clamped
        {false, 0, 0, 120.0, 123.0f, 47.5f, false, 123.0, 47.5},
        {false, 0, 0, 120.0, 123.0f, 47.5f, true, 123.0, 123.0},
        {false, 0, 0, 120.0, 0.2f, 9000.0f, false, 1.0, 4000.0}, // held within 1 ms .. 4 s
    };
    for (const auto& c : cases)
    {
        DelayRig rig;
        rig.settings.sync = c.sync;
        rig.settings.noteL = c.noteL;
        rig.settings.noteR = c.noteR;
        rig.settings.bpm = c.bpm;
        rig.settings.timeLMs = c.timeLMs;
        rig.settings.timeRMs = c.timeRMs;
        rig.settings.link = c.link;
        rig.run(impulse(msToSamples(std::max(c.leftMs, c.rightMs) + 20.0)));
        const auto end = rig.outL.size();
        EXPECT_NEAR(static_cast<double>(peakIndex(rig.outL, 0, end)), c.leftMs * 0.001 * rate, 1.0)
            << "left " << c.leftMs;
        EXPECT_NEAR(static_cast<double>(peakIndex(rig.outR, 0, end)), c.rightMs * 0.001 * rate, 1.0)
            << "right " << c.rightMs;
    }
}

TEST(DelayTest, EachRepeatIsTheFeedbackTimesTheLastAndFeedbackIsHeldAtNinetyFivePercent)
{
    const auto echoLevels = [](float feedback)
    {
        DelayRig rig;
        rig.settings.sync = false;
        rig.settings.timeLMs = 100.0f;
        rig.settings.feedback = feedback;
        rig.run(impulse(msToSamples(1000.0)));
        std::vector<double> levels;
        for (int echo = 1; echo <= 8; ++echo) // energy of each repeat, from 50 ms before to 50 ms after
            levels.push_back(rms(rig.outL, msToSamples(echo * 100.0 - 50.0), msToSamples(100.0)));
        return std::make_pair(levels, rig.outL);
    };

    for (const float feedback : {0.3f, 0.95f})
    {
        const auto levels = echoLevels(feedback).first;
        for (size_t i = 1; i < levels.size(); ++i)
            // The 100 Hz feedback high-pass takes a little off a click at every pass.
            EXPECT_NEAR(levels[i] / levels[i - 1], feedback * 0.995, 0.006) << feedback << " repeat " << i;
    }
    EXPECT_EQ(echoLevels(1.5f).second, echoLevels(0.95f).second);
}

TEST(DelayTest, MultiEchoesAtQuarterTimesWithRisingWeightsAndFeedsBackOnlyTheFullTap)
{
    DelayRig rig;
    rig.settings.type = VirenDelay::Multi;
    rig.settings.sync = false;
    rig.settings.timeLMs = 400.0f;
    rig.settings.feedback = 0.5f;
    rig.run(impulse(msToSamples(850.0)));

    const double full = rig.outL[msToSamples(400.0)];
    EXPECT_NEAR(full, 0.986 / 2.8, 0.01); // the input high-pass's click gain times the weight
    const struct
    {
        double ms, weight;
    } taps[] = {{100.0, 0.4},       {200.0, 0.6},       {300.0, 0.8}, {500.0, 0.5 * 0.4},
                {600.0, 0.5 * 0.6}, {700.0, 0.5 * 0.8}, {800.0, 0.5}};
    for (const auto& tap : taps)
    {
        EXPECT_EQ(peakIndex(rig.outL, msToSamples(tap.ms - 40.0), msToSamples(tap.ms + 40.0)), msToSamples(tap.ms))
            << tap.ms;
        // Only the 400 ms tap feeds back: a 100 ms tap feeding back would pile onto the 200 ms one.
        EXPECT_NEAR(rig.outL[msToSamples(tap.ms)] / full, tap.weight, 0.01) << tap.ms;
    }
    EXPECT_LT(std::abs(rig.outL[msToSamples(50.0)]), 1e-4f);
}

TEST(DelayTest, TapeRollsOffAboveFiveKilohertzAndSaturatesLoudEchoes)
{
    // A 1 ms time keeps wow and flutter from smearing the tones' pitch.
    const auto echoLevel = [](int type, double frequency, double amplitude, double* thirdHarmonic = nullptr)
    {
        DelayRig rig;
        rig.settings.type = type;
        rig.settings.sync = false;
        rig.settings.timeLMs = 1.0f;
        rig.run(vf::test::sine(msToSamples(120.0), frequency, rate, amplitude));
        // Early on, while the wow has barely moved the read off its whole sample.
        const size_t from = msToSamples(10.0), length = msToSamples(100.0);
        if (thirdHarmonic != nullptr)
            *thirdHarmonic = vf::test::amplitudeAt(rig.outL.data() + from, length, 3.0 * frequency, rate);
        return vf::test::amplitudeAt(rig.outL.data() + from, length, frequency, rate);
    };

    const double c = std::exp(-31415.928 / rate);
    for (const double frequency : {1000.0, 5000.0, 12000.0})
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * frequency / rate;
        const double onePole = (1.0 - c) / std::abs(std::complex<double>(1.0 - c * std::cos(w), c * std::sin(w)));
        const double ratio =
            echoLevel(VirenDelay::Tape, frequency, 0.05) / echoLevel(VirenDelay::Dual, frequency, 0.05);
        EXPECT_NEAR(vf::test::toDb(ratio), vf::test::toDb(onePole), 0.4) << frequency;
    }

    double tapeThird = 0.0, dualThird = 0.0;
    const double tapeLoud = echoLevel(VirenDelay::Tape, 500.0, 1.0, &tapeThird);
    echoLevel(VirenDelay::Dual, 500.0, 1.0, &dualThird);
    EXPECT_LT(tapeLoud, 0.85);             // tanh(1.2) / 1.2 squeezes a full-scale echo
    EXPECT_GT(tapeThird, 0.01 * tapeLoud); // and gives it odd harmonics
    EXPECT_LT(dualThird, 1e-4);
}

TEST(DelayTest, TapeNearFourSecondsNeverReadsPastTheLine)
{
    // Wow and flutter stretch the read by up to 0.23 %: at 4 s the read must not wrap onto the
    // samples just written, which would echo a click a few milliseconds later.
    DelayRig rig;
    rig.settings.type = VirenDelay::Tape;
    rig.settings.sync = false;
    rig.settings.timeLMs = 4000.0f;
    rig.settings.timeRMs = 4000.0f;
    rig.run(impulse(msToSamples(4100.0), msToSamples(50.0)));
    double early = 0.0;
    for (size_t i = 0; i < msToSamples(3950.0); ++i)
        early = std::max(early, static_cast<double>(std::abs(rig.outL[i])));
    EXPECT_EQ(early, 0.0);
    EXPECT_GT(rms(rig.outL, msToSamples(4000.0), msToSamples(100.0)), 1e-3);
}

TEST(DelayTest, SmallTimeChangesBendThePitchLargeOnesCrossfadeWithoutABend)
{
    struct Case
    {
        float toMs;
        double expectedHz; // during the change
        double changeMs;
    };
    // 300 to 310 ms glides over 80 ms: the read slows by 10/80; 320 ms is more than 5 %: crossfade.
    // The tone's old and new echoes meet out of phase, so the fade cannot hide a click.
    constexpr double tone = 1030.0;
    for (const Case c : {Case{310.0f, tone * (1.0 - 10.0 / 80.0), 80.0}, Case{320.0f, tone, 50.0}})
    {
        DelayRig rig;
        rig.settings.sync = false;
        rig.settings.timeLMs = 300.0f;
        const size_t changeAt = msToSamples(500.0);
        rig.automation = [&](size_t start, VirenDelaySettings& s)
        {
            if (start >= changeAt)
                s.timeLMs = c.toMs;
        };
        rig.run(vf::test::sine(msToSamples(800.0), tone, rate, 0.5));
        const size_t changeEnd = changeAt + msToSamples(c.changeMs);
        // A glide slows the read by an eighth; a crossfade only walks the phase to the new echo.
        EXPECT_NEAR(zeroCrossingFrequency(rig.outL, changeAt + 48, changeEnd - 48), c.expectedHz, 15.0) << c.toMs;
        EXPECT_NEAR(zeroCrossingFrequency(rig.outL, changeEnd + 48, rig.outL.size()), tone, 1.0) << c.toMs;

        // No click: the steepest step stays that of the steady tone.
        float steady = 0.0f, changing = 0.0f;
        for (size_t i = msToSamples(400.0); i < changeAt; ++i)
            steady = std::max(steady, std::abs(rig.outL[i] - rig.outL[i - 1]));
        for (size_t i = changeAt; i < changeEnd + 48; ++i)
            changing = std::max(changing, std::abs(rig.outL[i] - rig.outL[i - 1]));
        EXPECT_LT(changing, steady * 1.05f) << c.toMs;
    }
}

TEST(DelayTest, ASecondJumpBeforeHalfWayKeepsFadingFromTheFirstPosition)
{
    DelayRig rig;
    rig.settings.sync = false;
    rig.settings.timeLMs = 300.0f;
    rig.automation = [&](size_t start, VirenDelaySettings& s)
    {
        if (start == msToSamples(100.0))
            s.timeLMs = 400.0f;
        if (start == msToSamples(110.0)) // a fifth of the way into the first fade
            s.timeLMs = 500.0f;
    };
    rig.run(std::vector<float>(msToSamples(112.0), 0.0f));
    EXPECT_FLOAT_EQ(rig.delay.oldTimeL, static_cast<float>(0.3 * rate));
    EXPECT_TRUE(rig.delay.crossfading);
    EXPECT_FLOAT_EQ(rig.delay.timeL.current, static_cast<float>(0.5 * rate));
}

TEST(DelayTest, MoveSwingsTheEchoesAcrossAndAwayAlongItsFigure)
{
    // CIRCLE at one cycle a bar (2 s at 120 BPM), radius 100 %: right at a quarter, near at a half,
    // left at three quarters, far at the start.
    DelayRig plain, moving;
    for (auto* rig : {&plain, &moving})
    {
        rig->settings.sync = false;
        rig->settings.timeLMs = 10.0f;
    }
    moving.settings.moveMode = vf::dsp::MoveMode::Circle;
    moving.settings.moveSync = true;
    moving.settings.moveNote = 3; // 1/1
    moving.settings.moveRadius = 100.0f;
    const auto noise = vf::test::whiteNoise(msToSamples(2020.0), 5);
    plain.run(noise);
    moving.run(noise);

    const struct
    {
        double ms, left, right;
    } points[] = {
        {500.0, 0.0, std::sqrt(2.0)}, {1000.0, 1.5, 1.5}, {1500.0, std::sqrt(2.0), 0.0}, {2000.0, 0.75, 0.75}};
    for (const auto& p : points)
    {
        const size_t from = msToSamples(p.ms - 5.0), length = msToSamples(10.0);
        EXPECT_NEAR(rms(moving.outL, from, length) / rms(plain.outL, from, length), p.left, 0.08) << p.ms;
        EXPECT_NEAR(rms(moving.outR, from, length) / rms(plain.outR, from, length), p.right, 0.08) << p.ms;
    }
    EXPECT_NEAR(moving.delay.movePosition().y, 1.0f, 0.01f);

    // MOVE off: the gains settle back at 1 within 20 ms and the position reads the centre.
    moving.settings.moveMode = vf::dsp::MoveMode::Off;
    moving.run(vf::test::whiteNoise(msToSamples(60.0), 6));
    EXPECT_FLOAT_EQ(moving.delay.panL.current, 1.0f);
    EXPECT_FLOAT_EQ(moving.delay.panR.current, 1.0f);
    EXPECT_EQ(moving.delay.movePosition().x, 0.0f);
    EXPECT_EQ(moving.delay.movePosition().y, 0.0f);
}

TEST(DelayTest, MonoBuffersAndZeroLevel)
{
    DelayRig rig;
    rig.settings.sync = false;
    rig.settings.timeLMs = 5.0f;
    rig.settings.link = false;
    rig.settings.timeRMs = 7.0f;
    rig.delay.setParameters(rig.settings);
    auto in = impulse(512);
    std::vector<float> out(512, 0.0f);
    float* outChannel[1] = {out.data()};
    float* inChannel[1] = {in.data()};
    juce::AudioBuffer<float> monoOut(outChannel, 1, 512);
    const juce::AudioBuffer<float> monoIn(inChannel, 1, 512);
    rig.delay.process(monoOut, monoIn);
    EXPECT_EQ(peakIndex(out, 0, out.size()), msToSamples(5.0));
    // The mono input fed the right line too.
    EXPECT_GT(std::abs(rig.delay.readDelay(rig.delay.lineR, 512.0f)), 0.9f);

    // Level 0: nothing is added, but the lines keep running.
    DelayRig silent;
    silent.settings.sync = false;
    silent.settings.timeLMs = 5.0f;
    silent.settings.level = 0.0f;
    silent.run(impulse(480));
    EXPECT_EQ(rms(silent.outL, 0, 480), 0.0);
    EXPECT_GT(std::abs(silent.delay.readDelay(silent.delay.lineL, 480.0f)), 0.9f);
}

TEST(DelayTest, StaysBoundedAtFullFeedbackRepeatsExactlyAndNeverAllocates)
{
    for (const int type : {VirenDelay::Dual, VirenDelay::Tape, VirenDelay::Multi})
    {
        DelayRig a, b;
        for (auto* rig : {&a, &b})
        {
            rig->settings.type = type;
            rig->settings.sync = false;
            rig->settings.timeLMs = 37.0f;
            rig->settings.feedback = 1.0f;
            rig->settings.moveMode = vf::dsp::MoveMode::Random;
            rig->outL.resize(msToSamples(7000.0));
            rig->outR.resize(msToSamples(7000.0));
        }
        // Noise and a tone for five seconds, then silence.
        auto loud = vf::test::whiteNoise(msToSamples(7000.0), 7);
        const auto tone = vf::test::sine(loud.size(), 300.0, rate);
        for (size_t i = 0; i < loud.size(); ++i)
            loud[i] = i < msToSamples(5000.0) ? loud[i] + tone[i] : 0.0f;
        {
            vf::test::ScopedAllocationCounter allocations;
            a.run(loud);
            EXPECT_EQ(allocations.count(), 0u);
        }
        b.run(loud);
        EXPECT_EQ(a.outL, b.outL) << type;
        EXPECT_EQ(a.outR, b.outR) << type;

        // The echoes' power builds up by at most 1 / (1 - 0.95^2) and the MOVE gains reach 2.1 at
        // most: about 6 in RMS for this input. Once it stops they die away. The random MOVE spot
        // holds from its jump at 4 s to the next at 8 s, so the two late windows share their pan.
        EXPECT_LT(rms(a.outL, msToSamples(3000.0), msToSamples(2000.0)), 6.2) << type;
        const double afterStop = rms(a.outL, msToSamples(5250.0), msToSamples(500.0));
        const double later = rms(a.outL, msToSamples(6250.0), msToSamples(500.0));
        EXPECT_LT(later, 0.5 * afterStop) << type;
        for (const float v : a.outL)
            ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(DelayTest, ASilentTailStopsComputingAndSoundReturnsExactlyAsIfItHadRunOn)
{
    // Sound, silence until the tail has died (the feedback's ring-out, then four seconds of line),
    // then sound again: against the same delay that never skips, sample for sample.
    struct Case
    {
        const char* what;
        int32_t type;
        vf::dsp::MoveMode moveMode;
        bool timeJumpWhileSilent; // a crossfade and glides run while the delay rests
    };
    const Case cases[] = {
        {"DUAL", VirenDelay::Dual, vf::dsp::MoveMode::Off, false},
        {"TAPE with MOVE", VirenDelay::Tape, vf::dsp::MoveMode::Circle, false},
        {"MULTI, time changed while silent", VirenDelay::Multi, vf::dsp::MoveMode::Off, true},
    };
    const size_t soundEnd = msToSamples(500), soundAgain = msToSamples(16000), total = msToSamples(17000);
    const auto noise = vf::test::whiteNoise(total, 21);
    std::vector<float> input(total, 0.0f);
    for (size_t i = 0; i < total; ++i)
        if (i < soundEnd || i >= soundAgain)
            input[i] = 0.5f * noise[i];

    for (const auto& c : cases)
    {
        DelayRig skipping, computing;
        computing.delay.skipSilence = false;
        for (auto* rig : {&skipping, &computing})
        {
            rig->settings.type = c.type;
            rig->settings.moveMode = c.moveMode;
            rig->settings.feedback = 0.3f;
            rig->settings.noteL = rig->settings.noteR = 6; // 1/16: 125 ms
            rig->automation = [&c](size_t start, VirenDelaySettings& s)
            {
                if (c.timeJumpWhileSilent && start == msToSamples(15000))
                    s.noteL = 2;
            };
        }
        skipping.run(input);
        computing.run(input);

        // Exact zeros once the tail has died, and the work skipped.
        const size_t restFrom = msToSamples(10000);
        for (size_t i = restFrom; i < soundAgain; ++i)
            ASSERT_EQ(skipping.outL[i], 0.0f) << c.what << " " << i;
        EXPECT_GE(skipping.delay.skippedSamples, static_cast<int64_t>(soundAgain - restFrom)) << c.what;
        EXPECT_EQ(computing.delay.skippedSamples, 0) << c.what;
        // Everything, the returning sound included, as if every sample had been computed.
        EXPECT_EQ(skipping.outL, computing.outL) << c.what;
        EXPECT_EQ(skipping.outR, computing.outR) << c.what;
        EXPECT_EQ(skipping.delay.movePosition().x, computing.delay.movePosition().x) << c.what;
        EXPECT_GT(rms(skipping.outL, soundAgain + msToSamples(400), msToSamples(500)), 0.01) << c.what;
    }
}

TEST(DelayTest, SteadyBlocksGiveTheSameBitsAsTheSampleBySampleLoop)
{
    // DUAL and MULTI with feedback, through small and big time changes, a level and a feedback
    // change and a crossfade, so that blocks go in and out of the steady loop.
    for (const int type : {VirenDelay::Dual, VirenDelay::Multi})
    {
        DelayRig steady, plain;
        plain.delay.steadyBlocks = false;
        for (auto* rig : {&steady, &plain})
        {
            rig->settings.type = type;
            rig->settings.sync = false;
            rig->settings.link = false;
            rig->settings.timeLMs = 130.0f;
            rig->settings.timeRMs = 210.5f;
            rig->settings.feedback = 0.8f;
            rig->automation = [](size_t start, VirenDelaySettings& s)
            {
                if (start == msToSamples(400.0))
                    s.timeLMs = 133.0f; // a glide
                if (start == msToSamples(700.0))
                    s.timeRMs = 90.0f; // a crossfade
                if (start == msToSamples(1000.0))
                    s.level = 0.5f;
                if (start == msToSamples(1200.0))
                    s.feedback = 0.3f;
            };
        }
        auto input = vf::test::whiteNoise(msToSamples(1600.0), 3);
        for (size_t i = msToSamples(900.0); i < input.size(); ++i)
            input[i] = 0.0f;
        steady.run(input);
        plain.run(input);
        EXPECT_EQ(steady.outL, plain.outL) << type;
        EXPECT_EQ(steady.outR, plain.outR) << type;
        EXPECT_GT(rms(steady.outL, msToSamples(1300.0), msToSamples(300.0)), 0.0) << type;
    }
}
