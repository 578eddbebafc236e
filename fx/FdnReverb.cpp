#include "fx/FdnReverb.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vf::synth
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double tiny = 1e-15;
// Alternating offsets that keep the recirculating values away from subnormal numbers.
constexpr double antiDenormal = 1e-25;
constexpr double outputScale = 0.3535533905932738; // 1 / sqrt 8

// The Hadamard output that feeds each line, and the sign it enters with.
constexpr int feedbackPermutation[16] = {5, 12, 3, 9, 14, 0, 7, 10, 2, 15, 8, 1, 11, 6, 13, 4};
constexpr double feedbackSign[16] = {1, -1, 1, 1, -1, 1, -1, -1, 1, -1, 1, -1, -1, 1, 1, -1};

double flushTiny(double v) noexcept
{
    return std::abs(v) < tiny ? 0.0 : v;
}

int32_t powerOfTwoAtLeast(double n) noexcept
{
    int32_t size = 16;
    while (size < n)
        size *= 2;
    return size;
}

double onePoleCoefficient(double frequency, double rate) noexcept
{
    if (rate <= 0.0)
        return 0.0;
    const double fc = std::max(1.0, std::min(frequency, 0.49 * rate));
    return std::clamp(1.0 - std::exp(-twoPi * fc / rate), 0.0, 1.0);
}

double bandGain(double t60, int32_t length, double rate) noexcept
{
    // A pass through the line loses length / (t60 * rate) of 60 dB.
    const double g = std::pow(10.0, -3.0 * length / (std::max(t60, 0.001) * rate));
    return std::clamp(g, 0.0, 0.9999);
}

double onePole(double coef, double& state, double y) noexcept
{
    state = flushTiny(state + (y - state) * coef);
    return state;
}
} // namespace

void hadamard16(double (&v)[16]) noexcept
{
    for (int span = 1; span < 16; span *= 2)
        for (int start = 0; start < 16; start += 2 * span)
            for (int i = start; i < start + span; ++i)
            {
                const double a = v[i];
                const double b = v[i + span];
                v[i] = a + b;
                v[i + span] = a - b;
            }
    for (double& x : v)
        x *= 0.25;
}

void FdnReverb::prepare(double rate)
{
    networkRate = rate > 0.0 ? rate : 48000.0;

    // Modulation rates of 0.5 to 1.5 Hz, shuffled and phased by fixed draws. The shuffle is done
    // by hand: the standard library's shuffle differs between platforms, the twister does not.
    std::mt19937 draws(modulationSeed);
    double factors[numLines];
    for (int i = 0; i < numLines; ++i)
        factors[i] = i / 15.0 + 0.5;
    for (int i = numLines - 1; i >= 1; --i)
        std::swap(factors[i], factors[draws() % static_cast<uint32_t>(i + 1)]);

    const double scale = networkRate / 48000.0;
    for (int c = 0; c < numLines; ++c)
    {
        auto& line = lines[c];
        line.modRate = factors[c];
        line.modPhase = draws() * (1.0 / 4294967296.0) * twoPi;
        line.modStep = factors[c] * twoPi / networkRate;
        // The longest size (factor 1.5) plus the modulation depth and the interpolation's margin.
        const int32_t size =
            powerOfTwoAtLeast(std::ceil(0.01 * networkRate) + 32.0 + std::ceil(primes[c] * scale * 2.0));
        line.buffer.assign(static_cast<size_t>(size), 0.0);
        line.mask = size - 1;
        line.writeIndex = 0;
    }
    setLineLengths();
    setDecay();
    // The settings that follow apply in full, whatever was applied before.
    appliedSize = -1.0f;
    decayDirty = true;
}

void FdnReverb::setLineLengths() noexcept
{
    const double scale = networkRate / 48000.0 * std::max(sizeFactor, 0.1);
    for (int c = 0; c < numLines; ++c)
        lines[c].length = std::max<int32_t>(4, static_cast<int32_t>(std::llround(primes[c] * scale)));
}

void FdnReverb::setDecay() noexcept
{
    const double lowCoef = onePoleCoefficient(crossoverLow, networkRate);
    const double highCoef = onePoleCoefficient(crossoverHigh, networkRate);
    for (auto& line : lines)
    {
        line.lowCoef = lowCoef;
        line.highCoef = highCoef;
        line.gainLow = bandGain(t60Low, line.length, networkRate);
        line.gainMid = bandGain(t60Mid, line.length, networkRate);
        line.gainHigh = bandGain(t60High, line.length, networkRate);
    }
}

