/*
 * Builds and applies the 32-tap ear filters: a Hann-windowed sinc low-pass whose taps are rescaled
 * to sum to one, a centred unit impulse with the same latency, and an eight-way split dot product
 * over the newest 32 samples.
 */
#include "synth/SpatialFir.h"

#include <cmath>

namespace vf::synth
{
void makeHeadShadowFir(double sampleRate, double angle, float* taps) noexcept
{
    constexpr float pi = 3.14159265358979f;
    const auto fs = static_cast<float>(sampleRate);
    const float nyquist = 0.499f * fs;
    // fc is in cycles per sample. At angle 0 the exponent is 0, giving 0.499. At ±π/2 it is
    // 1500/fs, e.g. 0.03125 at 48 kHz.
    const float fc = std::pow(1500.0f / nyquist, std::abs(std::sin(static_cast<float>(angle)))) * nyquist / fs;

    float sum = 0.0f;
    for (int i = 0; i < spatialFirTaps; ++i)
    {
        const int k = i - spatialFirCentre;
        const auto kf = static_cast<float>(k);
        const float sinc = k == 0 ? 2.0f * fc : std::sin(2.0f * pi * fc * kf) / (pi * kf);
        taps[i] = sinc * 0.5f * (1.0f + std::cos(pi * kf / static_cast<float>(spatialFirCentre)));
        sum += taps[i];
    }
    // The sum is not normalised when it is near zero, which avoids dividing by it.
    if (sum > 1e-8f)
        for (int i = 0; i < spatialFirTaps; ++i)
            taps[i] /= sum;
}

void makePassThroughFir(float* taps) noexcept
{
    for (int i = 0; i < spatialFirTaps; ++i)
        taps[i] = i == spatialFirCentre ? 1.0f : 0.0f;
}

float convolve32(const float* newest, const float* taps) noexcept
{
    // Eight running sums, so the compiler can keep them in one vector register.
    float sums[8] = {};
    for (int i = 0; i < spatialFirTaps; i += 8)
        for (int j = 0; j < 8; ++j)
            sums[j] += taps[i + j] * newest[-(i + j)];
    return ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
}
} // namespace vf::synth
