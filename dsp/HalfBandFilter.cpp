#include "dsp/HalfBandFilter.h"

namespace vf::dsp
{
void halfBandDecimate(HalfBandFilter<5>& left, HalfBandFilter<5>& right, const float* leftIn, const float* rightIn,
                      float* leftOut, float* rightOut, int n) noexcept
{
    // As decimate on each channel, both channels side by side; each output is written after both
    // of its inputs were read, so the output may be the input.
    HalfBandFilter<5>::Pair pair(left, right);
    for (int i = 0; i < n; ++i)
    {
        double a[2] = {leftIn[2 * i + 1], rightIn[2 * i + 1]};
        double b[2] = {leftIn[2 * i], rightIn[2 * i]};
        pair.runChain(0, a);
        pair.runChain(1, b);
        leftOut[i] = static_cast<float>((a[0] + b[0]) * 0.5);
        rightOut[i] = static_cast<float>((a[1] + b[1]) * 0.5);
    }
    pair.store(left, right);
}
} // namespace vf::dsp
