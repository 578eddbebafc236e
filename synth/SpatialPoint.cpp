/*
 * Works out the VIREN point for each control block. The knob position is first held inside margins
 * that leave room for the active figure. It is then offset by the delay's MOVE output or by the
 * engine's own MoveGenerator, and separately by the note motion. Finally it is split into two
 * sides on the renderers.
 */
#include "synth/SpatialPoint.h"

#include "synth/SpatialRenderer.h"

#include <algorithm>

namespace vf::synth
{
namespace
{
// The note motion's figures reach sideways 1/0.85 of the radius (DRIFT, FOLLOW) and away 0.35 of it.
constexpr double driftReach = 0.85;
constexpr double depthReach = 0.35;
// The figure eight swings vertically 5/9 of its width.
constexpr double eightHeight = 0.5555555555555556;

/** Keeps the base point far enough inside the pad for the active figure to fit. */
void clampToMargins(VirenPoint& p, const VirenPointSettings& s) noexcept
{
    const double r = std::clamp(static_cast<double>(s.moveRadius), 0.0, 100.0) / 100.0;
    double mx = 0.0, ylo = 0.0, yhi = 1.0;
    if (s.motionMode != MotionMode::None)
    {
        // The note motion takes precedence over MOVE here. Example: r = 0.7 with Drift gives mx ≈
        // 0.824, so x is held to ±0.176 and y to at most 0.755.
        mx = s.motionMode == MotionMode::Drift || s.motionMode == MotionMode::Follow ? r / driftReach : r;
        ylo = 0.0;
        yhi = 1.0 - depthReach * r;
    }
    else if (s.moveMode != dsp::MoveMode::Off)
    {
        mx = r;
        // For a figure eight with r = 0.7: ylo ≈ 0.194 and yhi ≈ 0.806.
        ylo = r * 0.5 * (s.moveMode == dsp::MoveMode::Eight ? eightHeight : 1.0);
        yhi = 1.0 - ylo;
    }
    else
    {
        return;
    }
    // When the figure is wider than the pad (mx above 1, e.g. Drift with r above 0.85), x is
    // centred. When the vertical band is empty, y takes its midpoint.
    p.x = mx > 1.0 ? 0.0 : std::clamp(p.x, mx - 1.0, 1.0 - mx);
    p.y = yhi < ylo ? (ylo + yhi) / 2.0 : std::clamp(p.y, ylo, yhi);
}
} // namespace

VirenPoint virenPointWithMove(const VirenPointSettings& s, double bars, VirenMoveState& move,
                              const dsp::MoveGenerator::Point* delayMove) noexcept
{
    VirenPoint p{s.virenX, s.virenY};
    // Marking the mode Off whenever the engine's figure is not running makes the next chosen mode
    // restart the generator.
    if (!s.virenOn || s.moveMode == dsp::MoveMode::Off)
        move.lastMoveMode = dsp::MoveMode::Off;
    if (!s.virenOn)
        return p;

    clampToMargins(p, s);
    if (s.moveMode == dsp::MoveMode::Off)
        return p;

    if (delayMove != nullptr)
    {
        // The VIREN delay is sounding: the point follows the delay's own figure.
        p.x += delayMove->x;
        p.y += 0.5 * delayMove->y;
        move.lastMoveMode = dsp::MoveMode::Off;
        return p;
    }
    if (s.delayOn)
    {
        move.lastMoveMode = dsp::MoveMode::Off; // the delay is on but silent: no figure
        return p;
    }

    auto& gen = move.generator;
    if (s.moveMode != move.lastMoveMode)
    {
        gen.restart();
        move.lastMoveMode = s.moveMode;
    }
    gen.setMode(s.moveMode);
    gen.speed = dsp::moveSpeed(s.moveSync, s.moveNote, s.moveSpeed);
    gen.radius = std::clamp(s.moveRadius, 0.0f, 100.0f) / 100.0f;
    gen.bpm = std::max(s.bpm, 1.0);
    if (s.moveSync)
        gen.syncPhase(bars);
    dsp::MoveGenerator::Point out;
    // The generator takes 32 steps with zero inputs, matching a 32-sample control block, and only
    // the last point is kept.
    for (int i = 0; i < 32; ++i)
        out = gen.advance(0.0f, 0.0f);
    p.x += out.x;
    p.y += 0.5 * out.y;
    return p;
}

void addNoteMotion(VirenPoint& point, const VirenPointSettings& s, NoteMotion& motion, double sampleRate) noexcept
{
    if (!s.virenOn || s.motionMode == MotionMode::None)
    {
        motion.rest();
        return;
    }
    const double syncedRate = s.moveSync ? dsp::moveCycleTable[std::clamp(s.moveNote, 0, 4)] : 0.0;
    const auto offset = motion.process(s.motionMode, 32.0 / sampleRate, s.bpm, s.moveSpeed, s.moveRadius, syncedRate);
    point.x += offset.x;
    point.y += offset.y;
}

double virenSideWidth(float unisonSpread, bool unisonActive) noexcept
{
    // Example: a spread of 0.5 gives 0.2 per side, so x = 0.9 puts the sides at 0.7 and 1.1, and
    // the second is clamped to 1.0.
    return unisonActive ? 0.4 * static_cast<double>(unisonSpread) : 0.0;
}

void placeVirenSides(SpatialRenderer& sideA, SpatialRenderer& sideB, VirenPoint point, double width) noexcept
{
    const double d = std::clamp(point.y, 0.0, 1.0);
    sideA.place(std::clamp(point.x - width, -1.0, 1.0), d);
    sideB.place(std::clamp(point.x + width, -1.0, 1.0), d);
}
} // namespace vf::synth
