/*
 * Checks the envelope curve law and the envelope generator: stage lengths in samples, segment
 * shapes, zero-length stages, releases, retriggers and sustain glides. Helpers build settings,
 * tick until the stage changes, and replay scripts of start, release and settings events. A script
 * drives two generators in lockstep: one through render or stepBlock, the other through single
 * ticks. Every field a step can change is then compared bit for bit after each chunk, so the fast
 * paths must repeat the tick arithmetic exactly, not just approximately.
 */
#include "support/TestConstants.h"
#include "synth/EnvCurve.h"
#include "synth/EnvelopeGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using vf::synth::envCurve;
using vf::synth::EnvelopeGenerator;
using vf::synth::EnvelopeStage;
using vf::synth::EnvParams;

using vf::test::fs;

// Times are in seconds and sustain is a level; the curve bends and any other fields keep their
// EnvParams defaults unless the caller sets them afterwards.
EnvParams settings(float delay, float attack, float hold, float decay, float sustain, float release)
{
    EnvParams p;
    p.delay = delay;
    p.attack = attack;
    p.hold = hold;
    p.decay = decay;
    p.sustain = sustain;
    p.release = release;
    return p;
}

/** Ticks until the stage changes; returns the number of ticks spent in the stage it was in. */
int ticksInStage(EnvelopeGenerator& env, int limit = 1000000)
{
    // The count includes the tick that changes the stage. In a stage that never ends on its own,
    // such as Sustain, the loop stops at the limit and returns it.
    const auto stage = env.stage;
    int ticks = 0;
    while (env.stage == stage && ticks < limit)
    {
        env.tick();
        ++ticks;
    }
    return ticks;
}

TEST(EnvCurve, EndpointsStraightLineAndBendDirection)
{
    // Bends within ±0.001 get no direction check below, and the tiny 0.00005 bend must still
    // behave as a straight line at the midpoint.
    for (float bend : {-1.0f, -0.5f, -0.01f, 0.0f, 0.00005f, 0.01f, 0.5f, 1.0f})
    {
        EXPECT_FLOAT_EQ(envCurve(0.0f, bend), 0.0f) << bend;
        EXPECT_FLOAT_EQ(envCurve(1.0f, bend), 1.0f) << bend;
        float previous = 0.0f;
        for (int i = 1; i <= 100; ++i)
        {
            const float x = static_cast<float>(i) / 100.0f;
            const float y = envCurve(x, bend);
            ASSERT_GT(y, previous) << "monotonic, bend " << bend << " x " << x;
            previous = y;
            // x = 1 gives exactly 1 for every bend, so the strict above/below checks would fail
            // there and are skipped.
            if (i == 100)
                continue;
            if (bend > 0.001f)
            {
                EXPECT_GT(y, x) << "a positive bend rises fast";
            }
            else if (bend < -0.001f)
            {
                EXPECT_LT(y, x) << "a negative bend starts slowly";
            }
        }
    }
    // Exact equality: a zero bend and a bend of 0.00005 must both give exactly 0.5 at x = 0.5.
    EXPECT_EQ(envCurve(0.5f, 0.0f), 0.5f);
    EXPECT_EQ(envCurve(0.5f, 0.00005f), 0.5f);

    // Full bend is an exponential segment with time constant 1/6: half way after ln(2 / (1 + e^-6)) / 6.
    const float halfWay = static_cast<float>(std::log(2.0 / (1.0 + std::exp(-6.0))) / 6.0);
    // Worked number: e^-6 ≈ 0.00248, so ln(2 / 1.00248) / 6 ≈ 0.6907 / 6 ≈ 0.115. A full bend is
    // already half way after about 11.5 % of the segment.
    EXPECT_NEAR(envCurve(halfWay, 1.0f), 0.5f, 1e-6f);

    // Opposite bends are point reflections of each other through (0.5, 0.5).
    for (float bend : {0.25f, 0.7f, 1.0f})
        for (float x : {0.1f, 0.3f, 0.5f, 0.9f})
            EXPECT_NEAR(envCurve(x, -bend), 1.0f - envCurve(1.0f - x, bend), 2e-6f) << bend << " " << x;
}

