#include "dsp/Decimator2x.h"

#include <cstddef>

namespace vf::dsp
{
namespace
{
// b0, b1, b2, a1, a2 of each section; the first carries the overall gain; a0 is 1 throughout.
constexpr double sections[6][5] = {
    {0.0024973515305885905, 0.0037474755397160753, 0.0024973515305885905, -0.47617144369350334, 0.0},
    {1.0, 0.7274140965328444, 1.0, -0.8825185932381342, 0.314751388414135},
    {1.0, 1.0, 0.0, -0.7295546654159333, 0.5101365430464266},
    {1.0, 0.23557544934840166, 0.9999999999999999, -0.5852106352936147, 0.703177072593762},
    {1.0, -0.011091322578686684, 1.0, -0.49272839939499197, 0.8478941952522561},
    {1.0, -0.11080658289648333, 1.0, -0.45714764219127574, 0.9531586941407768},
};
static_assert(sizeof(sections) == sizeof(double) * 5 * 6, "sections are read as a flat table");
} // namespace

const double* Decimator2x::sectionTable() noexcept
{
    return &sections[0][0];
}

double Decimator2x::processSample(double x) noexcept
{
    for (std::size_t i = 0; i < 6; ++i)
    {
        const auto& s = sections[i];
        const double y = s[0] * x + s1[i];
        s1[i] = s[1] * x - s[3] * y + s2[i];
        s2[i] = s[2] * x - s[4] * y;
        x = y;
    }
    return x;
}

void Decimator2x::processBlock(const float* in, float* out, int n) noexcept
{
    // processSample over the block with the state held in locals, out of memory's way.
    double a[6], b[6];
    for (std::size_t i = 0; i < 6; ++i)
    {
        a[i] = s1[i];
        b[i] = s2[i];
    }
    for (int k = 0; k < 2 * n; ++k)
    {
        double x = in[k];
        for (std::size_t i = 0; i < 6; ++i)
        {
            const auto& s = sections[i];
            const double y = s[0] * x + a[i];
            a[i] = s[1] * x - s[3] * y + b[i];
            b[i] = s[2] * x - s[4] * y;
            x = y;
        }
        if ((k & 1) != 0)
            out[k / 2] = static_cast<float>(x);
    }
    for (std::size_t i = 0; i < 6; ++i)
    {
        s1[i] = a[i];
        s2[i] = b[i];
    }
}

void Decimator2x::processBlock(Decimator2x& left, Decimator2x& right, const float* leftIn, const float* rightIn,
                               float* leftOut, float* rightOut, int n) noexcept
{
    // The two channels go through the same sections side by side, as lanes [0] and [1] of one
    // state, so that the compiler can run both with one vector operation. Each lane does exactly
    // the arithmetic of processSample.
    double s1[6][2], s2[6][2];
    for (std::size_t i = 0; i < 6; ++i)
    {
        s1[i][0] = left.s1[i];
        s1[i][1] = right.s1[i];
        s2[i][0] = left.s2[i];
        s2[i][1] = right.s2[i];
    }
    const float* in[2] = {leftIn, rightIn};
    for (int k = 0; k < 2 * n; ++k)
    {
        double x[2] = {in[0][k], in[1][k]};
        for (std::size_t i = 0; i < 6; ++i)
        {
            const auto& s = sections[i];
            for (int c = 0; c < 2; ++c)
            {
                const double y = s[0] * x[c] + s1[i][c];
                s1[i][c] = s[1] * x[c] - s[3] * y + s2[i][c];
                s2[i][c] = s[2] * x[c] - s[4] * y;
                x[c] = y;
            }
        }
        if ((k & 1) != 0)
        {
            leftOut[k / 2] = static_cast<float>(x[0]);
            rightOut[k / 2] = static_cast<float>(x[1]);
        }
    }
    for (std::size_t i = 0; i < 6; ++i)
    {
        left.s1[i] = s1[i][0];
        right.s1[i] = s1[i][1];
        left.s2[i] = s2[i][0];
        right.s2[i] = s2[i][1];
    }
}
} // namespace vf::dsp
