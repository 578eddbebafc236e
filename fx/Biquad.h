#pragma once

namespace vf::synth
{
/** One second-order section in direct form II transposed, double precision; c holds the
    normalised coefficients b0, b1, b2, a1, a2 (a0 = 1). */
inline double runBiquad(const double (&c)[5], double& z1, double& z2, double x) noexcept
{
    const double y = c[0] * x + z1;
    z1 = c[1] * x - c[3] * y + z2;
    z2 = c[2] * x - c[4] * y;
    return y;
}

/** Second-order Butterworth low-pass (Q = 1 / sqrt 2) at the normalised angular frequency w. */
void designButterworthLowPass(double w, double (&c)[5]) noexcept;
/** Second-order Butterworth high-pass (Q = 1 / sqrt 2) at the normalised angular frequency w. */
void designButterworthHighPass(double w, double (&c)[5]) noexcept;

/** A mono biquad with its own coefficients and states. */
struct Biquad
{
    double coef[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
    double s1 = 0.0;
    double s2 = 0.0;

    double process(double x) noexcept { return runBiquad(coef, s1, s2, x); }
    void clear() noexcept { s1 = s2 = 0.0; }
};

/** The 150 Hz high-pass that keeps the low end out of the reverb and the VIREN delay's lines;
    also clears the states. */
void designHighPass150(Biquad& biquad, double rate) noexcept;
} // namespace vf::synth