TEST(EnvelopeGenerator, StageLengthsInSamplesAt48k)
{
    // delay 10 ms, attack 20 ms, hold 5 ms, decay 50 ms, sustain 0.5, release 100 ms.
    EnvelopeGenerator env;
    env.sampleRate = fs;
    env.start(settings(0.01f, 0.02f, 0.005f, 0.05f, 0.5f, 0.1f));

    struct Expect
    {
        EnvelopeStage stage;
        int samples;
    };
    // At 48000 Hz: 0.01 s gives 480 samples, 0.02 s gives 960, 0.005 s gives 240 and 0.05 s gives
    // 2400.
    const Expect stages[] = {{EnvelopeStage::Delay, 480},
                             {EnvelopeStage::Attack, 960},
                             {EnvelopeStage::Hold, 240},
                             {EnvelopeStage::Decay, 2400}};
    for (const auto& s : stages)
    {
        ASSERT_EQ(env.stage, s.stage);
        // Progress accumulates in float, so a stage may run one step long.
        const int ticks = ticksInStage(env);
        // Each stage may take its exact length or one tick more, never fewer.
        EXPECT_GE(ticks, s.samples) << static_cast<int>(s.stage);
        EXPECT_LE(ticks, s.samples + 1) << static_cast<int>(s.stage);
    }
    ASSERT_EQ(env.stage, EnvelopeStage::Sustain);
    // The decay must land exactly on the sustain level, not merely near it.
    EXPECT_EQ(env.level, 0.5f);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(env.tick(), 0.5f);

    env.beginRelease();
    ASSERT_EQ(env.stage, EnvelopeStage::Release);
    const int releaseTicks = ticksInStage(env);
    // The release of 0.1 s at 48000 Hz gives 4800 samples, again with one extra tick allowed.
    EXPECT_GE(releaseTicks, 4800);
    EXPECT_LE(releaseTicks, 4801);
    EXPECT_EQ(env.stage, EnvelopeStage::Idle);
    EXPECT_EQ(env.level, 0.0f);
    EXPECT_EQ(env.tick(), 0.0f);
}

TEST(EnvelopeGenerator, SegmentShapesFollowTheCurveLaw)
{
    // A straight attack is linear; a positive attack bend is above the line half way, a negative
    // one below; the decay runs from 1 to the sustain level along its bend.
    struct Case
    {
        float bend;
        float attackMid; // level after half the attack
    };
    // The expected midpoint comes from envCurve itself, so this test ties the generator's segments
    // to the curve law rather than to fixed numbers.
    const Case cases[] = {{0.0f, 0.5f}, {1.0f, envCurve(0.5f, 1.0f)}, {-1.0f, envCurve(0.5f, -1.0f)}};
    for (const auto& c : cases)
    {
        EnvelopeGenerator env;
        // The sample rate is not set here, so counting 240 ticks as half of the 0.01 s attack
        // relies on the generator's default rate giving 480 samples for it.
        auto p = settings(0.0f, 0.01f, 0.0f, 0.01f, 0.2f, 0.01f);
        p.curveA = c.bend;
        p.curveD = c.bend;
        env.start(p);
        float level = 0.0f;
        for (int i = 0; i < 240; ++i)
            level = env.tick();
        EXPECT_NEAR(level, c.attackMid, 1e-4f) << c.bend;
        ticksInStage(env); // rest of the attack
        ASSERT_EQ(env.stage, EnvelopeStage::Decay);
        for (int i = 0; i < 240; ++i)
            level = env.tick();
        // The decay spans 1 down to sustain 0.2, a range of 0.8, and uses the same bend as the
        // attack. Half way it therefore sits at 1 − 0.8 × attackMid; with bend 0 that is 1 − 0.4 =
        // 0.6.
        EXPECT_NEAR(level, 1.0f - 0.8f * c.attackMid, 1e-4f) << c.bend;
    }
    // This matches the half-way point near x = 0.115 found above: a full bend is far past 0.9 at x
    // = 0.5.
    EXPECT_GT(envCurve(0.5f, 1.0f), 0.9f);
}

