#pragma once

#include <cstdint>

namespace vf::synth
{
/** A parameter that glides linearly to its target over a control block and lands on it exactly. */
struct LinearRamp
{
    /** Jumps to v at once (a filter being set up). */
    void setNow(float v) noexcept
    {
        current = target = v;
        step = 0.0f;
        remaining = 0;
    }

    /** Glides to t over `steps` samples; a target equal to the current value stops the glide at once. */
    void rampTo(float t, int steps) noexcept
    {
        target = t;
        if (steps < 1 || t == current)
        {
            current = t;
            step = 0.0f;
            remaining = 0;
            return;
        }
        step = (t - current) / static_cast<float>(steps);
        remaining = steps;
    }

    /** Advances one sample and returns the value in use. */
    float advance() noexcept
    {
        if (remaining > 0)
        {
            --remaining;
            current = remaining == 0 ? target : current + step;
        }
        return current;
    }

    bool isGliding() const noexcept { return remaining > 0; }

    float current = 0.0f;
    float step = 0.0f;
    float target = 0.0f;
    int32_t remaining = 0;
};
} // namespace vf::synth
