#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vf::dsp
{
/** A value that glides linearly to its target over a given number of samples, one equal step a
    sample, and lands on the target exactly with the last one. rampTo restarts the glide from the
    value in use at every call, and a target equal to that value stops it at once; glideTo leaves
    a glide towards the same target alone (values set again every sample, as the VIREN delay's).
    Float for the filters and most effect settings, double where a unit keeps its settings in
    double (flanger, EQ coefficients). */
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

    /** Glides to t over `steps` samples, unless t equals (within rounding) the target already in
        force: then nothing changes, so a value set again every sample or block keeps gliding at
        its first rate and lands on time. A new target always takes the whole length, even from
        the value it names. No length is a jump. */
    void glideTo(T t, int steps) noexcept
    {
        if (nearlyEqual(t, target))
            return;
        if (steps < 1)
        {
            setNow(t);
            return;
        }
        target = t;
        remaining = steps;
        step = (t - current) / static_cast<T>(steps);
    }

    /** Equal up to rounding, relative to the larger magnitude. */
    static bool nearlyEqual(T a, T b) noexcept
    {
        const T largest = std::max(std::abs(a), std::abs(b));
        return std::abs(a - b) <= std::max(std::numeric_limits<T>::min(), std::numeric_limits<T>::epsilon() * largest);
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