TEST(EnvelopeGenerator, ZeroLengthStagesAndReleases)
{
    {
        SCOPED_TRACE("attack 0 reaches 1 on the first tick, hold 0 goes straight to decay");
        EnvelopeGenerator env;
        env.start(settings(0.0f, 0.0f, 0.0f, 0.3f, 0.5f, 0.2f));
        // With no delay and a zero attack, the first tick already returns the peak, and zero hold
        // skips straight to Decay.
        EXPECT_EQ(env.tick(), 1.0f);
        EXPECT_EQ(env.stage, EnvelopeStage::Decay);
    }
    {
        SCOPED_TRACE("sustain 1 keeps the decay at 1 and ends in sustain at 1");
        EnvelopeGenerator env;
        env.start(settings(0.0f, 0.0f, 0.0f, 0.01f, 1.0f, 0.2f));
        env.tick();
        // With sustain 1 the decay has no distance to fall, so every tick of it must stay exactly
        // 1.
        while (env.stage == EnvelopeStage::Decay)
            ASSERT_EQ(env.tick(), 1.0f);
        EXPECT_EQ(env.stage, EnvelopeStage::Sustain);
        EXPECT_EQ(env.level, 1.0f);
    }
    {
        SCOPED_TRACE("a release during the delay stays silent and ends idle after the release time");
        EnvelopeGenerator env;
        // The delay is 0.5 s, so the 100 ticks below all stay inside it and the level is still 0
        // when the release begins.
        env.start(settings(0.5f, 0.01f, 0.0f, 0.3f, 1.0f, 0.01f));
        for (int i = 0; i < 100; ++i)
            env.tick();
        env.beginRelease();
        ASSERT_EQ(env.stage, EnvelopeStage::Release);
        // A copy taken so that a repeated beginRelease can be shown to leave progress and start
        // level untouched.
        const EnvelopeGenerator before = env;
        env.beginRelease(); // a second release changes nothing
        EXPECT_EQ(env.progress, before.progress);
        EXPECT_EQ(env.startLevel, before.startLevel);
        int ticks = 0;
        while (env.stage != EnvelopeStage::Idle)
        {
            ASSERT_EQ(env.tick(), 0.0f);
            ++ticks;
        }
        // The release of 0.01 s is 480 ticks; it runs its full length even though it falls from 0,
        // and outputs 0 on every tick.
        EXPECT_NEAR(ticks, 480, 1);
    }
    {
        SCOPED_TRACE("a release during the attack falls from the level reached");
        EnvelopeGenerator env;
        env.start(settings(0.0f, 0.01f, 0.0f, 0.3f, 1.0f, 0.01f));
        for (int i = 0; i < 240; ++i)
            env.tick();
        env.beginRelease();
        // 240 of the 480 straight attack ticks give a level near 0.5, and the release starts from
        // that level rather than from 1.
        EXPECT_NEAR(env.startLevel, 0.5f, 1e-3f);
        EXPECT_LT(env.tick(), env.startLevel);
    }
}

TEST(EnvelopeGenerator, RetriggerAttacksFromTheCurrentLevel)
{
    EnvelopeGenerator env;
    const auto p = settings(0.0f, 0.01f, 0.0f, 0.3f, 1.0f, 0.1f);
    env.start(p);
    ticksInStage(env);
    env.beginRelease();
    // The note is released from the peak and allowed to fall through the 0.1 s release until just
    // below 0.6 before it is restarted.
    while (env.level > 0.6f)
        env.tick();
    const float from = env.level;
    env.start(p);
    ASSERT_EQ(env.stage, EnvelopeStage::Attack);
    const float first = env.tick();
    EXPECT_GT(first, from);
    // The retrigger continues upward from the current level. A straight 480-tick attack from about
    // 0.6 to 1 climbs under 0.001 per tick, well below this bound.
    EXPECT_LT(first, from + 0.01f);
    const int attackTicks = 1 + ticksInStage(env);
    // One is added because the first attack tick was consumed above, before ticksInStage started
    // counting.
    EXPECT_NEAR(attackTicks, 480, 1); // the full attack time, not a shortened one
}

TEST(EnvelopeGenerator, SustainChangeGlidesLinearlyOverOneBlock)
{
    EnvelopeGenerator env;
    // With delay, attack, hold and decay all zero, the loop below reaches Sustain within a few
    // ticks.
    auto p = settings(0.0f, 0.0f, 0.0f, 0.0f, 0.8f, 0.2f);
    env.start(p);
    while (env.stage != EnvelopeStage::Sustain)
        env.tick();
    ASSERT_EQ(env.tick(), 0.8f);

    // Worked number: lowering sustain from 0.8 to 0.4 glides over 32 ticks, so each tick falls by
    // 0.4 / 32 = 0.0125.
    p.sustain = 0.4f;
    env.setSettings(p);
    float previous = env.level;
    for (int i = 0; i < 32; ++i)
    {
        const float level = env.tick();
        EXPECT_NEAR(previous - level, 0.4f / 32.0f, 1e-6f) << i;
        previous = level;
    }
    EXPECT_EQ(env.level, 0.4f);

    // A refresh with the same sustain starts no glide; a changed time applies to the running stage.
    env.setSettings(p);
    // sustainSteps of 0 means no glide is pending after a refresh that left the sustain level
    // unchanged.
    EXPECT_EQ(env.sustainSteps, 0);
}

