#pragma once

#include "dsp/Random48.h"

#include <cstdint>

namespace vf::synth
{
/** The note motions, as the "fx_delay_move" choices 5 to 9 list them (the choice minus 4); None
    is no note motion. */
enum class MotionMode : uint32_t
{
    None = 0,
    Drift = 1,
    Orbit = 2,
    OrbitCw = 3,
    OrbitCcw = 4,
    Follow = 5,
};

/** The note motion of an "fx_delay_move" choice index: choices 5 to 9 are the motions, every other
    one (OFF, the MOVE figures) has none. */
constexpr MotionMode motionModeOfChoice(int choice) noexcept
{
    return choice >= 5 && choice <= 9 ? static_cast<MotionMode>(choice - 4) : MotionMode::None;
}

/** Drives the VIREN point from the played notes: a slow wandering of three sines (DRIFT, and
    FOLLOW scaled by the last velocity) or a circle (ORBIT in a random direction, ORBIT CW,
    ORBIT CCW). It keeps its own table of held notes, restarts its figure when the first key goes
    down after none was held, and crossfades over 1.5 s whenever the mode changes. */
struct NoteMotion
{
    struct Offset
    {
        double x = 0.0;
        double y = 0.0;
    };

    NoteMotion() noexcept { reset(); }

    /** Every field back to its start value; the first restart after it keeps the fixed phases. */
    void reset() noexcept;

    void noteOn(int note, float velocity) noexcept;
    void noteOff(int note) noexcept;
    void clearHeld() noexcept;

    /** The figure starts again from where the point is; after the first time, at fresh random
        phases and direction. */
    void restart() noexcept;

    /** One step of dt seconds. syncedRate is in cycles per bar when MOVE sync is on, else 0. */
    Offset process(MotionMode motionMode, double dt, double tempo, float speedPercentage, float radiusPercentage,
                   double syncedRate) noexcept;

    /** A block without note motion: the next start fades in from the centre. */
    void rest() noexcept
    {
        lastX = lastY = 0.0;
        mode = MotionMode::None;
    }

    bool held[128];
    int32_t heldCount;
    float lastVelocity;
    float phaseA, phaseB, phaseC; // start phases of the DRIFT sines, radians
    float orbitOffset;            // start angle of the orbits, radians
    int32_t orbitSign;            // direction of ORBIT: +1 or -1
    dsp::Random48 rng;
    bool skipDraw;
    double angle;   // motion angle since the last restart
    double elapsed; // seconds since the last mode change or restart
    double fadeStartX, fadeStartY;
    double lastX, lastY;
    MotionMode mode;
};
} // namespace vf::synth
