/*
 * Turns a phase that advances once per sample into a point on the pad for the chosen figure,
 * scaled by the radius and clamped to -1..1. restart, setMode and syncPhase only set the phase,
 * mode and jumpPending. advance runs the clock and, in RANDOM, draws a new spot each time the
 * phase wraps. A pending jump is taken from the origin on the next advance.
 */
#include "dsp/MoveGenerator.h"

#include <algorithm>
#include <cmath>

namespace vf::dsp
{
namespace
{
constexpr double twoPi = 6.283185307179586;
// Keeps a drawn spot strictly inside the pad.
constexpr double drawCap = 0.9999999;
constexpr double minimumJump = 0.2;
} // namespace

float moveSpeed(bool sync, int cycleIndex, float speedPercentage) noexcept
{
    if (sync)
        return moveCycleTable[std::clamp(cycleIndex, 0, 4)];
    // Free knob: 16^(percent/100) x 0.125, so 0 % gives 0.125, 50 % gives 0.5 and 100 % gives 2
    // cycles per bar.
    return static_cast<float>(std::pow(16.0, std::clamp(speedPercentage, 0.0f, 100.0f) / 100.0) * 0.125);
}

void MoveGenerator::restart() noexcept
{
    rng.state = seed;
    phase = 0.0f;
    targetX = targetY = 0.0f;
    jumpPending = true;
}

void MoveGenerator::setMode(MoveMode m) noexcept
{
    m = static_cast<MoveMode>(std::clamp(static_cast<int32_t>(m), 0, 4));
    // Only a switch into RANDOM from another mode asks for a new spot; setting RANDOM again keeps
    // the current one.
    if (m == MoveMode::Random && m != mode)
        jumpPending = true;
    mode = m;
}

void MoveGenerator::syncPhase(double barPosition) noexcept
{
    // The phase is the fractional part of cycles elapsed: speed 0.5 at bar 3.2 gives 1.6, so phase
    // 0.6. Any drop in phase counts as a crossed cycle boundary.
    const double p = static_cast<double>(speed) * barPosition;
    const auto newPhase = static_cast<float>(p - std::floor(p));
    if (newPhase < phase && mode == MoveMode::Random && !jumpPending)
        jump(targetX, targetY);
    phase = newPhase;
}

void MoveGenerator::jump(float fromX, float fromY) noexcept
{
    for (int attempt = 0; attempt < 32; ++attempt)
    {
        const auto dx = static_cast<float>(std::min(rng.nextUnit(), drawCap) * 2.0 - 1.0);
        const auto dy = static_cast<float>(std::min(rng.nextUnit(), drawCap) * 2.0 - 1.0);
        if (std::hypot(static_cast<double>(dx) - fromX, static_cast<double>(dy) - fromY) >= minimumJump)
        {
            targetX = dx;
            targetY = dy;
            return;
        }
    }
    // After 32 failed draws, x moves 0.2 towards the centre, which is exactly the minimum
    // distance.
    targetX = fromX >= 0.0f ? fromX - 0.2f : fromX + 0.2f;
    targetY = fromY;
}

MoveGenerator::Point MoveGenerator::advance(float x, float y) noexcept
{
    if (mode == MoveMode::Off)
        return {x, y};
    if (mode == MoveMode::Random && jumpPending)
    {
        jump(0.0f, 0.0f);
        jumpPending = false;
    }

    // A bar is four beats, 240 s / bpm: at 48 kHz and 120 bpm that is 96000 samples, so speed 1
    // steps the phase by 1/96000.
    const auto samplesPerBar = static_cast<float>(sampleRate * 240.0 / bpm);
    phase += samplesPerBar > 0.0f ? speed / samplesPerBar : 0.0f;
    if (phase >= 1.0f)
    {
        phase -= 1.0f;
        if (mode == MoveMode::Random)
            jump(targetX, targetY);
    }

    const double p = phase;
    double fx = 0.0, fy = 0.0;
    switch (mode)
    {
    case MoveMode::Random:
        fx = targetX;
        fy = targetY;
        break;
    case MoveMode::Circle:
        fx = std::sin(twoPi * p);
        fy = std::cos(twoPi * p);
        break;
    case MoveMode::Square:
    {
        // Along the edges at constant speed, one edge per quarter cycle, from the corner (1, 1).
        const double q = 4.0 * p;
        const double whole = std::floor(q);
        // f runs 0..2 over each quarter cycle: p = 0.3 gives q = 1.2, edge 1, f = 0.4, so the
        // point is (0.6, -1).
        const double f = 2.0 * (q - whole);
        switch (static_cast<int>(whole) % 4)
        {
        case 0:
            fx = 1.0, fy = 1.0 - f;
            break;
        case 1:
            fx = 1.0 - f, fy = -1.0;
            break;
        case 2:
            fx = -1.0, fy = f - 1.0;
            break;
        default:
            fx = f - 1.0, fy = 1.0;
            break;
        }
        break;
    }
    case MoveMode::Eight:
        fx = std::sin(twoPi * p);
        fy = 0.5555556 * std::sin(2.0 * twoPi * p);
        break;
    default:
        break;
    }
    return {static_cast<float>(std::clamp(fx * radius, -1.0, 1.0)),
            static_cast<float>(std::clamp(fy * radius, -1.0, 1.0))};
}
} // namespace vf::dsp
