/*
 * Tracks held notes and turns them into a moving VIREN point. noteOn restarts the figure when the
 * first key goes down after none was held. process advances an angle by tempo and speed, evaluates
 * the mode's figure at the radius, and crossfades from the last point with a smoothstep. The fixed
 * phases and seed set by reset make the first figure after it the same every time; later restarts
 * draw new ones from rng.
 */
#include "synth/NoteMotion.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vf::synth
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;
constexpr double fadeSeconds = 1.5;
// The figures push the point away by at most this much of the radius.
constexpr double depthReach = 0.35;
} // namespace

void NoteMotion::reset() noexcept
{
    std::fill(std::begin(held), std::end(held), false);
    heldCount = 0;
    lastVelocity = 1.0f;
    phaseA = 0.0016885673f;
    phaseB = 1.2182389f;
    phaseC = 3.3489239f;
    orbitOffset = 0.0f;
    orbitSign = 1;
    // Because skipDraw is set, the first restart after reset keeps these phases instead of drawing
    // new ones.
    rng.state = 1116;
    skipDraw = true;
    angle = 0.0;
    elapsed = 0.0;
    fadeStartX = fadeStartY = 0.0;
    lastX = lastY = 0.0;
    mode = MotionMode::None;
}

void NoteMotion::noteOn(int note, float velocity) noexcept
{
    // Out-of-range notes and a repeated noteOn for a held note change only lastVelocity, so
    // heldCount counts distinct keys.
    if (note >= 0 && note < 128 && !held[note])
    {
        if (heldCount == 0)
            restart();
        held[note] = true;
        ++heldCount;
    }
    lastVelocity = velocity;
}

void NoteMotion::noteOff(int note) noexcept
{
    if (note < 0 || note >= 128 || !held[note])
        return;
    held[note] = false;
    heldCount = std::max(0, heldCount - 1);
}

void NoteMotion::clearHeld() noexcept
{
    std::fill(std::begin(held), std::end(held), false);
    heldCount = 0;
}

void NoteMotion::restart() noexcept
{
    // The fade starts from the current point, and elapsed 0 starts the 1.5 s smoothstep again.
    fadeStartX = lastX;
    fadeStartY = lastY;
    angle = 0.0;
    elapsed = 0.0;
    if (skipDraw)
    {
        skipDraw = false;
        return;
    }
    // The draw is capped just below 1 so that a phase stays below 2 pi.
    auto drawPhase = [this] { return static_cast<float>(std::min(rng.nextUnit(), 0.9999999) * twoPi); };
    phaseA = drawPhase();
    phaseB = drawPhase();
    phaseC = drawPhase();
    orbitOffset = drawPhase();
    // ORBIT's direction comes from bit 30 of a fresh draw.
    orbitSign = (rng.nextBits() & (1u << 30)) != 0 ? 1 : -1;
}

NoteMotion::Offset NoteMotion::process(MotionMode motionMode, double dt, double tempo, float speedPercentage,
                                       float radiusPercentage, double syncedRate) noexcept
{
    double t0 = elapsed;
    // A mode change restarts the fade from the last point but keeps the angle running.
    if (motionMode != mode)
    {
        fadeStartX = lastX;
        fadeStartY = lastY;
        mode = motionMode;
        t0 = 0.0;
    }

    const double beatsPerMinute = std::max(tempo, 1.0);
    // For example, 120 bpm with syncedRate 1 grows the angle by 1 per second, turning an orbit's
    // theta by pi per second. Free-running at speed 50 gives 120 x 16^0.5 x 0.25 = 120, the same
    // rate.
    const double rate = syncedRate > 0.0
                            ? beatsPerMinute * syncedRate
                            : beatsPerMinute * std::pow(16.0, std::clamp(speedPercentage, 0.0f, 100.0f) / 100.0) * 0.25;
    elapsed = t0 + dt;
    angle += rate / 120.0 * dt;

    const double g = std::clamp(radiusPercentage, 0.0f, 100.0f) / 100.0;
    double tx = 0.0, ty = 0.0;
    switch (mode)
    {
    case MotionMode::Drift:
    case MotionMode::Follow:
    {
        const double m = mode == MotionMode::Follow ? static_cast<double>(lastVelocity) : 1.0;
        tx = (0.6 * std::sin(phaseA + 1.82212373908208 * angle) + 0.4 * std::sin(phaseB + 2.9530970943744053 * angle)) *
             g * m / 0.85;
        // y stays within 0..g x m x depthReach: the sine's -1..1 is lifted to 0..2 and halved.
        ty = (std::sin(phaseC + 1.4451326206513049 * angle) + 1.0) * g * m * depthReach * 0.5;
        break;
    }
    case MotionMode::Orbit:
    case MotionMode::OrbitCw:
    case MotionMode::OrbitCcw:
    {
        // ORBIT uses the direction drawn at restart, while ORBIT CW is fixed at +1 and ORBIT CCW
        // at -1.
        const double o = mode == MotionMode::Orbit ? orbitSign : (mode == MotionMode::OrbitCw ? 1.0 : -1.0);
        const double theta = o * pi * angle + orbitOffset;
        tx = g * std::sin(theta);
        // At theta 0 the point sits at x = 0 and y = g x 0.35, the deepest point.
        ty = (std::cos(theta) + 1.0) * g * depthReach * 0.5;
        break;
    }
    // With None, tx and ty stay 0, so the point fades back to the centre.
    default:
        break;
    }

    // Smoothstep from wherever the point was when the mode changed or the figure restarted.
    const double c = std::clamp(elapsed / fadeSeconds, 0.0, 1.0);
    // The smoothstep weight is 3c^2 - 2c^3. At c = 0.5, which is 0.75 s in, w = 0.5, and from 1.5
    // s on the figure is followed exactly.
    const double w = (3.0 - 2.0 * c) * c * c;
    lastX = fadeStartX + (tx - fadeStartX) * w;
    lastY = fadeStartY + (ty - fadeStartY) * w;
    return {lastX, lastY};
}
} // namespace vf::synth
