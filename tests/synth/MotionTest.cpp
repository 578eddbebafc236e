#include "dsp/MoveGenerator.h"
#include "support/TestConstants.h"
#include "synth/NoteMotion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vf::dsp::MoveGenerator;
using vf::dsp::MoveMode;
using vf::dsp::moveSpeed;
using vf::dsp::Random48;
using vf::synth::MotionMode;
using vf::synth::NoteMotion;

using vf::test::pi;

TEST(MoveGenerator, OffPassesThroughAndChangesNothing)
{
    MoveGenerator gen;
    const auto out = gen.advance(0.3f, -0.7f);
    EXPECT_EQ(out.x, 0.3f);
    EXPECT_EQ(out.y, -0.7f);
    EXPECT_EQ(gen.phase, 0.0f);
    EXPECT_TRUE(gen.jumpPending);
    EXPECT_EQ(gen.rng.state, MoveGenerator::seed);
}

TEST(MoveGenerator, CycleLengthsInSteps)
{
    struct Case
    {
        double rate, bpm;
        float speed;
    };
    const Case cases[] = {{48000, 120, 1.0f}, {48000, 120, 2.0f}, {44100, 90, 0.5f}, {48000, 140, 0.25f}};
    for (const auto& c : cases)
    {
        MoveGenerator gen;
        gen.setMode(MoveMode::Circle);
        gen.sampleRate = c.rate;
        gen.bpm = c.bpm;
        gen.speed = c.speed;
        const double expected = c.rate * 240.0 / c.bpm / c.speed; // one bar is four beats
        long steps = 0;
        float previous = 0.0f;
        do
        {
            previous = gen.phase;
            gen.advance(0, 0);
            ++steps;
        } while (gen.phase > previous && steps < 10000000);
        // The phase accumulates in float, so a cycle may be a few tenths of a percent off (95904
        // steps for the 96000 of one bar at 48 kHz and 120 BPM).
        EXPECT_NEAR(static_cast<double>(steps), expected, expected * 0.005) << c.rate << " " << c.bpm << " " << c.speed;
    }
}

TEST(MoveGenerator, FigurePositions)
{
    struct Case
    {
        MoveMode mode;
        float phase;
        float x, y; // before scaling
    };
    using M = MoveMode;
    const Case cases[] = {
        {M::Circle, 0.0f, 0.0f, 1.0f},
        {M::Circle, 0.25f, 1.0f, 0.0f},
        {M::Circle, 0.5f, 0.0f, -1.0f},
        {M::Circle, 0.75f, -1.0f, 0.0f},
        {M::Square, 0.0f, 1.0f, 1.0f},
        {M::Square, 0.125f, 1.0f, 0.0f},
        {M::Square, 0.25f, 1.0f, -1.0f},
        {M::Square, 0.375f, 0.0f, -1.0f},
        {M::Square, 0.625f, -1.0f, 0.0f},
        {M::Square, 0.875f, 0.0f, 1.0f},
        {M::Eight, 0.25f, 1.0f, 0.0f},
        {M::Eight, 0.75f, -1.0f, 0.0f},
        {M::Eight, 0.125f, 0.70710678f, 0.5555556f},
        {M::Eight, 0.375f, 0.70710678f, -0.5555556f},
    };
    for (float radius : {1.0f, 0.5f})
    {
        for (const auto& c : cases)
        {
            MoveGenerator gen;
            gen.setMode(c.mode);
            gen.speed = 0.0f; // hold the phase where it is put
            gen.phase = c.phase;
            gen.radius = radius;
            const auto p = gen.advance(0, 0);
            EXPECT_NEAR(p.x, c.x * radius, 1e-6f) << static_cast<int>(c.mode) << " at " << c.phase;
            EXPECT_NEAR(p.y, c.y * radius, 1e-6f) << static_cast<int>(c.mode) << " at " << c.phase;
        }
    }

    // A figure reaching beyond the pad is held at its edge.
    MoveGenerator gen;
    gen.setMode(MoveMode::Circle);
    gen.radius = 1.5f;
    for (int i = 0; i < 96000; i += 7)
    {
        const auto p = gen.advance(0, 0);
        ASSERT_LE(std::abs(p.x), 1.0f);
        ASSERT_LE(std::abs(p.y), 1.0f);
    }
}

