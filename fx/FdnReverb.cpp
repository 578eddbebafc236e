#include "fx/FdnReverb.h"

#include "dsp/PowerOfTwo.h"
#include "dsp/SimdPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

// The per-sample work over the 16 lines is written as plain loops with selects (flushes, clamps);
// GCC turns them into vector code only when it may evaluate both sides of a select, that is
// without trapping floating-point exceptions, which nothing here uses. Results are unchanged.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-trapping-math")
#endif

// The network's per-sample step is also built for AVX2 (GCC on x86-64), chosen at run time by the
// SIMD path that the filter lanes use; without fused multiply-adds both builds give the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VF_REVERB_AVX2 1
#define VF_REVERB_INLINE inline __attribute__((always_inline))
#else
#define VF_REVERB_AVX2 0
#define VF_REVERB_INLINE inline
#endif

namespace vf::synth
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double tiny = 1e-15;
// Alternating offsets that keep the recirculating values away from subnormal numbers.
constexpr double antiDenormal = 1e-25;
constexpr double outputScale = 0.3535533905932738; // 1 / sqrt 8
constexpr double sixth = 1.0 / 6.0;
constexpr int numLines = FdnLines::count;

// The Hadamard output that feeds each line, and the sign it enters with.
constexpr int feedbackPermutation[16] = {5, 12, 3, 9, 14, 0, 7, 10, 2, 15, 8, 1, 11, 6, 13, 4};
constexpr double feedbackSign[16] = {1, -1, 1, 1, -1, 1, -1, -1, 1, -1, 1, -1, -1, 1, 1, -1};

// Local forms of abs, min and max: the library's are compiled without the option above and would
// not be inlined into the loops that need them.
VF_REVERB_INLINE double magnitude(double v) noexcept
{
#if defined(__GNUC__)
    return __builtin_fabs(v);
#else
    return std::abs(v);
#endif
}

VF_REVERB_INLINE double flushTiny(double v) noexcept
{
    return magnitude(v) < tiny ? 0.0 : v;
}

