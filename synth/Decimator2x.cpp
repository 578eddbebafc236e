/*
 * Halves the sample rate of a stereo pair. A fixed cascade of six second-order recursive sections
 * filters every input sample, and only every second filtered value is kept.
 */
#include "synth/Decimator2x.h"

#include <cstddef>

namespace vf::synth
{
namespace
{
struct Section
{
    double b0, b1, b2, a1, a2;
};

// The first section carries the overall gain; a0 is 1 throughout.
constexpr Section sections[6] = {
    {0.0024973515305885905, 0.0037474755397160753, 0.0024973515305885905, -0.47617144369350334, 0.0},
    {1.0, 0.7274140965328444, 1.0, -0.8825185932381342, 0.314751388414135},
    {1.0, 1.0, 0.0, -0.7295546654159333, 0.5101365430464266},
    {1.0, 0.23557544934840166, 0.9999999999999999, -0.5852106352936147, 0.703177072593762},
    {1.0, -0.011091322578686684, 1.0, -0.49272839939499197, 0.8478941952522561},
    {1.0, -0.11080658289648333, 1.0, -0.45714764219127574, 0.9531586941407768},
};
} // namespace

// Each section's output is the next section's input. Per section, two stored terms carry the
// history between calls, and they are updated only after y is formed.
double Decimator2x::processSample(double x) noexcept
{
    for (std::size_t i = 0; i < 6; ++i)
    {
        const auto& s = sections[i];
        const double y = s.b0 * x + s1[i];
        s1[i] = s.b1 * x - s.a1 * y + s2[i];
        s2[i] = s.b2 * x - s.a2 * y;
        x = y;
    }
    return x;
}

void Decimator2x::processBlock(Decimator2x& left, Decimator2x& right, const float* leftIn, const float* rightIn,
                               float* leftOut, float* rightOut, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // The even input sample is filtered only so that its effect reaches the state; its result
        // is dropped. For example, n = 4 reads inputs 0..7 and outputs the results for inputs 1,
        // 3, 5 and 7.
        left.processSample(leftIn[2 * i]);
        right.processSample(rightIn[2 * i]);
        leftOut[i] = static_cast<float>(left.processSample(leftIn[2 * i + 1]));
        rightOut[i] = static_cast<float>(right.processSample(rightIn[2 * i + 1]));
    }
}
} // namespace vf::synth