TEST(MoveGenerator, RandomSpotsJumpOncePerCycleAndAtLeast0_2Apart)
{
    MoveGenerator gen;
    gen.setMode(MoveMode::Random);
    gen.speed = 2.0f; // 48000 steps per spot
    gen.radius = 1.0f;
    auto p = gen.advance(0, 0);
    EXPECT_GE(std::hypot(p.x, p.y), 0.2f); // the first spot is drawn away from the centre
    int jumps = 0;
    for (int i = 0; i < 48000 * 40; ++i)
    {
        const auto q = gen.advance(0, 0);
        if (q.x != p.x || q.y != p.y)
        {
            ++jumps;
            EXPECT_GE(std::hypot(q.x - p.x, q.y - p.y), 0.2f);
            EXPECT_LT(gen.phase, 1e-4f) << "a spot holds for a whole cycle";
            p = q;
        }
        ASSERT_GE(q.x, -1.0f);
        ASSERT_LT(q.x, 1.0f);
    }
    EXPECT_NEAR(jumps, 40, 1);

    // Many jumps straight from the generator: never closer than 0.2.
    for (int i = 0; i < 5000; ++i)
    {
        const float fromX = gen.targetX, fromY = gen.targetY;
        gen.jump(fromX, fromY);
        ASSERT_GE(std::hypot(gen.targetX - fromX, gen.targetY - fromY), 0.2f) << i;
    }

    // The same start gives the same spots on every run; a restart replays them.
    MoveGenerator a, b;
    a.setMode(MoveMode::Random);
    b.setMode(MoveMode::Random);
    const auto first = a.advance(0, 0);
    EXPECT_EQ(first.x, b.advance(0, 0).x);
    for (int i = 0; i < 100000; ++i)
        a.advance(0, 0);
    a.restart();
    EXPECT_EQ(a.advance(0, 0).x, first.x);
}

TEST(MoveGenerator, SyncAndModeRules)
{
    MoveGenerator gen;
    gen.speed = 0.5f;
    gen.syncPhase(3.5); // 1.75 cycles
    EXPECT_FLOAT_EQ(gen.phase, 0.75f);

    // In RANDOM, crossing a cycle boundary through the sync jumps to a new spot.
    gen.setMode(MoveMode::Random);
    EXPECT_TRUE(gen.jumpPending);
    gen.advance(0, 0);
    const float spot = gen.targetX;
    gen.syncPhase(3.9); // 1.95: same cycle
    EXPECT_EQ(gen.targetX, spot);
    gen.syncPhase(4.1); // 2.05: next cycle
    EXPECT_NE(gen.targetX, spot);

    gen.setMode(static_cast<MoveMode>(7));
    EXPECT_EQ(gen.mode, MoveMode::Eight);
    gen.setMode(static_cast<MoveMode>(-2));
    EXPECT_EQ(gen.mode, MoveMode::Off);
    gen.jumpPending = false;
    gen.setMode(MoveMode::Random);
    EXPECT_TRUE(gen.jumpPending);

    struct Case
    {
        bool sync;
        int index;
        float speed;
        float cyclesPerBar;
    };
    const Case speeds[] = {{false, 0, 0.0f, 0.125f}, {false, 0, 50.0f, 0.5f},  {false, 0, 100.0f, 2.0f},
                           {false, 0, 150.0f, 2.0f}, {true, -1, 0.0f, 0.125f}, {true, 2, 0.0f, 0.5f},
                           {true, 4, 0.0f, 2.0f},    {true, 9, 0.0f, 2.0f}};
    for (const auto& c : speeds)
        EXPECT_FLOAT_EQ(moveSpeed(c.sync, c.index, c.speed), c.cyclesPerBar)
            << c.sync << " " << c.index << " " << c.speed;
}

constexpr double block = 32.0 / 48000.0;

