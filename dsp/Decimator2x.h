#pragma once

#include <array>

namespace vf::dsp
{
/** The final halving from two times to the base rate: an 11th-order elliptic low-pass in six
    second-order sections (transposed direct form II), ripple within 0.01 dB up to 0.208 of its
    input rate and at least 87 dB down from 0.24. One channel. */
struct Decimator2x
{
    /** One input sample through the six sections. Callers feed both samples of each pair and keep
        only the result of the second. */
    double processSample(double x) noexcept;

    /** Stereo block: each input holds 2n samples at the doubled rate, each output receives n. */
    static void processBlock(Decimator2x& left, Decimator2x& right, const float* leftIn, const float* rightIn,
                             float* leftOut, float* rightOut, int n) noexcept;

    /** One channel's block: the input holds 2n samples at the doubled rate, the output receives n. */
    void processBlock(const float* in, float* out, int n) noexcept;

    /** The six sections' coefficients in order, b0, b1, b2, a1, a2 each (a0 is 1). */
    static const double* sectionTable() noexcept;

    void reset() noexcept
    {
        s1.fill(0.0);
        s2.fill(0.0);
    }

    std::array<double, 6> s1{};
    std::array<double, 6> s2{};
};
} // namespace vf::dsp
