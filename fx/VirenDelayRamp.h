#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vf::synth
{
/** A linear glide over a fixed number of samples, as the VIREN delay's times, pans, level and
    feedback move. Unlike a ramp that restarts on every call, a target equal (within float
    tolerance) to the one in force changes nothing, so a value set again every control block keeps
    gliding at its original rate and lands on time. */
struct VirenDelayRamp
{
    /** The glide length in samples; the value jumps to its target. */
    void reset(int32_t steps) noexcept
    {
        stepsToTarget = std::max(0, steps);
        setNow(target);
    }

    /** Current value and target both become v; any glide stops. */
    void setNow(float v) noexcept
    {
        current = target = v;
        countdown = 0;
    }

    /** Glides from the current value to t over the ramp length. */
    void setTarget(float t) noexcept
    {
        if (nearlyEqual(t, target))
            return;
        if (stepsToTarget <= 0)
        {
            setNow(t);
            return;
        }
        target = t;
        countdown = stepsToTarget;
        step = (target - current) / static_cast<float>(countdown);
    }

    /** Advances one sample and returns the value in use. */
    float next() noexcept
    {
        if (countdown <= 0)
            return target;
        --countdown;
        current = countdown > 0 ? current + step : target;
        return current;
    }

    bool isGliding() const noexcept { return countdown > 0; }

    /** Equal up to float rounding, relative to the larger magnitude. */
    static bool nearlyEqual(float a, float b) noexcept
    {
        const float largest = std::max(std::abs(a), std::abs(b));
        return std::abs(a - b) <=
               std::max(std::numeric_limits<float>::min(), std::numeric_limits<float>::epsilon() * largest);
    }

    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int32_t countdown = 0;
    int32_t stepsToTarget = 0;
};
} // namespace vf::synth