TEST(NoteMotion, HeldNotesAndRestarts)
{
    NoteMotion motion;
    motion.noteOn(60, 0.5f);
    motion.noteOn(60, 0.7f); // already held: counted once, velocity still taken
    motion.noteOn(128, 0.9f);
    motion.noteOn(-1, 0.2f);
    EXPECT_EQ(motion.heldCount, 1);
    EXPECT_EQ(motion.lastVelocity, 0.2f);
    motion.noteOff(61);
    motion.noteOff(200);
    EXPECT_EQ(motion.heldCount, 1);
    motion.noteOff(60);
    motion.noteOff(60);
    EXPECT_EQ(motion.heldCount, 0);
    motion.noteOn(1, 1.0f);
    motion.noteOn(2, 1.0f);
    motion.clearHeld();
    EXPECT_EQ(motion.heldCount, 0);
    EXPECT_FALSE(motion.held[1]);

    // The first key after a reset keeps the fixed start: ORBIT turns clockwise from angle 0.
    NoteMotion fresh;
    fresh.noteOn(60, 1.0f);
    EXPECT_EQ(fresh.orbitSign, 1);
    EXPECT_EQ(fresh.orbitOffset, 0.0f);
    EXPECT_EQ(fresh.phaseA, 0.0016885673f);

    // Later first keys draw four phases and a direction from the note motion's own generator.
    Random48 reference{1116};
    float expected[4];
    for (float& phase : expected)
        phase = static_cast<float>(std::min(reference.nextUnit(), 0.9999999) * 2.0 * pi);
    const int expectedSign = (reference.nextBits() >> 30) & 1 ? 1 : -1;
    fresh.noteOff(60);
    fresh.noteOn(64, 1.0f);
    EXPECT_EQ(fresh.phaseA, expected[0]);
    EXPECT_EQ(fresh.phaseB, expected[1]);
    EXPECT_EQ(fresh.phaseC, expected[2]);
    EXPECT_EQ(fresh.orbitOffset, expected[3]);
    EXPECT_EQ(fresh.orbitSign, expectedSign);
    fresh.noteOn(65, 1.0f); // a second held key does not restart
    EXPECT_EQ(fresh.phaseA, expected[0]);

    // Over many restarts the draws cover the circle and both directions.
    int clockwise = 0;
    float lowest = 10.0f, highest = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        fresh.clearHeld();
        fresh.noteOn(60, 1.0f);
        clockwise += fresh.orbitSign > 0;
        lowest = std::min(lowest, fresh.orbitOffset);
        highest = std::max(highest, fresh.orbitOffset);
        ASSERT_TRUE(fresh.orbitSign == 1 || fresh.orbitSign == -1);
    }
    EXPECT_GT(clockwise, 60);
    EXPECT_LT(clockwise, 140);
    EXPECT_LT(lowest, 0.3f);
    EXPECT_GT(highest, 6.0f);
    EXPECT_LT(highest, static_cast<float>(2.0 * pi));
}

TEST(NoteMotion, OrbitTurnsAndDirections)
{
    // Synced at one cycle per bar and 120 BPM, an orbit turns once every 2 s (3000 blocks).
    struct Case
    {
        MotionMode mode;
        double syncedRate;
        float speed;
        double secondsPerTurn;
        double direction; // sign of the first horizontal move
    };
    const Case cases[] = {{MotionMode::OrbitCw, 1.0, 0.0f, 2.0, 1.0},
                          {MotionMode::OrbitCcw, 1.0, 0.0f, 2.0, -1.0},
                          {MotionMode::OrbitCw, 0.0, 50.0f, 2.0, 1.0},  // free 50 %: one turn per bar
                          {MotionMode::OrbitCw, 0.0, 100.0f, 0.5, 1.0}, // free 100 %: four turns per bar
                          {MotionMode::Orbit, 0.5, 0.0f, 4.0, 1.0}};    // after reset ORBIT is clockwise
    for (const auto& c : cases)
    {
        NoteMotion motion;
        motion.noteOn(60, 1.0f);
        const int fadeBlocks = 2250; // 1.5 s
        NoteMotion::Offset p;
        for (int i = 0; i < fadeBlocks; ++i)
            p = motion.process(c.mode, block, 120.0, c.speed, 100.0f, c.syncedRate);
        // Past the fade the point sits on the circle: x = sin(theta), y = (cos(theta) + 1) * 0.175.
        const double theta = std::atan2(p.x, p.y / 0.175 - 1.0);
        EXPECT_NEAR(p.x * p.x + std::pow(p.y / 0.175 - 1.0, 2), 1.0, 1e-9) << static_cast<int>(c.mode);
        const int turnBlocks = static_cast<int>(std::lround(c.secondsPerTurn / block));
        for (int i = 0; i < turnBlocks; ++i)
            p = motion.process(c.mode, block, 120.0, c.speed, 100.0f, c.syncedRate);
        EXPECT_NEAR(std::remainder(std::atan2(p.x, p.y / 0.175 - 1.0) - theta, 2.0 * pi), 0.0, 1e-6)
            << static_cast<int>(c.mode);

        NoteMotion start;
        start.noteOn(60, 1.0f);
        const auto first = start.process(c.mode, block, 120.0, c.speed, 100.0f, c.syncedRate);
        EXPECT_GT(first.x * c.direction, 0.0) << static_cast<int>(c.mode);
    }
}