/** std::clamp for lo <= hi, as a max then a min so that it vectorises. */
VF_REVERB_INLINE double clampTo(double v, double lo, double hi) noexcept
{
    const double above = v < lo ? lo : v;
    return hi < above ? hi : above;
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

/** One complex rotation step of every phasor. */
VF_REVERB_INLINE void rotatePhasors(FdnLines& lines) noexcept
{
    for (int j = 0; j < numLines; ++j)
    {
        const double c = lines.modCos[j];
        const double s = lines.modSin[j];
        lines.modCos[j] = c * lines.stepCos[j] - s * lines.stepSin[j];
        lines.modSin[j] = s * lines.stepCos[j] + c * lines.stepSin[j];
    }
}

/** Every anchor phase moves on by a whole interval. */
void advanceAnchors(FdnLines& lines) noexcept
{
    for (int j = 0; j < numLines; ++j)
    {
        lines.modPhase[j] += lines.modStep[j] * FdnReverb::anchorInterval;
        if (lines.modPhase[j] >= twoPi)
            lines.modPhase[j] -= twoPi;
    }
}

constexpr uint64_t signBit = uint64_t{1} << 63;

VF_REVERB_INLINE uint64_t bitsOf(double v) noexcept
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

/** Butterflies at distances 1, 2, 4 and 8, then the scale. */
VF_REVERB_INLINE void hadamardInPlace(double (&v)[16]) noexcept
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

/** What one sample of the network gives: the output pair, and whether any line output or band
    state is non-zero. */
struct NetworkSample
{
    StereoSample out;
    bool active = false;
};

/** One sample through the 16 lines (the modulation already turned), written at writeCount. Built
    twice: for the baseline and, where the processor has it, for AVX2 without fused
    multiply-adds, which rounds every operation as the baseline does. */
VF_REVERB_INLINE NetworkSample networkSample(FdnLines& lines, uint32_t writeCount, double depth, double x,
                                             bool rotate) noexcept
{
    // The phasors' step is taken here, in the same build as the reads of the phasors that follow
    // (a wide read of values just stored narrower would wait for the stores).
    if (rotate)
        rotatePhasors(lines);

    // Delay, fractional position and interpolation weights of every line.
    alignas(64) double weight[4][numLines];
    alignas(64) int32_t whole[numLines];
    for (int j = 0; j < numLines; ++j)
    {
        // Size changes glide by at most 0.05 samples a sample: a short pitch glide, no click.
        const double target = lines.length[j];
        const double smoothed = lines.smoothedLength[j];
        const double moved = smoothed + clampTo(target - smoothed, -0.05, 0.05);
        const double glided = smoothed > 0.0 ? moved : target;
        lines.smoothedLength[j] = glided;

        const double p = clampTo(glided + lines.modSin[j] * depth, 4.0, lines.maxDelay[j]);
        const int32_t g = static_cast<int32_t>(p); // p >= 4: truncation is the floor
        const double t = p - g;
        whole[j] = g;
        // Four-point Lagrange weights of the samples written g - 1, g, g + 1 and g + 2 ago.
        weight[0][j] = -t * (t - 1.0) * (t - 2.0) * sixth;
        weight[1][j] = (t + 1.0) * (t - 1.0) * (t - 2.0) * 0.5;
        weight[2][j] = (t + 1.0) * t * (t - 2.0) * 0.5;
        weight[3][j] = t * (t + 1.0) * (t - 1.0) * sixth;
    }

    alignas(64) double tap[4][numLines];
    for (int j = 0; j < numLines; ++j)
    {
        const double* b = lines.buffer(j);
        const uint32_t mask = static_cast<uint32_t>(lines.mask[j]);
        const uint32_t k = writeCount - static_cast<uint32_t>(whole[j]); // written g samples ago
        tap[0][j] = b[(k + 1) & mask];
        tap[1][j] = b[k & mask];
        tap[2][j] = b[(k - 1) & mask];
        tap[3][j] = b[(k - 2) & mask];
    }

    alignas(64) double v[numLines];
    for (int j = 0; j < numLines; ++j)
    {
        const double y = weight[0][j] * tap[0][j] + weight[1][j] * tap[1][j] - weight[2][j] * tap[2][j] +
                         weight[3][j] * tap[3][j];
        const double low = flushTiny(lines.lowState[j] + (y - lines.lowState[j]) * lines.lowCoef[j]);
        const double upper = flushTiny(lines.highState[j] + (y - lines.highState[j]) * lines.highCoef[j]);
        lines.lowState[j] = low;
        lines.highState[j] = upper;
        const double high = y - upper;
        const double mid = y - low - high;
        v[j] = flushTiny(low * lines.gainLow[j] + mid * lines.gainMid[j] + high * lines.gainHigh[j]);
    }

    // Values below the flush level are exact zeros, so "any line output or band state other than
    // +-0" is the whole test of activity: an or of their bits without the sign, which runs as
    // vector code where a sum of magnitudes would run one value after the other.
    uint64_t nonZero = 0;
    for (int j = 0; j < numLines; ++j)
        nonZero |= (bitsOf(v[j]) | bitsOf(lines.lowState[j]) | bitsOf(lines.highState[j])) & ~signBit;

    NetworkSample result;
    result.active = nonZero != 0;
    result.out.left = (v[0] - v[2] + v[4] + v[6] - v[8] + v[10] - v[12] - v[14]) * outputScale;
    result.out.right = (v[1] + v[3] - v[5] + v[7] - v[9] - v[11] + v[13] - v[15]) * outputScale;

    hadamardInPlace(v);
    // The input enters every line at a quarter level with alternating sign.
    const double quarter = 0.25 * x;
    for (int j = 0; j < numLines; ++j)
    {
        const double u = flushTiny(feedbackSign[j] * v[feedbackPermutation[j]]);
        lines.buffer(j)[writeCount & static_cast<uint32_t>(lines.mask[j])] =
            (j % 2 == 0) ? u + quarter - antiDenormal : u - quarter + antiDenormal;
    }
    return result;
}

NetworkSample networkSampleBaseline(FdnLines& lines, uint32_t writeCount, double depth, double x, bool rotate) noexcept
{
    return networkSample(lines, writeCount, depth, x, rotate);
}

#if VF_REVERB_AVX2
__attribute__((target("avx2"))) NetworkSample networkSampleAvx2(FdnLines& lines, uint32_t writeCount, double depth,
                                                                double x, bool rotate) noexcept
{
    return networkSample(lines, writeCount, depth, x, rotate);
}
#endif
} // namespace

