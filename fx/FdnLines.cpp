#include "fx/FdnLines.h"

#include <cmath>
#include <cstring>

// The per-sample step is built three ways: a reference written over single lines (the scalar
// path, and every compiler), and with GCC's vector types two lines a step (SSE2, the x86-64
// baseline) and four lines a step (AVX2, chosen at run time). Every vector operation rounds each
// lane as the reference rounds that line, in the same order, and nothing is contracted into
// fused multiply-adds, so all three give the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VF_FDN_VECTOR 1
#define VF_FDN_INLINE inline __attribute__((always_inline))
// The reference's selects (flushes, clamps) vectorise only without trapping floating-point
// exceptions, which nothing here uses. Results are unchanged.
#pragma GCC optimize("no-trapping-math")
// Four-lane vectors are returned only by helpers that are always inlined into the AVX2 build.
#pragma GCC diagnostic ignored "-Wpsabi"
#else
#define VF_FDN_VECTOR 0
#define VF_FDN_INLINE inline
#endif

namespace vf::synth
{
namespace
{
constexpr int numLines = FdnLines::count;
constexpr double tiny = 1e-15;
// Alternating offsets that keep the recirculating values away from subnormal numbers.
constexpr double antiDenormal = 1e-25;
constexpr double outputScale = 0.3535533905932738; // 1 / sqrt 8
constexpr double sixth = 1.0 / 6.0;
constexpr double twoPi = 6.283185307179586;
constexpr int32_t ringSpacing = 32; // doubles after each ring: the guard and the set spacing
static_assert(ringSpacing >= FdnLines::guard, "room for the guard");

// The Hadamard output that feeds each line, and the sign it enters with.
constexpr int feedbackPermutation[16] = {5, 12, 3, 9, 14, 0, 7, 10, 2, 15, 8, 1, 11, 6, 13, 4};
constexpr double feedbackSign[16] = {1, -1, 1, 1, -1, 1, -1, -1, 1, -1, 1, -1, -1, 1, 1, -1};

/** The line that Hadamard output k feeds. */
struct FedLines
{
    int line[16] = {};
    constexpr FedLines()
    {
        for (int j = 0; j < 16; ++j)
            line[feedbackPermutation[j]] = j;
    }
};
constexpr FedLines fed;
constexpr int identityLines[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Local forms of abs, min and max: the library's are compiled without the option above and would
// not be inlined into the loops that need them.
VF_FDN_INLINE double magnitude(double v) noexcept
{
#if defined(__GNUC__)
    return __builtin_fabs(v);
#else
    return std::abs(v);
#endif
}

VF_FDN_INLINE double flushTiny(double v) noexcept
{
    return magnitude(v) < tiny ? 0.0 : v;
}

/** std::clamp for lo <= hi, as a max then a min so that it vectorises. */
VF_FDN_INLINE double clampTo(double v, double lo, double hi) noexcept
{
    const double above = v < lo ? lo : v;
    return hi < above ? hi : above;
}

constexpr uint64_t signBit = uint64_t{1} << 63;

VF_FDN_INLINE uint64_t bitsOf(double v) noexcept
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

/** The copies after the rings of the lines whose write position is one of the first: value k
    goes to line lineOf[k]. */
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void writeGuards(FdnLines& lines, uint32_t writeCount, const double (&w)[numLines], const int (&lineOf)[numLines]) noexcept
{
    for (int k = 0; k < numLines; ++k)
    {
        const int j = lineOf[k];
        const uint32_t position = writeCount & static_cast<uint32_t>(lines.mask[j]);
        if (position < static_cast<uint32_t>(FdnLines::guard))
            lines.storage[static_cast<size_t>(lines.offset[j] + lines.mask[j] + 1) + position] = w[k];
    }
}

/** Every ring's mask holds the shortest one's bits, so only then can a write position be one of
    the first in any ring. */
VF_FDN_INLINE bool writesNearStart(const FdnLines& lines, uint32_t writeCount) noexcept
{
    return (writeCount & static_cast<uint32_t>(lines.smallestMask)) < static_cast<uint32_t>(FdnLines::guard);
}

/** Writes each line's new sample, and its copy after the ring while it is one of the first. */
VF_FDN_INLINE void writeLines(FdnLines& lines, uint32_t writeCount, const double (&w)[numLines]) noexcept
{
    double* storage = lines.storage.data();
    for (int j = 0; j < numLines; ++j)
        storage[lines.offset[j] + static_cast<int32_t>(writeCount & static_cast<uint32_t>(lines.mask[j]))] = w[j];
    if (writesNearStart(lines, writeCount))
        writeGuards(lines, writeCount, w, identityLines);
}

/** The reference step: one sample through the 16 lines, line by line (the modulation turned when
    `rotate`), written at writeCount. Returns whether any line output or band state is non-zero. */
struct ReferenceStep
{
    FdnLines& lines;
    double depth;

    template <bool>
    VF_FDN_INLINE bool step(uint32_t writeCount, double x, bool rotate, double& left, double& right) noexcept
    {
        if (rotate)
            lines.rotatePhasors();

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

        // Values below the flush level are exact zeros, so "any line output or band state other
        // than +-0" is the whole test of activity.
        uint64_t nonZero = 0;
        for (int j = 0; j < numLines; ++j)
            nonZero |= (bitsOf(v[j]) | bitsOf(lines.lowState[j]) | bitsOf(lines.highState[j])) & ~signBit;

        left = (v[0] - v[2] + v[4] + v[6] - v[8] + v[10] - v[12] - v[14]) * outputScale;
        right = (v[1] + v[3] - v[5] + v[7] - v[9] - v[11] + v[13] - v[15]) * outputScale;

        hadamard16(v);
        // The input enters every line at a quarter level with alternating sign.
        const double quarter = 0.25 * x;
        alignas(64) double w[numLines];
        for (int j = 0; j < numLines; ++j)
        {
            const double u = flushTiny(feedbackSign[j] * v[feedbackPermutation[j]]);
            w[j] = (j % 2 == 0) ? u + quarter - antiDenormal : u - quarter + antiDenormal;
        }
        writeLines(lines, writeCount, w);
        return nonZero != 0;
    }
};

/** The run: the per-sample control (modulation anchors, quiet count, where to stop) around a step. */
template <typename Step> VF_FDN_INLINE int runWith(FdnLines& lines, FdnRun& r, Step& step) noexcept
{
    uint32_t writeCount = r.writeCount;
    int32_t modCount = r.modCount;
    int32_t quietRun = r.quietRun;
    const int32_t restAfter = r.restAfter;
    int i = 0;
    for (; i < r.n; ++i)
    {
        const double x = r.x[i];
        const bool silent = x == 0.0;
        if (silent && r.stopWhenResting && quietRun >= restAfter)
            break;
        bool rotate = true;
        if (++modCount >= FdnLines::anchorInterval)
        {
            modCount = 0;
            lines.advanceAnchors();
            lines.setPhasorsFromAnchor();
            rotate = false;
        }
        // Activity matters only after a silent input sample: the step tests it only then.
        const bool active = silent ? step.template step<true>(writeCount, x, rotate, r.left[i], r.right[i])
                                   : step.template step<false>(writeCount, x, rotate, r.left[i], r.right[i]);
        ++writeCount;
        // Silent input, line outputs and band states: every ring takes its constant offset this
        // sample. Once the longest ring is through, the network rests.
        if (silent && !active)
            quietRun = quietRun < restAfter ? quietRun + 1 : restAfter;
        else
            quietRun = 0;
    }
    r.writeCount = writeCount;
    r.modCount = modCount;
    r.quietRun = quietRun;
    return i;
}

int runReference(FdnLines& lines, FdnRun& r) noexcept
{
    ReferenceStep step{lines, r.depth};
    return runWith(lines, r, step);
}

#if VF_FDN_VECTOR
#include "fx/FdnLaneStep.h"

/** Whether every line's delay sits at its length. */
bool linesSettled(const FdnLines& lines) noexcept
{
    for (int j = 0; j < numLines; ++j)
        if (lines.smoothedLength[j] != static_cast<double>(lines.length[j]))
            return false;
    return true;
}

/** Whether, with every line settled, no modulation within the depth can take a line's read
    below 4 or past its farthest read: then the clamp gives back the position it is given. The
    margin covers the phasors' rounding, whose magnitude stays within a hair of 1. */
bool readsInRange(const FdnLines& lines, double depth) noexcept
{
    const double reach = depth * 1.001 + 1.0e-6;
    for (int j = 0; j < numLines; ++j)
        if (!(lines.smoothedLength[j] - reach > 4.0 && lines.smoothedLength[j] + reach < lines.maxDelay[j]))
            return false;
    return true;
}

/** The run with the step for the lines' state: gliding, settled, or settled with every read in
    range. */
template <int W> VF_FDN_INLINE int runVector(FdnLines& lines, FdnRun& r) noexcept
{
    if (!linesSettled(lines))
    {
        VectorStep<W, false, false> step{lines, r.depth};
        return runWith(lines, r, step);
    }
    if (!readsInRange(lines, r.depth))
    {
        VectorStep<W, true, false> step{lines, r.depth};
        return runWith(lines, r, step);
    }
    VectorStep<W, true, true> step{lines, r.depth};
    return runWith(lines, r, step);
}

int runSse2(FdnLines& lines, FdnRun& r) noexcept
{
    return runVector<2>(lines, r);
}

__attribute__((target("avx2"))) int runAvx2(FdnLines& lines, FdnRun& r) noexcept
{
    return runVector<4>(lines, r);
}
#endif
} // namespace

void hadamard16(double (&v)[16]) noexcept
{
    // Butterflies at distances 1, 2, 4 and 8, then the scale.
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

void FdnLines::allocate(const int32_t (&sizes)[count])
{
    int32_t total = 0;
    smallestMask = sizes[0] - 1;
    for (int c = 0; c < count; ++c)
    {
        offset[c] = total;
        mask[c] = sizes[c] - 1;
        maxDelay[c] = static_cast<double>(sizes[c] - 1 - 4);
        smallestMask = mask[c] < smallestMask ? mask[c] : smallestMask;
        // The guard, and a spacing that puts the rings' same positions 256 bytes apart in the
        // cache's sets: the lines write at the same position, and rings of power-of-two sizes
        // placed end to end would all write into one set.
        total += sizes[c] + ringSpacing;
    }
    for (int k = 0; k < count; ++k)
    {
        feedMask[k] = mask[fed.line[k]];
        feedOffset[k] = offset[fed.line[k]];
    }
    storage.assign(static_cast<size_t>(total), 0.0);
}

void FdnLines::rotatePhasors() noexcept
{
    for (int j = 0; j < count; ++j)
    {
        const double c = modCos[j];
        const double s = modSin[j];
        modCos[j] = c * stepCos[j] - s * stepSin[j];
        modSin[j] = s * stepCos[j] + c * stepSin[j];
    }
}

void FdnLines::advanceAnchors() noexcept
{
    for (int j = 0; j < count; ++j)
    {
        modPhase[j] += modStep[j] * anchorInterval;
        if (modPhase[j] >= twoPi)
            modPhase[j] -= twoPi;
    }
}

void FdnLines::setPhasorsFromAnchor() noexcept
{
    for (int j = 0; j < count; ++j)
    {
        modCos[j] = std::cos(modPhase[j]);
        modSin[j] = std::sin(modPhase[j]);
    }
}

int FdnLines::run(FdnRun& r, dsp::SimdPath path) noexcept
{
    if (storage.empty() || r.n <= 0)
        return 0;
#if VF_FDN_VECTOR
    if (path == dsp::SimdPath::avx2)
        return runAvx2(*this, r);
    if (path == dsp::SimdPath::sse2)
        return runSse2(*this, r);
#else
    (void) path;
#endif
    return runReference(*this, r);
}
} // namespace vf::synth