TEST(NoteMotion, DriftAndFollowStayInTheirReach)
{
    for (MotionMode mode : {MotionMode::Drift, MotionMode::Follow})
    {
        NoteMotion motion;
        motion.noteOn(60, 0.5f);
        double maxX = 0.0, maxY = 0.0;
        for (int i = 0; i < 200000; ++i)
        {
            const auto p = motion.process(mode, block, 120.0, 100.0f, 80.0f, 0.0);
            ASSERT_GE(p.y, 0.0) << "the figures only push the point away";
            maxX = std::max(maxX, std::abs(p.x));
            maxY = std::max(maxY, p.y);
        }
        const double m = mode == MotionMode::Follow ? 0.5 : 1.0;
        EXPECT_LE(maxX, 0.8 * m / 0.85 + 1e-12) << static_cast<int>(mode);
        EXPECT_GT(maxX, 0.6 * 0.8 * m) << static_cast<int>(mode);
        EXPECT_LE(maxY, 0.35 * 0.8 * m + 1e-12) << static_cast<int>(mode);
        EXPECT_GT(maxY, 0.3 * 0.8 * m) << static_cast<int>(mode);
    }
}

TEST(NoteMotion, ModeChangeCrossfadesOverExactly1_5Seconds)
{
    NoteMotion motion, reference;
    motion.noteOn(60, 1.0f);
    reference.noteOn(60, 1.0f);
    for (int i = 0; i < 3000; ++i)
    {
        motion.process(MotionMode::Drift, block, 120.0, 30.0f, 90.0f, 0.0);
        reference.process(MotionMode::OrbitCw, block, 120.0, 30.0f, 90.0f, 0.0);
    }
    const NoteMotion::Offset from{motion.lastX, motion.lastY};
    for (int i = 1; i <= 2300; ++i)
    {
        const auto p = motion.process(MotionMode::OrbitCw, block, 120.0, 30.0f, 90.0f, 0.0);
        const auto target = reference.process(MotionMode::OrbitCw, block, 120.0, 30.0f, 90.0f, 0.0);
        const double c = std::min(i * block / 1.5, 1.0);
        const double w = (3.0 - 2.0 * c) * c * c;
        ASSERT_NEAR(p.x, from.x + (target.x - from.x) * w, 1e-9) << i;
        ASSERT_NEAR(p.y, from.y + (target.y - from.y) * w, 1e-9) << i;
        if (i == 2200)
        {
            EXPECT_GT(std::abs(p.x - target.x) + std::abs(p.y - target.y), 1e-6);
        }
        if (i > 2250) // 1.5 s, give or take the rounding of the summed block times
        {
            ASSERT_NEAR(p.x, target.x, 1e-12) << i;
            ASSERT_NEAR(p.y, target.y, 1e-12) << i;
        }
    }

    // Resting fades the next start in from the centre.
    motion.rest();
    const auto p = motion.process(MotionMode::Drift, block, 120.0, 30.0f, 90.0f, 0.0);
    EXPECT_LT(std::abs(p.x), 1e-5);
    EXPECT_LT(std::abs(p.y), 1e-5);
}
} // namespace
