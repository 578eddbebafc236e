/*
 * Measures integrated loudness as the header describes. Each channel runs through two biquads
 * built for the sample rate, and the squared outputs are summed across channels per sample. These
 * sums are averaged over overlapping blocks, and two gating passes pick the blocks whose mean
 * square becomes the result. The filters carry state, so a fresh pair is built for every channel
 * and no channel's tail leaks into the next.
 */
#include "support/Loudness.h"

#include <cmath>
#include <limits>
#include <vector>

namespace vf::test
{
namespace
{
/** One biquad in direct form I, coefficients normalised by a0. */
struct Biquad
{
    double b0, b1, b2, a1, a2;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process(double x) noexcept
    {
        // Direct form I: after each sample the last two inputs and the last two outputs shift down
        // by one.
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two stages of the K-weighting, from the analogue prototypes whose bilinear transform at
// 48 kHz gives the recommendation's published coefficients.
Biquad highShelf(double sampleRate)
{
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(juce::MathConstants<double>::pi * f0 / sampleRate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad highPass(double sampleRate)
{
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(juce::MathConstants<double>::pi * f0 / sampleRate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double loudnessOf(double meanSquare)
{
    return -0.691 + 10.0 * std::log10(meanSquare);
}
} // namespace

double integratedLoudness(const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const int n = audio.getNumSamples();
    // At 48 kHz a block is 19200 samples and the hop 4800, so one second (48000 samples) yields
    // blocks starting at 0 through 28800, seven in all.
    const int blockLength = (int) std::lround(0.4 * sampleRate);
    const int hop = (int) std::lround(0.1 * sampleRate);
    const double silence = -std::numeric_limits<double>::infinity();
    if (n < blockLength || audio.getNumChannels() == 0)
        return silence;

    // The K-weighted square of every sample, summed over the channels (each weighs 1).
    std::vector<double> squares((size_t) n, 0.0);
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        auto shelf = highShelf(sampleRate);
        auto pass = highPass(sampleRate);
        const float* x = audio.getReadPointer(c);
        for (int i = 0; i < n; ++i)
        {
            const double y = pass.process(shelf.process(x[i]));
            squares[(size_t) i] += y * y;
        }
    }

    std::vector<double> blocks;
    for (int start = 0; start + blockLength <= n; start += hop)
    {
        double sum = 0.0;
        for (int i = start; i < start + blockLength; ++i)
            sum += squares[(size_t) i];
        const double meanSquare = sum / blockLength;
        // A block of exact silence is dropped before its log, which would be -infinity; every
        // other block must clear the absolute gate of -70.
        if (meanSquare > 0.0 && loudnessOf(meanSquare) > -70.0)
            blocks.push_back(meanSquare);
    }
    if (blocks.empty())
        return silence;

    double sum = 0.0;
    for (const double z : blocks)
        sum += z;
    // The relative gate comes from the mean of the blocks' mean squares, not from the mean of
    // their loudness values.
    const double relativeGate = loudnessOf(sum / (double) blocks.size()) - 10.0;

    double gatedSum = 0.0;
    int gated = 0;
    for (const double z : blocks)
        if (loudnessOf(z) > relativeGate)
        {
            gatedSum += z;
            ++gated;
        }
    // When no block clears the relative gate, the result is -infinity as well.
    return gated > 0 ? loudnessOf(gatedSum / gated) : silence;
}
} // namespace vf::test