TEST(EnvelopeGenerator, ModulationEnvelopeBlockResolution)
{
    // Stepping 32 at a time: a 24-step attack completes in the first block, a 48-step one in the second.
    struct Case
    {
        float attack;
        int blocksToPeak;
    };
    // At 48000 Hz, 0.0005 s is 24 steps and fits in one 32-step block, while 0.001 s is 48 steps
    // and needs two. The limit of 10 blocks stops a level that never reaches 1.
    for (const auto& c : {Case{0.0005f, 1}, Case{0.001f, 2}})
    {
        EnvelopeGenerator env;
        env.start(settings(0.0f, c.attack, 0.1f, 0.3f, 0.5f, 0.2f));
        int blocks = 0;
        while (env.level < 1.0f && blocks < 10)
        {
            env.stepBlock();
            ++blocks;
        }
        EXPECT_EQ(blocks, c.blocksToPeak) << c.attack;
    }
}

TEST(Envelope, BlockStepsEndExactlyWhereSingleStepsEnd)
{
    // Stages shorter than a block, curves of both signs, a sustain change, a release mid-stage:
    // the block step must leave every field as 32 single steps do.
    for (const float curve : {0.0f, 0.7f, -0.45f})
        for (const float length : {0.0002f, 0.0011f, 0.013f})
        {
            // Delay is half the length, hold 0.3 of it, decay twice it and release 1.5 times it.
            // The shortest length, 0.0002 s, gives stages of only a few samples, far shorter than
            // a 32-step block.
            EnvParams e = settings(length * 0.5f, length, length * 0.3f, length * 2.0f, 0.4f, length * 1.5f);
            e.curveA = curve;
            // The decay bends the opposite way to the attack, and the release bends by half as
            // much, so both curve signs cross block edges.
            e.curveD = -curve;
            e.curveR = curve * 0.5f;
            EnvelopeGenerator byBlock, byStep;
            byBlock.start(e);
            byStep.start(e);
            for (int block = 0; block < 200; ++block)
            {
                // Events fall on block starts: a sustain change at block 30, releases at 50 and
                // 120, and a retrigger at 90 between them.
                if (block == 30)
                {
                    e.sustain = 0.7f;
                    byBlock.setSettings(e);
                    byStep.setSettings(e);
                }
                if (block == 50 || block == 120)
                {
                    byBlock.beginRelease();
                    byStep.beginRelease();
                }
                if (block == 90)
                {
                    byBlock.start(e);
                    byStep.start(e);
                }
                byBlock.stepBlock();
                for (int i = 0; i < 32; ++i)
                    byStep.tick();
                // Exact float equality is required: the block step must reproduce the rounding of
                // 32 single ticks.
                ASSERT_EQ(byBlock.level, byStep.level) << curve << " " << length << " " << block;
                ASSERT_EQ(byBlock.progress, byStep.progress) << curve << " " << length << " " << block;
                ASSERT_EQ(byBlock.stage, byStep.stage) << curve << " " << length << " " << block;
                ASSERT_EQ(byBlock.sustainSteps, byStep.sustainSteps);
            }
        }
}

