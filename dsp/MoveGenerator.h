#pragma once

#include "dsp/Random48.h"

#include <cstdint>

namespace vf::dsp
{
/** The MOVE figures, as the "fx_delay_move" choices 0 to 4 list them. */
enum class MoveMode : int32_t
{
    Off = 0,
    Random = 1,
    Circle = 2,
    Square = 3,
    Eight = 4,
};

/** The MOVE figure of an "fx_delay_move" choice index: choices 1 to 4 are the figures, every other
    one (OFF, the note motions) has none. */
constexpr MoveMode moveModeOfChoice(int choice) noexcept
{
    return choice >= 1 && choice <= 4 ? static_cast<MoveMode>(choice) : MoveMode::Off;
}

/** Cycles per bar of the synced MOVE choices "8 BARS", "4 BARS", "2 BARS", "1/1", "1/2". */
inline constexpr float moveCycleTable[5] = {0.125f, 0.25f, 0.5f, 1.0f, 2.0f};

/** MOVE speed in cycles per bar: the synced table, or 0.125 to 2 (0.5 at 50 %) on a free knob. */
float moveSpeed(bool sync, int cycleIndex, float speedPercentage) noexcept;

/** Draws the self-moving figures of the VIREN point: random jumps, circle, square and figure
    eight, at a speed in cycles per bar. The engine owns one, the VIREN delay another. */
struct MoveGenerator
{
    static constexpr uint64_t seed = 0x564952454Eull;

    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    /** Back to the start of the figure, with the generator reseeded and a jump pending. */
    void restart() noexcept;

    /** Holds m to Off..Eight; entering RANDOM asks for a fresh spot. */
    void setMode(MoveMode m) noexcept;

    /** Locks the phase to the host's bar position; a crossed cycle boundary jumps in RANDOM. */
    void syncPhase(double barPosition) noexcept;

    /** One step. Off returns the inputs; otherwise the figure point scaled by the radius. */
    Point advance(float x, float y) noexcept;

    /** Moves the random spot to a place at least 0.2 away from (fromX, fromY). */
    void jump(float fromX, float fromY) noexcept;

    Random48 rng{seed};
    double sampleRate = 48000.0;
    double bpm = 120.0;
    MoveMode mode = MoveMode::Off;
    float speed = 1.0f;  // cycles per bar (four beats)
    float radius = 0.9f; // output scale 0..1
    float phase = 0.0f;
    float targetX = 0.0f;
    float targetY = 0.0f;
    bool jumpPending = true;
};
} // namespace vf::dsp
