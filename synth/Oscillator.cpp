#include "synth/Oscillator.h"

#include "synth/OscillatorRead.h"
#include "synth/OscillatorReadLanes.h"
#include "synth/OscillatorWarpLanes.h"
#include "synth/SynthEngine.h"
#include "synth/Unison.h"
#include "synth/Warp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace vf::synth
{
TableReader::TableReader(const MipTable::Level& level, int frames) noexcept :
    data(level.samples.data()), stride(level.size + 1), nextFrame(frames >= 2 ? level.size + 1 : 0)
{
    // Level sizes are powers of two; this runs for every copy and chunk, so no counting loop and
    // no call.
#if defined(__GNUC__) || defined(__clang__)
    const int log2Size = level.size > 1 ? 31 - __builtin_clz((uint32_t) level.size) : 0;
#else
    const int log2Size = level.size > 1 ? juce::findHighestSetBit((uint32_t) level.size) : 0;
#endif
    shift = (uint32_t) (32 - log2Size);
    mask = (uint32_t) ((uint64_t{1} << shift) - 1);
    // 2^(log2Size - 32), exactly, put together from its exponent rather than divided out.
    const auto scaleBits = (uint32_t) (127 + log2Size - 32) << 23;
    std::memcpy(&fractionScale, &scaleBits, sizeof fractionScale);
}

namespace
{
constexpr int maxChunk = SynthEngine::controlBlock * 8;
constexpr int numOsc = Voice::numOscillators;
constexpr int maxUnison = OscillatorState::maxUnison;
constexpr double lastPhaseBeforeWrap = 0.999999999;

/** Where PWM at amount a ends the first half of the wave, in cycles. */
inline double pwmTurn(double a) noexcept
{
    return 0.5 - 0.49 * a;
}

/** A lone PWM's first half passed within fewer samples than this is held at its mean. */
constexpr double pwmHoldSamples = 4.0;

/** Bound on the output FM and RM read from another oscillator. A plain oscillator never reaches it
    (16 copies in phase at unit power peak near 4); only ring-modulation loops do, where two
    oscillators reading each other would otherwise multiply their outputs sample by sample until
    they overflow. */
constexpr float crossSourceLimit = 8.0f;

/** The smoothing of a warp's jump at a copy's cycle restart: half the jump is spread over the
    sample of the restart and the next one, weighted by where in the sample the restart falls. The
    chain is the copy's warps as a function of the phase in cycles. Returns what the current
    sample gains and sets what the next one owes. */
template <typename Chain>
float readTableWithStep(const TableReader& reader, int f0, float t, uint32_t phase, uint32_t inc, Chain chain,
                        float& owed) noexcept
{
    const double e = std::min(chain(1.0), lastPhaseBeforeWrap);
    const float vEnd = reader.read(f0, t, phaseFromCycles(e));
    const float vStart = reader.read(f0, t, phaseFromCycles(chain(0.0)));
    const double d = (4294967296.0 - (double) phase) / (double) inc;
    const double q = ((double) vStart - (double) vEnd) * 0.5;
    owed = (float) (-d * d * q);
    return (float) ((1.0 - d) * (1.0 - d) * q);
}

inline bool wrapsThisSample(uint32_t phase, uint32_t inc) noexcept
{
    return (uint64_t) phase + inc >= (uint64_t{1} << 32);
}

/** The whole steps of inc the phase takes before the one that wraps it,
    floor((2^32 - 1 - phase) / inc), or limit where that is no fewer: most chunks never wrap within
    their samples, so a multiply tells first and the division runs only where one does. */
inline uint32_t stepsBeforeWrap(uint32_t phase, uint32_t inc, uint32_t limit) noexcept
{
    const uint32_t toWrap = 0xFFFFFFFFu - phase;
    return (uint64_t) toWrap >= (uint64_t) limit * inc ? limit : toWrap / inc;
}

/** The per-sample values of one oscillator's ramps over a chunk. */
struct Ramps
{
    int f0[maxChunk];
    float t[maxChunk];
    float level[maxChunk];
    float amount[2][maxChunk];
    bool stepNeeded[maxChunk];
    bool steady; // the position does not move over the chunk: every f0 and t are the same
};

/** One shaping warp at compile time; OFF, FM and RM (which the block paths never see active)
    pass the phase through. BEND takes its power from the polynomial rather than the library. */
template <int W> inline double shapeAs(double y, float a) noexcept
{
    if constexpr (W == warp::bend)
        return bendPower((float) y, 1.0f + 7.0f * a);
    else if constexpr (warp::shapesPhase(W))
        return warpShape(W, y, a);
    else
        return y;
}

/** The warped phases of copies over the chunk, copy c at warped + c x maxChunk: a loop of their
    own, free of the table reads, so that it can run several samples at once. */
template <int W1, int W2>
inline void warpPhases(const Ramps& r, int count, int copies, const uint32_t* phases, const uint32_t* incs,
                       uint32_t* warped) noexcept
{
    if constexpr (W1 != warp::bend && W2 != warp::bend)
        shapePhases(W1, W2, phases, incs, copies, r.amount[0], r.amount[1], count, warped, maxChunk);
    else if constexpr (W1 == warp::bend && !warp::shapesPhase(W2))
        bendPhases(phases, incs, copies, r.amount[0], count, warped, maxChunk);
    else if constexpr (W2 == warp::bend && !warp::shapesPhase(W1))
        bendPhases(phases, incs, copies, r.amount[1], count, warped, maxChunk);
    else
        // Every shape is the identity at amount 0, so the amounts need no test here.
        for (int c = 0; c < copies; ++c)
            for (int s = 0; s < count; ++s)
                warped[c * maxChunk + s] = phaseFromCycles(shapeAs<W2>(
                    shapeAs<W1>(cyclesFromPhase(phases[c] + (uint32_t) s * incs[c]), r.amount[0][s]), r.amount[1][s]));
}

/** The slope of the two-frame read at phase ph, in output per cycle. */
inline double readSlope(const TableReader::Frames& fr, float t, uint32_t ph) noexcept
{
    const uint32_t j = ph >> fr.shift;
    const double size = (double) (uint64_t{1} << (32 - fr.shift));
    return ((double) (fr.a[j + 1] - fr.a[j]) * (1.0 - t) + (double) (fr.b[j + 1] - fr.b[j]) * t) * size;
}

/** Where a shaping warp alone (the other warp OFF) changes the speed of the phase at once (a corner of the warped
    wave), the read turns a corner whose partials fall slowly and fold back. Each corner is
    smoothed like the restart's jump, one integration up: with delta the change of the output's
    slope per sample and d the fraction of the sample before the corner, the sample before it gains
    delta (1 - d)^3 / 6 and the one after it delta d^3 / 6. */
template <int W>
void smoothCorners(const TableReader& reader, const Ramps& r, const float* amount, int count, uint32_t phase,
                   uint32_t inc, float gain, float& pending, float* acc) noexcept
{
    if (inc == 0)
        return;
    const double cyclesPerSample = (double) inc / 4294967296.0;
    auto add = [&](int s, double d, double delta)
    {
        acc[s] += (float) (delta * (1.0 - d) * (1.0 - d) * (1.0 - d) / 6.0) * gain;
        const auto after = (float) (delta * d * d * d / 6.0);
        if (s + 1 < count)
            acc[s + 1] += after * gain;
        else
            pending += after;
    };
    // The samples s at which the phase passes mark (phase_s < mark <= phase_s + inc, modulo 2^32),
    // with the fraction of the sample before it; found by division, not by testing every sample.
    auto eachPassing = [&](uint32_t mark, auto&& corner)
    {
        uint32_t rel = phase - mark;
        for (int s = 0;;)
        {
            const uint32_t before = stepsBeforeWrap(rel, inc, (uint32_t) (count - s));
            if ((uint64_t) s + before >= (uint64_t) count)
                return;
            s += (int) before;
            rel += before * inc;
            corner(s, (4294967296.0 - (double) rel) / (double) inc);
            rel += inc;
            ++s;
        }
    };
    // Amounts that glide over the chunk move PWM's turn: then every sample is looked at.
    const bool steady = amount[0] == amount[count - 1];
    for (int s = 0; s < (steady ? 1 : count); ++s)
    {
        const double a = amount[s];
        if (!(a > 0.0))
            continue;
        const uint32_t ph = phase + (uint32_t) s * inc;
        const int from = steady ? 0 : s;
        const int to = steady ? count : s + 1;
        auto inRange = [&](int n) { return n >= from && n < to; };
        auto frames = [&](int n) { return reader.frames(r.f0[n]); };
        if constexpr (W == warp::bend)
        {
            // From full speed at the cycle's end into a near standstill at its start; the speeds
            // over one sample on either side.
            eachPassing(0u,
                        [&](int n, double d)
                        {
                            if (!inRange(n))
                                return;
                            const double p = 1.0 + 7.0 * a;
                            const double change = std::pow(cyclesPerSample, p - 1.0) -
                                                  (1.0 - std::pow(1.0 - cyclesPerSample, p)) / cyclesPerSample;
                            add(n, d, readSlope(frames(n), r.t[n], 0) * change * cyclesPerSample);
                        });
        }
        else if constexpr (W == warp::pwm)
        {
            const double w = pwmTurn(a);
            // A first half within a few samples is held at its mean (finishWarpedCopy): at the
            // restart the read turns from the wave's end at the second half's speed to standing
            // still, at w back to that speed. Otherwise the speed turns from the second half's to the
            // first's at the restart and back at w.
            const bool held = w < pwmHoldSamples * cyclesPerSample;
            // The halves' speeds, divided out only where a corner falls within the chunk.
            const auto first = [&] { return held ? 0.0 : 0.5 / w; };
            const auto second = [&] { return 0.5 / (1.0 - w); };
            eachPassing(0u,
                        [&](int n, double d)
                        {
                            if (!inRange(n))
                                return;
                            const TableReader::Frames fr = frames(n);
                            const double turn =
                                held ? -readSlope(fr, r.t[n], phaseFromCycles(lastPhaseBeforeWrap)) * second()
                                     : readSlope(fr, r.t[n], 0) * (first() - second());
                            add(n, d, turn * cyclesPerSample);
                        });
            const double y = (double) ph / 4294967296.0;
            if (steady)
                eachPassing(
                    phaseFromCycles(w), [&](int n, double d)
                    { add(n, d, readSlope(frames(n), r.t[n], 0x80000000u) * (second() - first()) * cyclesPerSample); });
            else if (y < w && y + cyclesPerSample >= w)
                add(s, (w - y) / cyclesPerSample,
                    readSlope(frames(s), r.t[s], 0x80000000u) * (second() - first()) * cyclesPerSample);
        }
        else if constexpr (W == warp::sync)
        {
            // At the master's restart the slave's read turns from its speed at p (modulo one cycle)
            // back to its speed at 0: a corner beside the jump that the restart's correction smooths.
            const double p = 1.0 + 7.0 * a;
            eachPassing(0u,
                        [&](int n, double d)
                        {
                            if (!inRange(n))
                                return;
                            const TableReader::Frames fr = frames(n);
                            const double end = readSlope(
                                fr, r.t[n], phaseFromCycles(std::min(p - std::floor(p), lastPhaseBeforeWrap)));
                            add(n, d, (readSlope(fr, r.t[n], 0) - end) * p * cyclesPerSample);
                        });
        }
        else if constexpr (W == warp::mirror)
        {
            // At the start from 1 - 2a at the turned-back end to 1; at the turn from 1 to 1 - 2a.
            eachPassing(0u,
                        [&](int n, double d)
                        {
                            if (!inRange(n))
                                return;
                            const TableReader::Frames fr = frames(n);
                            const double end =
                                readSlope(fr, r.t[n], phaseFromCycles(std::min(1.0 - a, lastPhaseBeforeWrap)));
                            add(n, d, (readSlope(fr, r.t[n], 0) - end * (1.0 - 2.0 * a)) * cyclesPerSample);
                        });
            eachPassing(0x80000000u,
                        [&](int n, double d)
                        {
                            if (inRange(n))
                                add(n, d, readSlope(frames(n), r.t[n], 0x80000000u) * (-2.0 * a) * cyclesPerSample);
                        });
        }
    }
}

/** Calls run(from, to) for each run of samples that stay on one frame pair (the position moves
    one way over a chunk, so each pair's samples are together). */
template <typename Run> inline void eachFrameRun(const Ramps& r, int count, Run run)
{
    for (int from = 0; from < count;)
    {
        int to = from + 1;
        while (to < count && r.f0[to] == r.f0[from])
            ++to;
        run(from, to);
        from = to;
    }
}

/** The unwarped copies over the chunk, oscillator-major: reads that carry nothing from sample to
    sample but the phase, several samples at once (reads). */
void renderPlain(const CopyReads& reads, const MipTable& table, const Ramps& r, int count, int copies, uint32_t* phases,
                 const uint32_t* incs, const float* gains, float* pending, const int32_t* sides,
                 const MipTable::Level* const* mips, float (&acc)[3][maxChunk]) noexcept
{
    if (r.steady)
    {
        // The position holds still: one frame pair for the whole chunk, or one frame when the
        // position sits on it (the morph toward the next would add exactly 0). All copies in one
        // call: each reads its own level at the same frames.
        CopyRun runs[maxUnison];
        for (int c = 0; c < copies; ++c)
            runs[c] = {TableReader(*mips[c], table.frames).frames(r.f0[0]),
                       &phases[c],
                       incs[c],
                       gains[c],
                       &pending[c],
                       acc[sides[c] < 0 ? 2 : sides[c]]};
        reads.addCopies(runs, copies, nullptr, r.t[0], count);
        return;
    }
    for (int c = 0; c < copies; ++c)
    {
        const TableReader reader(*mips[c], table.frames);
        float* out = acc[sides[c] < 0 ? 2 : sides[c]];
        out[0] += pending[c] * gains[c];
        pending[c] = 0.0f;
        eachFrameRun(r, count,
                     [&](int from, int to)
                     {
                         uint32_t runPhase = phases[c] + (uint32_t) from * incs[c];
                         const CopyRun run{
                             reader.frames(r.f0[from]), &runPhase, incs[c], gains[c], nullptr, out + from};
                         reads.addCopies(&run, 1, r.t + from, 0.0f, to - from);
                     });
        phases[c] += (uint32_t) count * incs[c];
    }
}

/** What one warped copy adds over the chunk, given its reads at the warped phases (values): runs
    of samples between its cycle restarts take the reads as they are; what a restart owes goes to
    the first sample after it, and the restart's own sample takes the step correction; then the
    corners are smoothed. */
template <int W1, int W2>
void finishWarpedCopy(const TableReader& reader, const MipTable::Level& level, int frames, const Ramps& r, int count,
                      uint32_t& phaseRef, uint32_t inc, float gain, float& pendingRef, float* values, float* acc,
                      ScaledAdd addScaled) noexcept
{
    const auto chain = [&r](int s)
    {
        const float a1 = r.amount[0][s];
        const float a2 = r.amount[1][s];
        return [a1, a2](double y) noexcept { return shapeAs<W2>(shapeAs<W1>(y, a1), a2); };
    };

    // A lone PWM whose first half passes within a few samples: that half is no run of samples the
    // read could follow any more. The copy holds the half's mean meanwhile, so at the restart it
    // steps from the wave's end to the mean and where the half ends from the mean to the second
    // half's start; both steps are smoothed like the restart's jump.
    constexpr bool lonePwm = (W1 == warp::pwm && W2 == warp::off) || (W1 == warp::off && W2 == warp::pwm);
    const double cyclesPerSample = (double) inc / 4294967296.0;
    const auto narrowTurn = [&r, cyclesPerSample](int s) noexcept
    {
        const float a = r.amount[W1 == warp::pwm ? 0 : 1][s];
        const double w = pwmTurn(a);
        return a > 0.0f && w < pwmHoldSamples * cyclesPerSample ? w : 0.0;
    };
    const auto halfMean = [&](int s) noexcept
    {
        const double a = MipTable::firstHalfMean(level, r.f0[s]);
        const double b = frames >= 2 ? MipTable::firstHalfMean(level, r.f0[s] + 1) : a;
        return a + (b - a) * (double) r.t[s];
    };
    float owedPastChunk = 0.0f;
    if constexpr (lonePwm)
        if (inc > 0)
        {
            // The samples in the first half: the first few after each restart (or the chunk's first).
            uint32_t phase = phaseRef;
            for (int s = 0; s < count;)
            {
                const double turn = narrowTurn(s);
                const double y = cyclesFromPhase(phase);
                if (turn > 0.0 && y < turn)
                {
                    const double mean = halfMean(s);
                    values[s] = (float) mean;
                    if (y + cyclesPerSample >= turn)
                    {
                        // The half ends within this sample.
                        const double d = (turn - y) / cyclesPerSample;
                        const double q = ((double) reader.read(r.f0[s], r.t[s], 0x80000000u) - mean) * 0.5;
                        values[s] += (float) ((1.0 - d) * (1.0 - d) * q);
                        (s + 1 < count ? values[s + 1] : owedPastChunk) += (float) (-d * d * q);
                    }
                    ++s;
                    phase += inc;
                    continue;
                }
                // Past it: on to the first sample after the next restart.
                const uint32_t before = stepsBeforeWrap(phase, inc, (uint32_t) (count - s - 1));
                if (before >= (uint32_t) (count - s - 1))
                    break;
                s += (int) before + 1;
                phase += (before + 1) * inc;
            }
        }

    uint32_t phase = phaseRef;
    float pending = pendingRef;
    bool restarted = false;
    for (int s = 0; s < count;)
    {
        const int end = s + (int) stepsBeforeWrap(phase, inc, (uint32_t) (count - s));
        if (s < end)
        {
            values[s] += pending;
            pending = 0.0f;
            phase += (uint32_t) (end - s) * inc;
            s = end;
        }
        if (s < count)
        {
            restarted = true;
            values[s] += pending;
            pending = 0.0f;
            if (r.stepNeeded[s])
            {
                if (const double turn = lonePwm ? narrowTurn(s) : 0.0; turn > 0.0)
                {
                    // From the wave's end to the first half's mean, and when the half ends before
                    // the next sample, on from there to the second half's start.
                    const double mean = halfMean(s);
                    const float end = reader.read(r.f0[s], r.t[s], phaseFromCycles(lastPhaseBeforeWrap));
                    const double d = (4294967296.0 - (double) phase) / (double) inc;
                    const double q = (mean - (double) end) * 0.5;
                    double now = (1.0 - d) * (1.0 - d) * q;
                    double next = -d * d * q;
                    const double halfEnd = d + turn / cyclesPerSample;
                    if (halfEnd < 1.0)
                    {
                        const double q2 = ((double) reader.read(r.f0[s], r.t[s], 0x80000000u) - mean) * 0.5;
                        now += (1.0 - halfEnd) * (1.0 - halfEnd) * q2;
                        next -= halfEnd * halfEnd * q2;
                    }
                    values[s] += (float) now;
                    pending = (float) next;
                }
                else
                    values[s] += readTableWithStep(reader, r.f0[s], r.t[s], phase, inc, chain(s), pending);
            }
            phase += inc;
            ++s;
        }
    }
    pending += owedPastChunk;
    addScaled(acc, values, gain, count);
    // BEND and SYNC turn their only corner at the restart: a chunk without one has none to smooth.
    constexpr int lone = W2 == warp::off ? W1 : W2;
    constexpr bool cornersAtRestartOnly = lone == warp::bend || lone == warp::sync;
    if (restarted || !cornersAtRestartOnly)
    {
        if constexpr (W2 == warp::off && warp::shapesPhase(W1))
            smoothCorners<W1>(reader, r, r.amount[0], count, phaseRef, inc, gain, pending, acc);
        else if constexpr (W1 == warp::off && warp::shapesPhase(W2))
            smoothCorners<W2>(reader, r, r.amount[1], count, phaseRef, inc, gain, pending, acc);
    }
    pendingRef = pending;
    phaseRef = phase;
}

/** The warped copies over the chunk: the warped phases and their reads for all copies at once,
    then each copy's restarts and corners, copy by copy. */
template <int W1, int W2>
void renderWarped(const CopyReads& reads, const MipTable& table, const Ramps& r, int count, int copies,
                  uint32_t* phases, const uint32_t* incs, const float* gains, float* pending, const int32_t* sides,
                  const MipTable::Level* const* mips, float (&acc)[3][maxChunk]) noexcept
{
    uint32_t warped[maxUnison][maxChunk];
    float values[maxUnison][maxChunk];
    warpPhases<W1, W2>(r, count, copies, phases, incs, &warped[0][0]);
    TableReader readers[maxUnison];
    for (int c = 0; c < copies; ++c)
        readers[c] = TableReader(*mips[c], table.frames);
    TableReader::Frames frames[maxUnison];
    const ScaledAdd addScaled = scaledAdd(dsp::activeSimdPath());
    eachFrameRun(r, r.steady ? 1 : count,
                 [&](int from, int to)
                 {
                     for (int c = 0; c < copies; ++c)
                         frames[c] = readers[c].frames(r.f0[from]);
                     if (r.steady)
                         reads.readAt(frames, copies, nullptr, r.t[0], &warped[0][0], maxChunk, count, &values[0][0]);
                     else
                         reads.readAt(frames, copies, r.t + from, 0.0f, &warped[0][from], maxChunk, to - from,
                                      &values[0][from]);
                 });
    for (int c = 0; c < copies; ++c)
        finishWarpedCopy<W1, W2>(readers[c], *mips[c], table.frames, r, count, phases[c], incs[c], gains[c], pending[c],
                                 values[c], acc[sides[c] < 0 ? 2 : sides[c]], addScaled);
}

using CopiesRenderer = void (*)(const CopyReads&, const MipTable&, const Ramps&, int, int, uint32_t*, const uint32_t*,
                                const float*, float*, const int32_t*, const MipTable::Level* const*,
                                float (&)[3][maxChunk]);

template <int W1, int... W2s> constexpr std::array<CopiesRenderer, 5> rowOf(std::integer_sequence<int, W2s...>)
{
    return {(W1 == warp::off && W2s == warp::off) ? &renderPlain : &renderWarped<W1, W2s>...};
}

template <int... W1s> constexpr std::array<std::array<CopiesRenderer, 5>, 5> tableOf(std::integer_sequence<int, W1s...>)
{
    return {rowOf<W1s>(std::make_integer_sequence<int, 5>{})...};
}

// Indexed by the two warp types with FM and RM folded to OFF.
constexpr auto copiesRenderers = tableOf(std::make_integer_sequence<int, 5>{});

inline int blockWarp(int type) noexcept
{
    return warp::shapesPhase(type) ? type : warp::off;
}

bool isActive(const OscillatorContext& context, const OscParams& o, int i, int mask) noexcept
{
    const MipTable* table = context.tables[i];
    return o.on && (mask & (1 << i)) != 0 && table != nullptr && !table->levels.empty();
}

bool shapingActive(const OscParams& o, const OscillatorState& s, int k) noexcept
{
    return warp::shapesPhase(o.warpType[k]) && s.curWarpAmount[k] > 0.0f;
}

/** Where one oscillator's output goes: its pair of side buses (either may be null) and, when
    placement is not null, its pair of placed buses. */
struct OscillatorTarget
{
    float* left = nullptr;
    float* right = nullptr;
    const OscillatorPlacement* placement = nullptr;
    float* placedLeft = nullptr;
    float* placedRight = nullptr;

    /** One copy's levelled sample on its side (0 A, 1 B, -1 both) at sample n. */
    void add(int n, int side, float leveled) const noexcept
    {
        if (left != nullptr)
        {
            switch (side)
            {
            case 0:
                left[n] += leveled;
                break;
            case 1:
                right[n] += leveled;
                break;
            default:
                left[n] += 0.5f * leveled;
                right[n] += 0.5f * leveled;
                break;
            }
        }
        if (placement != nullptr)
        {
            const OscillatorPlacement& p = *placement;
            placedLeft[n] += leveled * (side == 0 ? p.leftA : side == 1 ? p.leftB : p.leftBoth);
            placedRight[n] += leveled * (side == 0 ? p.rightA : side == 1 ? p.rightB : p.rightBoth);
        }
    }
};

/** The weight of the new unison at each sample of a crossfade from the copies it replaced. */
inline float unisonFadeWeight(const OscillatorState& s, int n) noexcept
{
    return std::min(1.0f, (float) (s.fadeLength - s.fadeRemaining + n + 1) / (float) s.fadeLength);
}

/** Whether every ramp's step leaves its value as it is (to the bit), so that each holds it for the
    whole chunk: the values are then taken once rather than stepped sample by sample. */
bool rampsHold(const OscillatorState& s) noexcept
{
    auto holds = [](float value, float next) { return std::memcmp(&value, &next, sizeof value) == 0; };
    return holds(s.curPos, s.curPos + s.posStep) && holds(s.curLevel, s.curLevel + s.levelStep) &&
           holds(s.curWarpAmount[0], std::max(0.0f, s.curWarpAmount[0] + s.warpAmountStep[0])) &&
           holds(s.curWarpAmount[1], std::max(0.0f, s.curWarpAmount[1] + s.warpAmountStep[1]));
}

/** Oscillator-major render of one oscillator over the chunk. */
void renderBlock(const CopyReads& reads, const MipTable& table, OscillatorState& s, const OscParams& o,
                 const OscillatorTarget& out, int count)
{
    bool shaped = false;
    for (int k = 0; k < 2; ++k)
        shaped = shaped || (o.warpType[k] != warp::off && (s.curWarpAmount[k] > 0.0f || s.warpAmountStep[k] > 0.0f));

    Ramps r;
    r.steady = s.posStep == 0.0f;
    // The plain path reads only the levels, and with a still position its first frame pair.
    const bool plainSteady = !shaped && r.steady;
    if (rampsHold(s))
    {
        const int taken = plainSteady ? 1 : count;
        framePosition(table.frames, s.curPos, r.f0[0], r.t[0]);
        std::fill_n(r.f0, taken, r.f0[0]);
        std::fill_n(r.t, taken, r.t[0]);
        std::fill_n(r.amount[0], taken, s.curWarpAmount[0]);
        std::fill_n(r.amount[1], taken, s.curWarpAmount[1]);
        std::fill_n(r.stepNeeded, taken, shapingActive(o, s, 0) || shapingActive(o, s, 1));
        std::fill_n(r.level, count, s.curLevel);
    }
    else
        for (int n = 0; n < count; ++n)
        {
            if (!plainSteady || n == 0)
            {
                framePosition(table.frames, s.curPos, r.f0[n], r.t[n]);
                r.amount[0][n] = s.curWarpAmount[0];
                r.amount[1][n] = s.curWarpAmount[1];
                r.stepNeeded[n] = shapingActive(o, s, 0) || shapingActive(o, s, 1);
            }
            r.level[n] = s.curLevel;
            s.curPos += s.posStep;
            s.curLevel += s.levelStep;
            for (int k = 0; k < 2; ++k)
                s.curWarpAmount[k] = std::max(0.0f, s.curWarpAmount[k] + s.warpAmountStep[k]);
        }

    const CopiesRenderer render =
        shaped ? copiesRenderers[(size_t) blockWarp(o.warpType[0])][(size_t) blockWarp(o.warpType[1])] : &renderPlain;

    // Per side: left, right, both.
    auto renderCopies = [&](float(&acc)[3][maxChunk], int copies, uint32_t* phases, const uint32_t* incs,
                            const float* gains, float* pending, const int32_t* sides,
                            const MipTable::Level* const* mips)
    {
        for (auto& side : acc)
            std::fill_n(side, count, 0.0f);
        render(reads, table, r, count, copies, phases, incs, gains, pending, sides, mips, acc);
    };
    float acc[3][maxChunk];
    renderCopies(acc, s.unisonCount, s.unisonPhase, s.unisonInc, s.unisonGain, s.pendingStep, s.unisonSide,
                 s.unisonMip);

    if (s.fadeRemaining > 0)
    {
        // The copies of the unison before the change, fading out under the new ones.
        float old[3][maxChunk];
        renderCopies(old, s.fadeCount, s.fadePhase, s.fadeInc, s.fadeGain, s.fadePending, s.fadeSide, s.fadeMip);
        for (int n = 0; n < count; ++n)
        {
            const float w = unisonFadeWeight(s, n);
            for (int k = 0; k < 3; ++k)
                acc[k][n] = acc[k][n] * w + old[k][n] * (1.0f - w);
        }
        s.fadeRemaining = std::max(0, s.fadeRemaining - count);
    }

    if (out.left != nullptr)
        for (int n = 0; n < count; ++n)
        {
            const float both = 0.5f * acc[2][n];
            out.left[n] += (acc[0][n] + both) * r.level[n];
            out.right[n] += (acc[1][n] + both) * r.level[n];
        }
    if (out.placement != nullptr)
    {
        const OscillatorPlacement& p = *out.placement;
        for (int n = 0; n < count; ++n)
        {
            out.placedLeft[n] += (acc[0][n] * p.leftA + acc[1][n] * p.leftB + acc[2][n] * p.leftBoth) * r.level[n];
            out.placedRight[n] += (acc[0][n] * p.rightA + acc[1][n] * p.rightB + acc[2][n] * p.rightBoth) * r.level[n];
        }
    }
    s.lastOut = acc[0][count - 1] + acc[1][count - 1] + acc[2][count - 1];
}

/** One copy's sample on the cross-modulation path: its warped read plus what the last sample
    owes, the step correction where it restarts its cycle; the phase advances. */
template <typename Chain>
inline float crossCopyValue(const TableReader& reader, int f0, float t, uint32_t& phase, uint32_t inc, Chain chain,
                            float& pending, bool stepNeeded) noexcept
{
    float value = reader.read(f0, t, phaseFromCycles(chain(cyclesFromPhase(phase)))) + pending;
    pending = 0.0f;
    if (stepNeeded && wrapsThisSample(phase, inc))
        value += readTableWithStep(reader, f0, t, phase, inc, chain, pending);
    phase += inc;
    return value;
}

/** What the cross path keeps of one oscillator over a call: its sources, the readers of its copies
    (and of those fading out) and their frames at the last frame pair read. */
struct CrossOscillator
{
    int source[2] = {};
    int framesAt = -1;
    bool readersBuilt = false; // the copies' readers, built where a sample first needs them
    TableReader readers[maxUnison];
    TableReader fadeReaders[maxUnison];
    CrossLanes fadeLanes;

    /** The readers of the state's copies in table, built at the first call. */
    const TableReader* copyReaders(const OscillatorState& s, const MipTable& table) noexcept
    {
        if (!readersBuilt)
            for (int c = 0; c < s.unisonCount; ++c)
                readers[c] = TableReader(*s.unisonMip[c], table.frames);
        readersBuilt = true;
        return readers;
    }
};

/** What FM and RM read from oscillator i: its latest output, bounded; an oscillator switched off
    (or without a table) is silent rather than frozen on the sample it stopped at. */
inline float crossSourceOf(const Voice& voice, const bool* sounding, int i) noexcept
{
    return sounding[i] ? juce::jlimit(-crossSourceLimit, crossSourceLimit, voice.osc[i].lastOut) : 0.0f;
}

/** Whether the lanes the state keeps are those of its copies at frame pair f0 of table. */
bool crossLanesHold(const OscillatorState& s, const MipTable& table, int f0) noexcept
{
    if (s.crossLanesFrame != f0 || s.crossLanesSerial != table.serial || s.crossLanes.copies != s.unisonCount)
        return false;
    for (int c = 0; c < s.unisonCount; ++c)
        if (s.crossLanesMip[c] != s.unisonMip[c])
            return false;
    return true;
}

/** The sums of one group of copies added to the sides: a single copy sits on both sides, more
    alternate A (even copies) and B (odd ones). */
inline void addToSides(int copies, const float* sums, float& sideA, float& sideB, float& both) noexcept
{
    if (copies == 1)
        both += sums[0];
    else
    {
        sideA += sums[0];
        sideB += sums[1];
    }
}

/** One sample of an oscillator's sides, levelled, added to its buses. */
inline void addSidesToBuses(const OscillatorTarget& target, int n, float sideA, float sideB, float both,
                            float level) noexcept
{
    if (target.left != nullptr)
    {
        const float half = 0.5f * both;
        target.left[n] += (sideA + half) * level;
        target.right[n] += (sideB + half) * level;
    }
    if (target.placement != nullptr)
    {
        const OscillatorPlacement& p = *target.placement;
        target.placedLeft[n] += (sideA * p.leftA + sideB * p.leftB + both * p.leftBoth) * level;
        target.placedRight[n] += (sideA * p.rightA + sideB * p.rightB + both * p.rightBoth) * level;
    }
}

/** One sample of an oscillator's two sums closing the cross path's sample: to its sides and buses,
    and kept as its latest output for the oscillators that read it. */
inline void finishCrossSample(OscillatorState& s, const OscillatorTarget& target, int n, int copies, const float* sums,
                              float level) noexcept
{
    float sideA = 0.0f, sideB = 0.0f, both = 0.0f;
    addToSides(copies, sums, sideA, sideB, both);
    addSidesToBuses(target, n, sideA, sideB, both, level);
    s.lastOut = sums[0] + sums[1];
}

/** What the warps of one oscillator's sample do to all its copies alike: the FM and SYNC steps of
    the phase in the order of the warps (with their kinds, 1 SYNC, 2 FM), the RM factor of the
    output, the sources read. shared is false where a shaping warp moves each copy on its own. */
struct CrossSteps
{
    float source[2] = {};
    float ring = 1.0f;
    PhaseStep steps[2];
    int kinds[2] = {};
    int stepCount = 0;
    bool stepNeeded = false; // a warp makes the wave jump at the cycle restart
    bool shared = true;
};

template <typename Source>
inline CrossSteps crossSteps(const OscParams& o, const float* amounts, const int* sources, Source crossSource) noexcept
{
    CrossSteps cs;
    for (int k = 0; k < 2; ++k)
    {
        const float a = amounts[k];
        if (!(a > 0.0f))
            continue;
        switch (o.warpType[k])
        {
        case warp::fm:
            cs.source[k] = crossSource(sources[k]);
            cs.kinds[cs.stepCount] = 2;
            cs.steps[cs.stepCount++] = {false, 2.0 * a * cs.source[k]};
            break;
        case warp::rm:
            cs.source[k] = crossSource(sources[k]);
            cs.ring *= ringFactor(a, cs.source[k]);
            break;
        case warp::sync:
            cs.kinds[cs.stepCount] = 1;
            cs.steps[cs.stepCount++] = {true, 1.0 + 7.0 * (double) a};
            cs.stepNeeded = true;
            break;
        case warp::off:
            break;
        default:
            cs.shared = false;
            cs.stepNeeded = cs.stepNeeded || warp::shapesPhase(o.warpType[k]);
            break;
        }
    }
    return cs;
}

/** Brings the lanes of the oscillator's copies (and of those fading out) to frame pair f0. */
void holdCrossLanes(CrossOscillator& x, OscillatorState& s, const MipTable& table, int f0, int fadeCopies) noexcept
{
    TableReader::Frames frames[maxUnison] = {}; // only those below the copy count are read
    if (!crossLanesHold(s, table, f0))
    {
        const TableReader* readers = x.copyReaders(s, table);
        for (int c = 0; c < s.unisonCount; ++c)
            frames[c] = readers[c].frames(f0);
        s.crossLanes.set(frames, s.unisonCount);
        s.crossLanesFrame = f0;
        s.crossLanesSerial = table.serial;
        std::copy_n(s.unisonMip, s.unisonCount, s.crossLanesMip);
    }
    for (int c = 0; c < fadeCopies; ++c)
        frames[c] = x.fadeReaders[c].frames(f0);
    if (fadeCopies > 0)
        x.fadeLanes.set(frames, fadeCopies);
    x.framesAt = f0;
}

/** One oscillator's ramps at each sample of a chunk of the cross path: the values the per-sample
    path reads at that sample, and where the ramps end. */
struct CrossRamps
{
    int f0[maxChunk];
    float t[maxChunk];
    float level[maxChunk];
    float amount[2][maxChunk];
    float endPos, endLevel, endAmount[2];
    bool held = false; // every sample holds the first one's values

    /** How many of count samples hold values that may differ: the first alone where held. */
    int distinct(int count) const noexcept { return held ? std::min(count, 1) : count; }
};

void stepCrossRamps(const OscillatorState& s, int frames, int count, CrossRamps& r) noexcept
{
    float pos = s.curPos, level = s.curLevel, amount[2] = {s.curWarpAmount[0], s.curWarpAmount[1]};
    if (rampsHold(s))
    {
        // Every step leaves its value as it is: the same values at every sample.
        framePosition(frames, pos, r.f0[0], r.t[0]);
        std::fill_n(r.f0 + 1, count - 1, r.f0[0]);
        std::fill_n(r.t + 1, count - 1, r.t[0]);
        std::fill_n(r.level, count, level);
        std::fill_n(r.amount[0], count, amount[0]);
        std::fill_n(r.amount[1], count, amount[1]);
        r.held = true;
        r.endPos = pos;
        r.endLevel = level;
        r.endAmount[0] = amount[0];
        r.endAmount[1] = amount[1];
        return;
    }
    r.held = false;
    for (int n = 0; n < count; ++n)
    {
        framePosition(frames, pos, r.f0[n], r.t[n]);
        r.level[n] = level;
        r.amount[0][n] = amount[0];
        r.amount[1][n] = amount[1];
        pos += s.posStep;
        level += s.levelStep;
        for (int k = 0; k < 2; ++k)
            amount[k] = std::max(0.0f, amount[k] + s.warpAmountStep[k]);
    }
    r.endPos = pos;
    r.endLevel = level;
    r.endAmount[0] = amount[0];
    r.endAmount[1] = amount[1];
}

/** Amounts this far below the lanes' bound keep every step of the kernels inside it (an FM source
    is at most crossSourceLimit). */
constexpr float crossKernelAmountLimit = 1.0e6f;

/** Whether every sample of the ramps has only warps whose steps the kernels take (FM, SYNC, RM and
    OFF), with amounts the kernels hold. */
bool crossRampsFitKernels(const OscParams& o, const CrossRamps& r, int count) noexcept
{
    for (int k = 0; k < 2; ++k)
    {
        const int type = o.warpType[k];
        const bool taken = type == warp::fm || type == warp::sync || type == warp::rm || type == warp::off;
        for (int n = 0; n < r.distinct(count); ++n)
        {
            const float a = r.amount[k][n];
            if (a > 0.0f && !(taken && a < crossKernelAmountLimit))
                return false;
        }
    }
    return true;
}

/** Whether the oscillator reads no other one over the chunk: each warp OFF or at amount 0 at every
    sample. Nothing then moves its copies but their own steps, so its samples can be taken before
    the others' (as the lanes would take them one by one). */
bool readsNothing(const OscParams& o, const CrossRamps& r, int count) noexcept
{
    for (int k = 0; k < 2; ++k)
        if (o.warpType[k] != warp::off)
            for (int n = 0; n < r.distinct(count); ++n)
                if (r.amount[k][n] > 0.0f)
                    return false;
    return true;
}

// Kept out of the per-sample loop's function: inlined, it slows the loop of oscillators that
// read each other.
#if defined(_MSC_VER) && !defined(__clang__)
#define VF_CROSS_NOINLINE __declspec(noinline)
#else
#define VF_CROSS_NOINLINE __attribute__((noinline))
#endif

/** The sums of each sample of the chunk of an oscillator that reads nothing, taken ahead: the
    copies' reads over each frame pair's run, plus what each copy owes (added at every sample, 0
    after the first, as the lanes add it), then per sample the copies' outputs in sumCross's tree,
    the same operations in the same order. The copies' phases advance over the chunk. */
VF_CROSS_NOINLINE void takeCrossAhead(CrossOscillator& x, OscillatorState& s, const MipTable& table,
                                      const CrossRamps& r, int count, const CopyReads& reads, float* __restrict sums0,
                                      float* __restrict sums1) noexcept
{
    constexpr int lanes = CrossLanes::lanes;
    const int copies = s.unisonCount;
    uint32_t phases[maxUnison][maxChunk];
    float values[lanes][maxChunk];
    for (int c = 0; c < copies; ++c)
    {
        uint32_t phase = s.unisonPhase[c];
        const uint32_t inc = s.unisonInc[c];
        for (int n = 0; n < count; ++n, phase += inc)
            phases[c][n] = phase;
        s.unisonPhase[c] = phase;
    }
    const TableReader* readers = x.copyReaders(s, table);
    for (int n0 = 0, n1 = 0; n0 < count; n0 = n1)
    {
        while (n1 < count && r.f0[n1] == r.f0[n0])
            ++n1;
        TableReader::Frames frames[maxUnison];
        for (int c = 0; c < copies; ++c)
            frames[c] = readers[c].frames(r.f0[n0]);
        // A run that sits on the frame (t = 0 throughout) reads it alone.
        const bool onFrame = std::all_of(r.t + n0, r.t + n1, [](float t) { return t == 0.0f; });
        reads.readAt(frames, copies, onFrame ? nullptr : r.t + n0, 0.0f, &phases[0][0] + n0, maxChunk, n1 - n0,
                     &values[0][0] + n0);
    }
    // Copies past the count add 0 (a zero read times a zero gain).
    float gains[lanes];
    for (int c = 0; c < lanes; ++c)
    {
        gains[c] = c < copies ? s.unisonGain[c] : 0.0f;
        if (c >= copies)
            std::fill_n(values[c], count, 0.0f);
    }
    for (int c = 0; c < copies; ++c)
    {
        values[c][0] = values[c][0] + s.pendingStep[c];
        s.pendingStep[c] = 0.0f;
        for (int n = 1; n < count; ++n)
            values[c][n] = values[c][n] + 0.0f; // the cleared owing, added as the lanes add it
    }
    // No RM and no unison fade: the lanes' scale and weight are 1, products that leave the bits.
    for (int n = 0; n < count; ++n)
    {
        float xs[lanes];
        for (int c = 0; c < lanes; ++c)
            xs[c] = values[c][n] * gains[c];
        float b[4];
        for (int k = 0; k < 4; ++k)
            b[k] = (xs[k] + xs[k + 8]) + (xs[k + 4] + xs[k + 12]);
        sums0[n] = b[0] + b[2];
        sums1[n] = b[1] + b[3];
    }
}

using AheadSums = float[numOsc][2][maxChunk];

/** The samples of renderCrossKernels, the oscillators marked ahead (only WithAhead) taking their
    sums from aheadSums. */
template <bool WithAhead>
void crossKernelSamples(const OscillatorContext& context, Voice& voice, const EngineParams& own, const bool* active,
                        const bool* sounding, const OscillatorTarget* targets, CrossOscillator* oscs,
                        const CrossRamps* ramps, int count, const CopyReads& reads, const bool* ahead,
                        const AheadSums& aheadSums)
{
    auto crossSource = [&](int i) noexcept { return crossSourceOf(voice, sounding, i); };
    CrossKernel kernel[numOsc] = {};
    int kernelKinds[numOsc] = {-1, -1, -1};
    float values[maxUnison] = {};

    for (int n = 0; n < count; ++n)
        for (int i = 0; i < numOsc; ++i)
        {
            if (!active[i])
                continue;
            OscillatorState& s = voice.osc[i];
            const OscParams& o = own.osc[i];
            CrossOscillator& x = oscs[i];
            const CrossRamps& r = ramps[i];
            if (WithAhead && ahead[i])
            {
                const float sums[2] = {aheadSums[i][0][n], aheadSums[i][1][n]};
                finishCrossSample(s, targets[i], n, s.unisonCount, sums, r.level[n]);
                continue;
            }
            const MipTable& table = *context.tables[i];
            const int f0 = r.f0[n];
            const float t = r.t[n];
            if (x.framesAt != f0)
            {
                holdCrossLanes(x, s, table, f0, 0);
                kernelKinds[i] = -1;
            }

            const float amounts[2] = {r.amount[0][n], r.amount[1][n]};
            const CrossSteps cs = crossSteps(o, amounts, x.source, crossSource);
            const float* source = cs.source;
            const float ring = cs.ring;
            const PhaseStep* steps = cs.steps;
            const int stepCount = cs.stepCount;
            const int* kinds = cs.kinds;
            // A source beyond the lanes' reach (not a number) takes the general step.
            const bool fit = stepsFitLanes(steps, stepCount);
            // A position on a frame (t = 0) reads that frame alone.
            const bool onFrame = t == 0.0f;
            const int kindKey = (kinds[0] * 3 + kinds[1]) * 2 + (onFrame ? 1 : 0);
            if (kindKey != kernelKinds[i])
            {
                kernel[i] = reads.crossKernel(kinds[0], kinds[1], s.crossLanes.oneLevel, onFrame);
                kernelKinds[i] = kindKey;
            }

            const int copies = s.unisonCount;
            const CrossCopies cc{&s.crossLanes, s.unisonPhase, s.unisonInc, s.pendingStep, s.unisonGain};
            float sums[2];
            uint32_t restarted =
                fit ? kernel[i](cc, t, stepCount > 0 ? steps[0].value : 0.0, stepCount > 1 ? steps[1].value : 0.0,
                                ring, 1.0f, values, sums)
                    : reads.crossSample(cc, t, steps, stepCount, true, ring, 1.0f, values, sums);
            if (restarted != 0)
            {
                if (cs.stepNeeded)
                {
                    const TableReader* readers = x.copyReaders(s, table);
                    const auto chain = [&](double y) noexcept { return applyWarps(o.warpType, amounts, source, y); };
                    for (int c = 0; restarted != 0; ++c, restarted >>= 1)
                        if ((restarted & 1u) != 0)
                            values[c] += readTableWithStep(readers[c], f0, t, s.unisonPhase[c] - s.unisonInc[c],
                                                           s.unisonInc[c], chain, s.pendingStep[c]);
                }
                reads.sumCross(values, s.unisonGain, ring, 1.0f, copies, sums);
            }
            finishCrossSample(s, targets[i], n, copies, sums, r.level[n]);
        }
}

/** The per-sample path where every active oscillator's warps are FM, SYNC, RM or OFF and no unison
    fades: the ramps taken for the whole chunk first, each oscillator's sample one call of the
    kernel of its step kinds (chosen again only where the kinds or the lanes change). Same values,
    in the same order, as the general loop. */
void renderCrossKernels(const OscillatorContext& context, Voice& voice, const EngineParams& own, const bool* active,
                        const bool* sounding, const OscillatorTarget* targets, CrossOscillator* oscs,
                        const CrossRamps* ramps, int count, const CopyReads& reads)
{
    // The oscillators that read no other one, their sums taken ahead for the whole chunk.
    bool ahead[numOsc] = {};
    bool anyAhead = false;
    AheadSums aheadSums;
    for (int i = 0; i < numOsc; ++i)
        if (active[i] && readsNothing(own.osc[i], ramps[i], count))
        {
            ahead[i] = anyAhead = true;
            takeCrossAhead(oscs[i], voice.osc[i], *context.tables[i], ramps[i], count, reads, aheadSums[i][0],
                           aheadSums[i][1]);
        }
    if (anyAhead)
        crossKernelSamples<true>(context, voice, own, active, sounding, targets, oscs, ramps, count, reads, ahead,
                                 aheadSums);
    else
        crossKernelSamples<false>(context, voice, own, active, sounding, targets, oscs, ramps, count, reads, ahead,
                                  aheadSums);
}

/** Sample-major render of all active oscillators, so that FM and RM read each other's newest
    output: a later oscillator's previous sample, an earlier one's current sample. Each oscillator's
    copies run as lanes through one sample at a time; their outputs are summed in a fixed tree
    (the same on every SIMD path), the sides' sums going to the buses once per sample. */
void renderCross(const OscillatorContext& context, Voice& voice, const EngineParams& own, const bool* active,
                 const OscillatorTarget* targets, int count)
{
    const CopyReads& reads = copyReads(dsp::activeSimdPath());
    bool sounding[numOsc];
    for (int i = 0; i < numOsc; ++i)
        sounding[i] = isActive(context, own.osc[i], i, ~0);
    auto crossSource = [&](int i) noexcept { return crossSourceOf(voice, sounding, i); };

    CrossOscillator oscs[numOsc];
    for (int i = 0; i < numOsc; ++i)
        if (active[i])
        {
            const OscillatorState& s = voice.osc[i];
            CrossOscillator& x = oscs[i];
            for (int k = 0; k < 2; ++k)
                x.source[k] = juce::jlimit(0, numOsc - 1, own.osc[i].warpSource[k]);
            if (s.fadeRemaining > 0)
                for (int c = 0; c < s.fadeCount; ++c)
                    x.fadeReaders[c] = TableReader(*s.fadeMip[c], context.tables[i]->frames);
        }
    // Without a fading unison or a shaping warp, the kernels of the step kinds take every sample.
    {
        CrossRamps ramps[numOsc];
        bool kernels = true;
        for (int i = 0; i < numOsc && kernels; ++i)
            if (active[i])
            {
                const OscillatorState& s = voice.osc[i];
                stepCrossRamps(s, context.tables[i]->frames, count, ramps[i]);
                kernels = s.fadeRemaining == 0 && crossRampsFitKernels(own.osc[i], ramps[i], count);
            }
        if (kernels)
        {
            renderCrossKernels(context, voice, own, active, sounding, targets, oscs, ramps, count, reads);
            for (int i = 0; i < numOsc; ++i)
                if (active[i])
                {
                    OscillatorState& s = voice.osc[i];
                    s.curPos = ramps[i].endPos;
                    s.curLevel = ramps[i].endLevel;
                    s.curWarpAmount[0] = ramps[i].endAmount[0];
                    s.curWarpAmount[1] = ramps[i].endAmount[1];
                }
            return;
        }
    }

    // Lanes past the copy count are read by the sums (and ignored): finite from the start.
    float values[maxUnison] = {};
    float fadeValues[maxUnison] = {};

    for (int n = 0; n < count; ++n)
        for (int i = 0; i < numOsc; ++i)
        {
            if (!active[i])
                continue;
            OscillatorState& s = voice.osc[i];
            const OscParams& o = own.osc[i];
            CrossOscillator& x = oscs[i];
            int f0;
            float t;
            framePosition(context.tables[i]->frames, s.curPos, f0, t);

            // Where the warps are FM, SYNC or RM (which only scales the output), all copies of the
            // sample read as lanes: each phase through the same steps, in the order of the warps.
            const CrossSteps cs = crossSteps(o, s.curWarpAmount, x.source, crossSource);
            const float* source = cs.source;
            const float ring = cs.ring;
            const PhaseStep* steps = cs.steps;
            const int stepCount = cs.stepCount;
            const bool shared = cs.shared;
            const bool stepNeeded = cs.stepNeeded;
            const auto chain = [&](double y) noexcept { return applyWarps(o.warpType, s.curWarpAmount, source, y); };

            const bool fading = s.fadeRemaining > 0;
            const int copies = s.unisonCount;
            const int fadeCopies = fading ? s.fadeCount : 0;
            // Each copy's value: its read plus what it owes (and the step correction where it
            // restarts its cycle); then the copies' outputs summed by side, weighted by the crossfade.
            const MipTable& table = *context.tables[i];
            auto copyReaders = [&]() -> const TableReader* { return x.copyReaders(s, table); };
            auto fadeReaders = [&]() -> const TableReader* { return x.fadeReaders; };
            auto takeValues = [&](float* v, auto&& readersOf, const CrossLanes& lanes, int number, uint32_t* phases,
                                  const uint32_t* incs, float* pending, const float* gains, float weight, float* sums)
            {
                const TableReader* copyReaders = nullptr;
                if (shared)
                {
                    uint32_t restarted = reads.crossSample({&lanes, phases, incs, pending, gains}, t, steps, stepCount,
                                                           stepNeeded, ring, weight, v, sums);
                    if (restarted == 0)
                        return;
                    copyReaders = readersOf();
                    for (int c = 0; restarted != 0; ++c, restarted >>= 1)
                        if ((restarted & 1u) != 0)
                            v[c] += readTableWithStep(copyReaders[c], f0, t, phases[c] - incs[c], incs[c], chain,
                                                      pending[c]);
                }
                else
                {
                    copyReaders = readersOf();
                    for (int c = 0; c < number; ++c)
                        v[c] = crossCopyValue(copyReaders[c], f0, t, phases[c], incs[c], chain, pending[c],
                                              stepNeeded);
                }
                reads.sumCross(v, gains, ring, weight, number, sums);
            };
            if (shared && x.framesAt != f0)
                holdCrossLanes(x, s, table, f0, fadeCopies);

            // The outputs of the copies, then those of the unison fading out under them.
            const float w = fading ? unisonFadeWeight(s, 0) : 1.0f;
            float sums[2];
            takeValues(values, copyReaders, s.crossLanes, copies, s.unisonPhase, s.unisonInc, s.pendingStep,
                       s.unisonGain, w, sums);
            float sideA = 0.0f, sideB = 0.0f, both = 0.0f;
            addToSides(copies, sums, sideA, sideB, both);
            float sum = sums[0] + sums[1];
            if (fading)
            {
                float fadeSums[2];
                takeValues(fadeValues, fadeReaders, x.fadeLanes, fadeCopies, s.fadePhase, s.fadeInc, s.fadePending,
                           s.fadeGain, 1.0f - w, fadeSums);
                addToSides(fadeCopies, fadeSums, sideA, sideB, both);
                sum += fadeSums[0] + fadeSums[1];
                --s.fadeRemaining;
            }

            // The sides to the buses, once per sample.
            addSidesToBuses(targets[i], n, sideA, sideB, both, s.curLevel);
            s.lastOut = sum;
            s.curPos += s.posStep;
            s.curLevel += s.levelStep;
            for (int k = 0; k < 2; ++k)
                s.curWarpAmount[k] = std::max(0.0f, s.curWarpAmount[k] + s.warpAmountStep[k]);
        }
}
} // namespace

OscillatorPlacement placeOscillator(float pan, float spread) noexcept
{
    const double quarterPi = juce::MathConstants<double>::pi / 4.0;
    const double sideA = ((double) juce::jlimit(-1.0f, 1.0f, -spread) + 1.0) * quarterPi;
    const double sideB = ((double) juce::jlimit(-1.0f, 1.0f, spread) + 1.0) * quarterPi;
    const double p = (double) juce::jlimit(-1.0f, 1.0f, pan);
    const double place = (1.0 + p) * quarterPi;
    // The sides part around the place, narrowing toward a hard pan where there is no room.
    const double room = 1.0 - std::abs(p);
    const double a = place + (sideA - quarterPi) * room;
    const double b = place + (sideB - quarterPi) * room;
    // A single copy (half on each side) has the loudness the side pan gives it in the middle.
    const double both = (std::cos(sideA) + std::cos(sideB)) / std::sqrt(2.0);

    OscillatorPlacement out;
    out.leftA = (float) std::cos(a);
    out.rightA = (float) std::sin(a);
    out.leftB = (float) std::cos(b);
    out.rightB = (float) std::sin(b);
    out.leftBoth = (float) (both * std::cos(place));
    out.rightBoth = (float) (both * std::sin(place));
    return out;
}

void renderOscillators(const OscillatorContext& context, Voice& voice, const EngineParams& own, float* const* left,
                       float* const* right, int count, double rate, bool blockStart, int mask) noexcept
{
    renderOscillators(context, voice, own, left, right, nullptr, count, rate, blockStart, mask);
}

void renderOscillators(const OscillatorContext& context, Voice& voice, const EngineParams& own, float* const* left,
                       float* const* right, const PlacedOutput* placed, int count, double rate, bool blockStart,
                       int mask) noexcept
{
    if (count <= 0)
        return;
    count = std::min(count, maxChunk);
    const int factor = std::max(1, (int) std::lround(rate / context.sampleRate));
    const float rampSteps = (float) (SynthEngine::controlBlock * factor);

    bool active[numOsc] = {};
    bool cross = false;
    for (int i = 0; i < numOsc; ++i)
    {
        const OscParams& o = own.osc[i];
        active[i] = isActive(context, o, i, mask);
        if (active[i])
            for (int k = 0; k < 2; ++k)
                cross = cross || ((o.warpType[k] == warp::fm || o.warpType[k] == warp::rm) &&
                                  std::max(o.warpAmount[k], voice.osc[i].curWarpAmount[k]) > 0.0f);
    }
    for (int i = 0; i < numOsc; ++i)
    {
        if (!active[i])
            continue;
        const OscParams& o = own.osc[i];
        OscillatorState& s = voice.osc[i];
        if (blockStart)
        {
            s.posStep = (o.pos - s.curPos) / rampSteps;
            s.levelStep = (o.level - s.curLevel) / rampSteps;
            for (int k = 0; k < 2; ++k)
                s.warpAmountStep[k] = (o.warpAmount[k] - s.curWarpAmount[k]) / rampSteps;
            s.curDetune = o.detune;
        }

        // Warps that run through the wave faster than the note need a level with fewer harmonics,
        // but for a lone PWM's copies that pass its first half within a few samples (held then).
        double bandwidth = 1.0;
        double holdAbove = 0.0;
        for (int k = 0; k < 2; ++k)
        {
            const double a = std::max(o.warpAmount[k], s.curWarpAmount[k]);
            if (a > 0.0)
                bandwidth *= warpSpeedFactor(o.warpType[k], a);
            if (o.warpType[k] == warp::pwm && a > 0.0 && !cross && !warp::shapesPhase(o.warpType[1 - k]))
                holdAbove = pwmTurn(a) / pwmHoldSamples;
        }
        updateUnison(s, o, *context.tables[i], voice.note, rate, bandwidth, holdAbove);
    }

    OscillatorTarget targets[numOsc];
    for (int i = 0; i < numOsc; ++i)
    {
        if (left != nullptr)
        {
            targets[i].left = left[i];
            targets[i].right = right[i];
        }
        if (placed != nullptr)
        {
            targets[i].placement = &placed->placement[i];
            targets[i].placedLeft = placed->left[i];
            targets[i].placedRight = placed->right[i];
        }
    }

    if (cross)
        renderCross(context, voice, own, active, targets, count);
    else
    {
        const CopyReads& reads = copyReads(dsp::activeSimdPath());
        for (int i = 0; i < numOsc; ++i)
            if (active[i])
                renderBlock(reads, *context.tables[i], voice.osc[i], own.osc[i], targets[i], count);
    }

    // At the end of a control block the ramps land exactly, so rounding never accumulates.
    if ((count / factor + context.controlPos) % SynthEngine::controlBlock == 0)
        for (int i = 0; i < numOsc; ++i)
            if (active[i])
            {
                OscillatorState& s = voice.osc[i];
                s.curPos = own.osc[i].pos;
                s.curLevel = own.osc[i].level;
                for (int k = 0; k < 2; ++k)
                    s.curWarpAmount[k] = std::max(0.0f, own.osc[i].warpAmount[k]);
            }
}

void SynthEngine::renderOscillators(Voice& voice, const EngineParams& own, float* const* left, float* const* right,
                                    int count, double rate, bool blockStart, int mask) noexcept
{
    const OscillatorContext context{mipTables, sampleRate, controlPos};
    vf::synth::renderOscillators(context, voice, own, left, right, count, rate, blockStart, mask);
}
} // namespace vf::synth