void FdnReverb::setParameters(const ReverbSettings& s) noexcept
{
    if (s.size != appliedSize)
    {
        const double factor = std::clamp(s.size, 0.0f, 1.0f) + 0.5;
        if (factor != sizeFactor)
        {
            sizeFactor = factor;
            setLineLengths();
            setDecay();
        }
        appliedSize = s.size;
    }

    if (s.decay != settings.decay || s.damping != settings.damping || decayDirty)
    {
        const double d = std::clamp(static_cast<double>(s.decay), 0.3, 20.0);
        t60Low = 1.1 * d;
        t60Mid = d;
        t60High = std::max(0.1, (1.0 - 0.8 * std::clamp(static_cast<double>(s.damping), 0.0, 1.0)) * d);
        crossoverLow = 250.0;
        crossoverHigh = 4000.0;
        modDepthMs = 0.3;
        setDecay();
        decayDirty = false;
    }

    settings = s;
    preDelaySamples = static_cast<int32_t>(
        std::lround(std::clamp(static_cast<double>(settings.preDelayMs), 0.0, 200.0) * 0.001 * sampleRate));
}

StereoSample FdnReverb::processSample(double x) noexcept
{
    const double depth = std::max(modDepthMs, 0.0) * 0.001 * networkRate;
    double v[numLines];
    if (lines[0].buffer.empty())
        return {}; // not prepared

    for (int j = 0; j < numLines; ++j)
    {
        auto& line = lines[j];

        line.modPhase += line.modStep;
        if (line.modPhase >= twoPi)
            line.modPhase -= twoPi;
        const double m = std::sin(line.modPhase);

        // Size changes glide by at most 0.05 samples a sample: a short pitch glide, no click.
        if (line.smoothedLength > 0.0)
            line.smoothedLength += std::clamp(line.length - line.smoothedLength, -0.05, 0.05);
        else
            line.smoothedLength = line.length;

        const double p = std::clamp(line.smoothedLength + m * depth, 4.0, static_cast<double>(line.mask - 4));
        const double g = std::floor(p);
        const double t = p - g;
        const int32_t k = line.writeIndex - static_cast<int32_t>(g); // written g samples ago
        const double* b = line.buffer.data();
        const int32_t mask = line.mask;
        const double y = -t * (t - 1.0) * (t - 2.0) / 6.0 * b[(k + 1) & mask] +
                         (t + 1.0) * (t - 1.0) * (t - 2.0) / 2.0 * b[k & mask] -
                         (t + 1.0) * t * (t - 2.0) / 2.0 * b[(k - 1) & mask] +
                         t * (t + 1.0) * (t - 1.0) / 6.0 * b[(k - 2) & mask];

        const double low = onePole(line.lowCoef, line.lowState, y);
        const double high = y - onePole(line.highCoef, line.highState, y);
        const double mid = y - low - high;
        v[j] = flushTiny(low * line.gainLow + mid * line.gainMid + high * line.gainHigh);
    }

    StereoSample out;
    out.left = (v[0] - v[2] + v[4] + v[6] - v[8] + v[10] - v[12] - v[14]) * outputScale;
    out.right = (v[1] + v[3] - v[5] + v[7] - v[9] - v[11] + v[13] - v[15]) * outputScale;

    hadamard16(v);
    for (int j = 0; j < numLines; ++j)
    {
        auto& line = lines[j];
        const double u = flushTiny(feedbackSign[j] * v[feedbackPermutation[j]]);
        // The input enters every line at a quarter level with alternating sign.
        line.buffer[static_cast<size_t>(line.writeIndex)] =
            (j % 2 == 0) ? u + 0.25 * x - antiDenormal : u - 0.25 * x + antiDenormal;
        line.writeIndex = (line.writeIndex + 1) & line.mask;
    }
    return out;
}

void FdnReverb::reset() noexcept
{
    for (auto& line : lines)
    {
        std::fill(line.buffer.begin(), line.buffer.end(), 0.0);
        line.writeIndex = 0;
        line.lowState = line.highState = 0.0;
        line.smoothedLength = 0.0;
    }
    inputHighPass.clear();
    std::fill(preDelayRing.begin(), preDelayRing.end(), 0.0f);
    preDelayWrite = 0;
}
} // namespace vf::synth
