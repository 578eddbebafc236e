#pragma once

#include <cmath>

namespace vf::dsp
{
/** tan(pi f / rate) with f held to 10 Hz .. 0.45 of the rate: the prewarped gain of the
    trapezoidal filters, exact at the cutoff. */
inline double warpedGain(double frequency, double sampleRate) noexcept
{
    const double top = 0.45 * sampleRate;
    double f = frequency >= 10.0 ? frequency : 10.0; // also catches a NaN
    if (f > top)
        f = top;
    return std::tan(3.141592653589793 * f / sampleRate);
}

/** One trapezoidal (zero-delay) state-variable stage with its coefficient cache, shared by the
    CLEAN stages and the FORMANT bands. The division is redone only when g or k move. */
struct SvfStage
{
    struct Out
    {
        double band; // unscaled: k * band has unity gain at the centre
        double low;
    };

    /** Brings the coefficient cache to g and k. */
    void setCoefficients(double gNow, double kNow) noexcept
    {
        if (gNow != g || kNow != k)
        {
            g = gNow;
            k = kNow;
            a1 = 1.0 / (1.0 + g * (g + k));
            a2 = a1 * g;
            a3 = a2 * g;
        }
    }

    Out tick(double x, double gNow, double kNow) noexcept
    {
        setCoefficients(gNow, kNow);
        const double e = x - ic2eq;
        const double bp = a1 * ic1eq + a2 * e;
        const double lp = ic2eq + a2 * ic1eq + a3 * e;
        ic1eq = 2.0 * bp - ic1eq;
        ic2eq = 2.0 * lp - ic2eq;
        return {bp, lp};
    }

    void reset() noexcept { ic1eq = ic2eq = 0.0; }

    double ic1eq = 0.0;
    double ic2eq = 0.0;
    // Coefficient cache (consistent from the start: g = k = 0 gives a1 = 1).
    double g = 0.0;
    double k = 0.0;
    double a1 = 1.0;
    double a2 = 0.0;
    double a3 = 0.0;
};
} // namespace vf::dsp
