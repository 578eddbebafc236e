#pragma once

#include <cstdint>

namespace vf::dsp
{
/** A value that glides linearly to its target over a given number of samples, one equal step a
    sample, and lands on the target exactly with the last one. Restarting a glide starts from the
    value in use; a target equal to that value stops the glide at once. Float for the filters and
    most effect settings, double where a unit keeps its settings in double (flanger, EQ
    coefficients). */
template <typename T>
struct LinearRampOf
{
    constexpr LinearRampOf() noexcept = default;
    /** Resting at v. */
    constexpr explicit LinearRampOf(T v) noexcept : current(v), target(v) {}

    /** Jumps to v at once (a unit being set up or reset). */
    void setNow(T v) noexcept
    {
        current = target = v;
        step = T(0);
        remaining = 0;
    }

    /** Glides to t over `steps` samples; a target equal to the current value stops the glide at once. */
    void rampTo(T t, int steps) noexcept
    {
        target = t;
        if (steps < 1 || t == current)
        {
            current = t;
            step = T(0);
            remaining = 0;
            return;
        }
        step = (t - current) / static_cast<T>(steps);
        remaining = steps;
    }

    /** Advances one sample and returns the value in use. */
    T advance() noexcept
    {
        if (remaining > 0)
        {
            --remaining;
            current = remaining == 0 ? target : current + step;
        }
        return current;
    }

    bool isGliding() const noexcept { return remaining > 0; }

    T current = T(0);
    T step = T(0);
    T target = T(0);
    int32_t remaining = 0;
};

/** The filters' and the effect units' ramped parameter. */
using LinearRamp = LinearRampOf<float>;
} // namespace vf::dsp
