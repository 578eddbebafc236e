/*
 * Halves a stereo pair's rate: each channel's filter turns inputs 2i and 2i+1 into output i, so
 * each input holds 2n samples.
 */
#include "synth/HalfBandFilter.h"

namespace vf::synth
{
void halfBandDecimate(HalfBandFilter<5>& left, HalfBandFilter<5>& right, const float* leftIn, const float* rightIn,
                      float* leftOut, float* rightOut, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        leftOut[i] = left.decimate(leftIn[2 * i], leftIn[2 * i + 1]);
        rightOut[i] = right.decimate(rightIn[2 * i], rightIn[2 * i + 1]);
    }
}
} // namespace vf::synth
