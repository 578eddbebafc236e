#include "synth/SpatialPoint.h"
#include "synth/SpatialRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace vf::synth;
using namespace vf::dsp;

VirenPointSettings pointSettings(MoveMode moveMode, MotionMode motionMode, float radius, double x, double y)
{
    VirenPointSettings s;
    s.moveMode = moveMode;
    s.motionMode = motionMode;
    s.moveRadius = radius;
    s.virenX = x;
    s.virenY = y;
    return s;
}

TEST(VirenPoint, MarginsKeepTheMovingFigureInsideThePad)
{
    struct Case
    {
        const char* name;
        VirenPointSettings s;
        double x, y;
    };
    using M = MoveMode;
    using N = MotionMode;
    auto off = pointSettings(M::Circle, N::None, 100.0f, 0.7, 0.9);
    off.virenOn = false;
    const Case cases[] = {
        {"no figure: no clamp", pointSettings(M::Off, N::None, 100.0f, 0.95, 0.99), 0.95, 0.99},
        {"VIREN off: no clamp", off, 0.7, 0.9},
        {"CIRCLE radius 100 pins the centre", pointSettings(M::Circle, N::None, 100.0f, 0.7, 0.9), 0.0, 0.5},
        {"CIRCLE radius 50", pointSettings(M::Circle, N::None, 50.0f, 0.9, 0.1), 0.5, 0.25},
        {"SQUARE radius 50 inside", pointSettings(M::Square, N::None, 50.0f, -0.3, 0.6), -0.3, 0.6},
        {"EIGHT radius 90 is flatter", pointSettings(M::Eight, N::None, 90.0f, -0.5, 0.9), -0.1, 0.75},
        {"DRIFT radius 90 pins x", pointSettings(M::Off, N::Drift, 90.0f, 0.4, 0.9), 0.0, 1.0 - 0.35 * 0.9},
        {"FOLLOW radius 50", pointSettings(M::Off, N::Follow, 50.0f, -0.9, 0.1), 0.5 / 0.85 - 1.0, 0.1},
        {"ORBIT radius 50", pointSettings(M::Off, N::Orbit, 50.0f, 0.9, 0.95), 0.5, 0.825},
        {"radius above 100 counts as 100", pointSettings(M::Circle, N::None, 180.0f, 0.3, 0.2), 0.0, 0.5},
    };
    for (const auto& c : cases)
    {
        VirenMoveState move;
        // The delay is on but silent: MOVE adds nothing, so only the clamp shows.
        const auto p = virenPointWithMove(c.s, 0.0, move, nullptr);
        EXPECT_NEAR(p.x, c.x, 1e-12) << c.name;
        EXPECT_NEAR(p.y, c.y, 1e-12) << c.name;
        EXPECT_EQ(move.lastMoveMode, MoveMode::Off) << c.name;
    }
}

TEST(VirenPoint, MoveOffsetFromTheEngineOrTheDelay)
{
    auto s = pointSettings(MoveMode::Circle, MotionMode::None, 40.0f, 0.0, 0.5);
    s.delayOn = false;
    s.moveSpeed = 100.0f; // 2 cycles per bar: 48000 steps per cycle at 120 BPM

    // The engine's own figure: 32 steps per control block, y offsets halved.
    VirenMoveState move;
    MoveGenerator reference;
    reference.setMode(MoveMode::Circle);
    reference.speed = 2.0f;
    reference.radius = 0.4f;
    for (int block = 0; block < 750; ++block)
    {
        const auto p = virenPointWithMove(s, 0.0, move, nullptr);
        MoveGenerator::Point r;
        for (int i = 0; i < 32; ++i)
            r = reference.advance(0, 0);
        ASSERT_NEAR(p.x, r.x, 1e-6) << block;
        ASSERT_NEAR(p.y, 0.5 + 0.5 * r.y, 1e-6) << block;
    }
    EXPECT_EQ(move.lastMoveMode, MoveMode::Circle);
    // 24000 steps in: half a cycle.
    EXPECT_NEAR(move.generator.phase, 0.5f, 1e-3f);

    // A change of figure restarts it from phase 0.
    s.moveMode = MoveMode::Square;
    virenPointWithMove(s, 0.0, move, nullptr);
    EXPECT_NEAR(move.generator.phase, 32.0f / 48000.0f, 1e-7f);

    // Synced: the phase follows the bar position.
    s.moveSync = true;
    s.moveNote = 3; // 1/1: one cycle per bar
    virenPointWithMove(s, 5.25, move, nullptr);
    EXPECT_NEAR(move.generator.phase, 0.25f + 32.0f / 96000.0f, 1e-6f);

    // While the VIREN delay sounds, the point follows the delay's figure instead.
    const MoveGenerator::Point delayMove{0.2f, -0.6f};
    const auto p = virenPointWithMove(s, 5.25, move, &delayMove);
    EXPECT_NEAR(p.x, 0.2, 1e-7);
    EXPECT_NEAR(p.y, 0.5 - 0.3, 1e-7);
    EXPECT_EQ(move.lastMoveMode, MoveMode::Off);

    // VIREN off forgets the figure.
    virenPointWithMove(s, 0.0, move, nullptr);
    s.virenOn = false;
    const auto q = virenPointWithMove(s, 0.0, move, nullptr);
    EXPECT_EQ(q.x, 0.0);
    EXPECT_EQ(move.lastMoveMode, MoveMode::Off);
}

TEST(VirenPoint, NoteMotionAndSides)
{
    NoteMotion motion;
    motion.noteOn(60, 1.0f);
    auto s = pointSettings(MoveMode::Off, MotionMode::OrbitCw, 100.0f, 0.0, 0.0);
    s.moveSync = true;
    s.moveNote = 3;
    VirenPoint p;
    for (int i = 0; i < 3750; ++i) // 2.5 s: past the fade, and a turn and a quarter of a 2 s orbit
    {
        p = {0.0, 0.0};
        addNoteMotion(p, s, motion, 48000.0);
    }
    EXPECT_NEAR(p.x, 1.0, 1e-6); // at the right edge of the orbit
    EXPECT_NEAR(p.y, 0.175, 1e-6);
    s.motionMode = MotionMode::None;
    addNoteMotion(p, s, motion, 48000.0);
    EXPECT_EQ(motion.mode, MotionMode::None);
    EXPECT_EQ(motion.lastX, 0.0);

    // The unison spread parts the two sides only while an oscillator plays unison.
    EXPECT_EQ(virenSideWidth(1.0f, false), 0.0);
    EXPECT_NEAR(virenSideWidth(1.0f, true), 0.4, 1e-12);
    SpatialRenderer a, b;
    a.prepare(48000.0);
    b.prepare(48000.0);
    placeVirenSides(a, b, {0.2, 1.4}, virenSideWidth(1.0f, true));
    EXPECT_NEAR(a.xSmooth, -0.2, 1e-12);
    EXPECT_NEAR(b.xSmooth, 0.6, 1e-12);
    EXPECT_EQ(a.dSmooth, 1.0);
    a.reset();
    b.reset();
    placeVirenSides(a, b, {0.9, -0.5}, 0.4);
    EXPECT_NEAR(a.xSmooth, 0.5, 1e-12);
    EXPECT_EQ(b.xSmooth, 1.0);
    EXPECT_EQ(b.dSmooth, 0.0);
}
} // namespace
