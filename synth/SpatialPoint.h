#pragma once

#include "dsp/MoveGenerator.h"
#include "synth/NoteMotion.h"

namespace vf::synth
{
struct SpatialRenderer;

/** What the VIREN point reads of the block's parameters, in engine units. */
struct VirenPointSettings
{
    bool virenOn = true;
    double virenX = 0.0; // -1..1
    double virenY = 0.3; // 0..1
    dsp::MoveMode moveMode = dsp::MoveMode::Off;
    float moveSpeed = 50.0f;  // percent
    float moveRadius = 70.0f; // percent
    bool moveSync = false;
    int moveNote = 2;
    MotionMode motionMode = MotionMode::None;
    bool delayOn = true;
    double bpm = 120.0;
};

/** The engine's MOVE state beside the point. */
struct VirenMoveState
{
    dsp::MoveGenerator generator;
    dsp::MoveMode lastMoveMode = dsp::MoveMode::Off;

    /** Back to the start of the figure (engine preparation and reset). */
    void restart() noexcept
    {
        generator.restart();
        lastMoveMode = dsp::MoveMode::Off;
    }
};

struct VirenPoint
{
    double x = 0.0;
    double y = 0.0;
};

/** The knob point, held inside the pad far enough for the moving figure to fit, plus the MOVE
    offset. `delayMove` is the VIREN delay's last MOVE output while its mix target is above 0
    (the point then follows the delay), else null. `bars` is the bar position of the chunk. */
VirenPoint virenPointWithMove(const VirenPointSettings& s, double bars, VirenMoveState& move,
                              const dsp::MoveGenerator::Point* delayMove) noexcept;

/** Adds the note motion for one control block (32 samples at sampleRate), or lets it rest when
    VIREN or the note motion is off. */
void addNoteMotion(VirenPoint& point, const VirenPointSettings& s, NoteMotion& motion, double sampleRate) noexcept;

/** Half the distance between the two VIREN sides: the unison spread pulls them apart only while
    an oscillator plays unison. */
double virenSideWidth(float unisonSpread, bool unisonActive) noexcept;

/** Places side A at x - width and side B at x + width, both at depth y. */
void placeVirenSides(SpatialRenderer& sideA, SpatialRenderer& sideB, VirenPoint point, double width) noexcept;
} // namespace vf::synth