void hadamard16(double (&v)[16]) noexcept
{
    hadamardInPlace(v);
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
    int32_t total = 0;
    restAfter = 1;
    for (int c = 0; c < numLines; ++c)
    {
        lines.modRate[c] = factors[c];
        lines.modPhase[c] = draws() * (1.0 / 4294967296.0) * twoPi;
        lines.modStep[c] = factors[c] * twoPi / networkRate;
        lines.stepCos[c] = std::cos(lines.modStep[c]);
        lines.stepSin[c] = std::sin(lines.modStep[c]);
        // The longest size (factor 1.5) plus the modulation depth and the interpolation's margin.
        const int32_t size =
            dsp::powerOfTwoAtLeast(std::ceil(0.01 * networkRate) + 32.0 + std::ceil(primes[c] * scale * 2.0), 16);
        lines.offset[c] = total;
        lines.mask[c] = size - 1;
        lines.maxDelay[c] = static_cast<double>(size - 1 - 4);
        total += size;
        restAfter = std::max(restAfter, size);
    }
    lines.storage.assign(static_cast<size_t>(total), 0.0);
    writeCount = 0;
    modCount = 0;
    setPhasorsFromAnchor();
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

void FdnReverb::setPhasorsFromAnchor() noexcept
{
    for (int j = 0; j < numLines; ++j)
    {
        lines.modCos[j] = std::cos(lines.modPhase[j]);
        lines.modSin[j] = std::sin(lines.modPhase[j]);
    }
}

bool FdnReverb::advanceModulation() noexcept
{
    if (phasorsStale)
    {
        // Back from rest: the phasors take the values they would have had, step for step.
        setPhasorsFromAnchor();
        for (int32_t i = 0; i < modCount; ++i)
            rotatePhasors(lines);
        phasorsStale = false;
    }
    if (++modCount >= anchorInterval)
    {
        modCount = 0;
        advanceAnchors(lines);
        setPhasorsFromAnchor();
        return false;
    }
    return true; // the caller turns the phasors one step
}

void FdnReverb::rest(int n) noexcept
{
    writeCount += static_cast<uint32_t>(n);
    modCount += n;
    while (modCount >= anchorInterval)
    {
        modCount -= anchorInterval;
        advanceAnchors(lines);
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
    if (lines.storage.empty())
        return {}; // not prepared
    if (skipSilence && x == 0.0 && isResting())
    {
        rest(1);
        return {};
    }

    const bool rotate = advanceModulation();
    const double depth = modDepthSamples();
#if VF_REVERB_AVX2
    const NetworkSample result = dsp::activeSimdPath() == dsp::SimdPath::avx2
                                     ? networkSampleAvx2(lines, writeCount, depth, x, rotate)
                                     : networkSampleBaseline(lines, writeCount, depth, x, rotate);
#else
    const NetworkSample result = networkSampleBaseline(lines, writeCount, depth, x, rotate);
#endif
    ++writeCount;

    // Silent input, line outputs and band states: every ring takes its constant offset this
    // sample. Once the longest ring is through, the network rests.
    if (x == 0.0 && !result.active)
        quietRun = quietRun < restAfter ? quietRun + 1 : restAfter;
    else
        quietRun = 0;
    return result.out;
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