uint32_t bitsOf(float x)
{
    // Copying the bytes gives the float's bit pattern, so the comparisons below tell −0 from +0
    // and treat identical NaN patterns as equal.
    uint32_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

/** What happens to a note's envelope at one sample: a start, a release, or new settings. */
struct EnvEvent
{
    enum Kind
    {
        Start,
        Release,
        Settings,
    } kind;
    int at;
    EnvParams settings;
};

/** Every field a step can change, bit for bit. */
void expectSameState(const EnvelopeGenerator& fast, const EnvelopeGenerator& reference, const std::string& where)
{
    ASSERT_EQ(fast.stage, reference.stage) << where;
    ASSERT_EQ(bitsOf(fast.level), bitsOf(reference.level)) << where;
    ASSERT_EQ(bitsOf(fast.progress), bitsOf(reference.progress)) << where;
    ASSERT_EQ(bitsOf(fast.startLevel), bitsOf(reference.startLevel)) << where;
    ASSERT_EQ(fast.sustainSteps, reference.sustainSteps) << where;
}

void apply(EnvelopeGenerator& env, const EnvEvent& e)
{
    // Any kind other than Start or Release is taken as new settings.
    if (e.kind == EnvEvent::Start)
        env.start(e.settings);
    else if (e.kind == EnvEvent::Release)
        env.beginRelease();
    else
        env.setSettings(e.settings);
}

/** Renders a script in blocks of blockSize (split at the events) and with single ticks. */
void expectRenderMatchesTicks(const std::vector<EnvEvent>& script, int length, double sampleRate, int blockSize,
                              const std::string& name)
{
    EnvelopeGenerator fast, reference;
    fast.sampleRate = reference.sampleRate = sampleRate;
    std::vector<float> out((size_t) blockSize);
    // Index of the first script event not yet applied; the script must be sorted by its at field.
    size_t next = 0;
    for (int t = 0; t < length;)
    {
        // Every event due at or before t is applied to both generators in the same order before
        // the next chunk renders.
        while (next < script.size() && script[next].at <= t)
        {
            apply(fast, script[next]);
            apply(reference, script[next++]);
        }
        // A chunk ends at the block size, the end of the run, or the next event, whichever comes
        // first, so each event lands on its exact sample.
        int n = std::min(blockSize, length - t);
        if (next < script.size())
            n = std::min(n, script[next].at - t);
        fast.render(out.data(), n);
        for (int i = 0; i < n; ++i)
        {
            const float expected = reference.tick();
            ASSERT_EQ(bitsOf(out[(size_t) i]), bitsOf(expected))
                << name << ", block " << blockSize << ", sample " << t + i << ": " << out[(size_t) i] << " vs " << expected;
        }
        t += n;
        // The full state is compared after each chunk, so a drift that leaves the output samples
        // equal is still caught.
        expectSameState(fast, reference, name + ", block " + std::to_string(blockSize) + ", at " + std::to_string(t));
    }
}

/** The same script stepped 32 at a time (events at block starts) and with single ticks. */
void expectBlockStepsMatchTicks(const std::vector<EnvEvent>& script, int length, double sampleRate,
                                const std::string& name)
{
    EnvelopeGenerator fast, reference;
    fast.sampleRate = reference.sampleRate = sampleRate;
    size_t next = 0;
    // Events are applied only at multiples of 32, so one inside a block waits for the next block;
    // the release at 45 takes effect at t = 64.
    for (int t = 0; t < length; t += 32)
    {
        while (next < script.size() && script[next].at <= t)
        {
            apply(fast, script[next]);
            apply(reference, script[next++]);
        }
        fast.stepBlock();
        for (int i = 0; i < 32; ++i)
            reference.tick();
        expectSameState(fast, reference, name + ", block steps at " + std::to_string(t));
    }
}

TEST(Envelope, RenderAndBlockStepsMatchSingleSteps)
{
    struct Shape
    {
        const char* name;
        EnvParams settings;
        float curveA, curveD, curveR;
    };
    const Shape shapes[] = {
        {"default", EnvParams{}, 0.0f, 0.0f, 0.0f},
        {"zero times", settings(0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f), 0.0f, 0.0f, 0.0f},
        {"all stages, curved", settings(0.011f, 0.05f, 0.021f, 0.4f, 0.3f, 0.3f), 0.7f, -0.4f, 1.0f},
        {"sustain 1, curved decay", settings(0.0f, 0.003f, 0.0f, 1.3f, 1.0f, 0.25f), -1.0f, -1.0f, -0.3f},
        {"sustain 1, tiny bends", settings(0.0f, 0.004f, 0.0f, 0.5f, 1.0f, 0.1f), 0.00005f, 0.00005f, -0.00005f},
        {"sustain 0, full bends", settings(0.0f, 0.02f, 0.0f, 0.2f, 0.0f, 0.4f), 1.0f, 1.0f, -1.0f},
        {"long stages, tiny steps", settings(0.0f, 1.7f, 0.0f, 3.1f, 0.6f, 2.9f), 0.0f, 0.2f, 0.0f},
        {"whole seconds", settings(1.0f, 1.0f, 0.0f, 1.0f, 0.5f, 1.0f), 0.0f, 0.0f, 0.0f},
    };
    // At 2^25 / 1025 steps per second a one-second step is 512.5 float spacings above 0.5: every
    // rounding there is a tie.
    const double rates[] = {44100.0, 48000.0, 96000.0, 192000.0, 33554432.0 / 1025.0, 800.0};
    for (const Shape& shape : shapes)
        for (const double sampleRate : rates)
        {
            EnvParams e = shape.settings;
            e.curveA = shape.curveA;
            e.curveD = shape.curveD;
            e.curveR = shape.curveR;
            EnvParams lowered = e, longer = e;
            // Worked example for "all stages, curved": the sustain of 0.3 is lowered to 0.25. The
            // longer variant doubles the decay and adds 1 ms, but halves the release.
            lowered.sustain = e.sustain * 0.5f + 0.1f;
            longer.decay = e.decay * 2.0f + 0.001f;
            longer.release = e.release * 0.5f;
            // For "all stages, curved" at 48000 Hz: (0.011 + 0.05 + 0.021 + 0.4) × 48000 = 23136,
            // plus 300 gives 23436. The cap of 2e5 keeps slow shapes at high rates bounded.
            const int stages = (int) std::min(2.0e5, (e.delay + e.attack + e.hold + e.decay) * sampleRate) + 300;
            // The release tail is sized the same way; a 0.3 s release at 48000 Hz gives 14400 +
            // 300 = 14700 samples.
            const int tail = (int) std::min(2.0e5, e.release * sampleRate) + 300;
            const std::string name = std::string(shape.name) + " at " + std::to_string(sampleRate);
            // A release inside the attack, a retrigger inside the release, a sustain change,
            // then a whole note with a change of times mid-stage and a release from its sustain.
            const std::vector<EnvEvent> early = {{EnvEvent::Start, 0, e},
                                                 {EnvEvent::Release, 45, e},
                                                 {EnvEvent::Start, 2000, e},
                                                 {EnvEvent::Settings, 2100, lowered},
                                                 {EnvEvent::Settings, 9000 + stages / 2, e},
                                                 {EnvEvent::Release, 9000 + stages, e}};
            const std::vector<EnvEvent> whole = {{EnvEvent::Start, 0, e},
                                                 {EnvEvent::Settings, stages / 3, longer},
                                                 {EnvEvent::Settings, 2 * stages + 100, lowered},
                                                 {EnvEvent::Release, 2 * stages + 200, lowered}};
            // Block sizes of 1, 7, 64 and 1024 include one that does not divide 32 and one longer
            // than most of the short stages.
            for (const int blockSize : {1, 7, 64, 1024})
            {
                expectRenderMatchesTicks(early, 9000 + stages + tail, sampleRate, blockSize, name + ", early");
                expectRenderMatchesTicks(whole, 2 * stages + 200 + tail, sampleRate, blockSize, name + ", whole");
            }
            expectBlockStepsMatchTicks(early, 9000 + stages + tail, sampleRate, name + ", early");
            expectBlockStepsMatchTicks(whole, 2 * stages + 200 + tail, sampleRate, name + ", whole");
        }

    // An attack time that changes back and forth late in the attack: the tie steps above 0.5
    // start from progress values of both parities.
    EnvParams slow = EnvParams{}, quick = EnvParams{};
    slow.attack = 1.0f;
    quick.attack = 0.37f;
    std::vector<EnvEvent> switching = {{EnvEvent::Start, 0, quick}};
    // This adds ten slow/quick pairs. Each return to quick comes 10 + at % 7 samples after the
    // switch to slow; for at = 8000 that is 8000 % 7 = 6, so the switch back is at 8016.
    for (int at = 8000; at < 8200; at += 20)
    {
        switching.push_back({EnvEvent::Settings, at, slow});
        switching.push_back({EnvEvent::Settings, at + 10 + at % 7, quick});
    }
    // The last switch leaves the attack slow for the rest of the 40000-sample run.
    switching.push_back({EnvEvent::Settings, 8300, slow});
    for (const double sampleRate : rates)
        for (const int blockSize : {1, 7, 64, 1024})
            expectRenderMatchesTicks(switching, 40000, sampleRate, blockSize,
                                     "switching attack at " + std::to_string(sampleRate));
}
} // namespace
