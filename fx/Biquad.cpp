/*
 * Designs Butterworth low-pass and high-pass sections, with every coefficient divided by a0 = 1 +
 * alpha.
 */
#include "fx/Biquad.h"

#include <cmath>

namespace vf::synth
{
namespace
{
constexpr double sqrt2 = 1.4142135623730951;
}

void designButterworthLowPass(double w, double (&c)[5]) noexcept
{
    const double cw = std::cos(w);
    // alpha is sin(w) / (2Q), and Q = 1 / sqrt 2 turns it into sin(w) / sqrt 2.
    const double alpha = std::sin(w) / sqrt2;
    const double n = 1.0 + alpha;
    c[0] = (1.0 - cw) / 2.0 / n;
    c[1] = (1.0 - cw) / n;
    c[2] = c[0];
    c[3] = -2.0 * cw / n;
    c[4] = (1.0 - alpha) / n;
}

void designButterworthHighPass(double w, double (&c)[5]) noexcept
{
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / sqrt2;
    const double n = 1.0 + alpha;
    c[0] = (1.0 + cw) / 2.0 / n;
    c[1] = -(1.0 + cw) / n;
    c[2] = c[0];
    c[3] = -2.0 * cw / n;
    c[4] = (1.0 - alpha) / n;
}

void designHighPass150(Biquad& biquad, double rate) noexcept
{
    // 942.477... is 2 pi times 150, so at 48000 Hz w is 0.019635 radians per sample.
    designButterworthHighPass(942.4777960769379 / rate, biquad.coef);
    biquad.clear();
}
} // namespace vf::synth
