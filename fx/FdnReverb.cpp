#include "fx/FdnReverb.h"

#include "dsp/PowerOfTwo.h"
#include "dsp/SimdPath.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vf::synth
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double tiny = 1e-15;
constexpr int numLines = FdnLines::count;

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

/** std::clamp for lo <= hi, as the network's glide computes it. */
double clampTo(double v, double lo, double hi) noexcept
{
    const double above = v < lo ? lo : v;
    return hi < above ? hi : above;
}
} // namespace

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
    int32_t sizes[numLines];
    restAfter = 1;
    for (int c = 0; c < numLines; ++c)
    {
        lines.modRate[c] = factors[c];
        lines.modPhase[c] = draws() * (1.0 / 4294967296.0) * twoPi;
        lines.modStep[c] = factors[c] * twoPi / networkRate;
        lines.stepCos[c] = std::cos(lines.modStep[c]);
        lines.stepSin[c] = std::sin(lines.modStep[c]);
        // The longest size (factor 1.5) plus the modulation depth and the interpolation's margin.
        sizes[c] =
            dsp::powerOfTwoAtLeast(std::ceil(0.01 * networkRate) + 32.0 + std::ceil(primes[c] * scale * 2.0), 16);
        restAfter = std::max(restAfter, sizes[c]);
    }
    lines.allocate(sizes);
    writeCount = 0;
    modCount = 0;
    lines.setPhasorsFromAnchor();
    phasorsStale = false;
    quietRun = 0;
    ringQuietRun = 0;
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
        lines.length[c] = std::max<int32_t>(4, static_cast<int32_t>(std::llround(primes[c] * scale)));
}

void FdnReverb::setDecay() noexcept
{
    const double lowCoef = onePoleCoefficient(crossoverLow, networkRate);
    const double highCoef = onePoleCoefficient(crossoverHigh, networkRate);
    for (int c = 0; c < numLines; ++c)
    {
        lines.lowCoef[c] = lowCoef;
        lines.highCoef[c] = highCoef;
        lines.gainLow[c] = bandGain(t60Low, lines.length[c], networkRate);
        lines.gainMid[c] = bandGain(t60Mid, lines.length[c], networkRate);
        lines.gainHigh[c] = bandGain(t60High, lines.length[c], networkRate);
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

double FdnReverb::modDepthSamples() const noexcept
{
    return std::max(modDepthMs, 0.0) * 0.001 * networkRate;
}

void FdnReverb::rest(int n) noexcept
{
    writeCount += static_cast<uint32_t>(n);
    modCount += n;
    while (modCount >= anchorInterval)
    {
        modCount -= anchorInterval;
        lines.advanceAnchors();
    }
    phasorsStale = true;
    // A size change while resting glides on exactly as it would have, sample for sample.
    for (int j = 0; j < numLines; ++j)
    {
        const double target = lines.length[j];
        double& smoothed = lines.smoothedLength[j];
        for (int i = 0; i < n && smoothed != target; ++i)
            smoothed = smoothed > 0.0 ? smoothed + clampTo(target - smoothed, -0.05, 0.05) : target;
    }
    skippedSamples += n;
}

StereoSample FdnReverb::processSample(double x) noexcept
{
    StereoSample out;
    processBlock(&x, &out.left, &out.right, 1);
    return out;
}

void FdnReverb::processBlock(const double* x, double* left, double* right, int n) noexcept
{
    if (lines.storage.empty())
    {
        // Not prepared.
        std::fill(left, left + std::max(n, 0), 0.0);
        std::fill(right, right + std::max(n, 0), 0.0);
        return;
    }

    const dsp::SimdPath path = dsp::activeSimdPath();
    FdnRun run;
    run.depth = modDepthSamples();
    run.restAfter = restAfter;
    run.stopWhenResting = skipSilence;
    int i = 0;
    while (i < n)
    {
        if (skipSilence && x[i] == 0.0 && isResting())
        {
            int silent = 1;
            while (i + silent < n && x[i + silent] == 0.0)
                ++silent;
            rest(silent);
            std::fill(left + i, left + i + silent, 0.0);
            std::fill(right + i, right + i + silent, 0.0);
            i += silent;
            continue;
        }
        if (phasorsStale)
        {
            // Back from rest: the phasors take the values they would have had, step for step.
            lines.setPhasorsFromAnchor();
            for (int32_t step = 0; step < modCount; ++step)
                lines.rotatePhasors();
            phasorsStale = false;
        }

        // The run stops before the first silent sample that meets a resting network.
        run.x = x + i;
        run.left = left + i;
        run.right = right + i;
        run.n = n - i;
        run.writeCount = writeCount;
        run.modCount = modCount;
        run.quietRun = quietRun;
        i += lines.run(run, path);
        writeCount = run.writeCount;
        modCount = run.modCount;
        quietRun = run.quietRun;
    }
}

bool FdnReverb::skipSilentBlock(const float* left, const float* right, int n) noexcept
{
    if (preDelayRing.empty() || lines.storage.empty())
        return false;
    for (int i = 0; i < n; ++i)
        if ((left[i] + right[i]) * 0.5f != 0.0f)
        {
            ringQuietRun = 0;
            return false;
        }

    // A silent input lets the high-pass ring out; below the flush level its states become 0, so
    // from then on the pre-delay ring receives exact zeros.
    auto& hp = inputHighPass;
    if (std::abs(hp.s1) < tiny && std::abs(hp.s2) < tiny)
        hp.s1 = hp.s2 = 0.0;
    if (hp.s1 != 0.0 || hp.s2 != 0.0)
    {
        ringQuietRun = 0;
        return false;
    }
    const int32_t ringSize = preDelayMask + 1;
    ringQuietRun = std::min(ringQuietRun + n, ringSize); // this block writes zeros into the ring
    if (!skipSilence || ringQuietRun < ringSize || !isResting())
        return false;

    preDelayWrite = (preDelayWrite + n) & preDelayMask;
    rest(n);
    return true;
}

void FdnReverb::reset() noexcept
{
    std::fill(lines.storage.begin(), lines.storage.end(), 0.0);
    writeCount = 0;
    for (int j = 0; j < numLines; ++j)
    {
        lines.lowState[j] = lines.highState[j] = 0.0;
        lines.smoothedLength[j] = 0.0;
    }
    quietRun = 0;
    ringQuietRun = 0;
    inputHighPass.clear();
    std::fill(preDelayRing.begin(), preDelayRing.end(), 0.0f);
    preDelayWrite = 0;
}
} // namespace vf::synth
