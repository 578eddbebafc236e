#include "dsp/SimdPath.h"
#include "support/SimdPaths.h"
#include "synth/Oscillator.h"
#include "synth/OscillatorRead.h"
#include "synth/OscillatorReadLanes.h"
#include "synth/OscillatorWarpLanes.h"
#include "synth/Warp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// The oscillator's SIMD paths (eight lanes on AVX2, four on SSE2) against its scalar path: the
// same samples, bit for bit, from the table reads alone up to whole renders with every warp.

namespace
{
using namespace vf::synth;
using vf::dsp::SimdPath;

using vf::test::sameBits;
using PathGuard = vf::test::SimdPathGuard;
const auto pathsHere = vf::test::simdPathsHere;

/** A table of frames x size samples (each frame with its guard sample), values with full
    mantissas so that any change of operation order shows. */
MipTable::Level noisyLevel(int frames, int size)
{
    MipTable::Level level;
    level.size = size;
    uint32_t x = 0x2545F491u;
    for (int f = 0; f < frames; ++f)
    {
        for (int j = 0; j < size; ++j)
        {
            x = x * 1664525u + 1013904223u;
            level.samples.push_back((float) std::sin(6.283185307179586 * j / size) + (float) (x >> 8) * 1.0e-7f);
        }
        level.samples.push_back(level.samples[level.samples.size() - (size_t) size]);
    }
    return level;
}

TEST(OscillatorLanes, TableReadsOfEveryPathMatchTheScalarReads)
{
    const MipTable::Level level = noisyLevel(3, 256);
    const TableReader reader(level, 3);
    const uint32_t starts[] = {0u, 0xFFFFFFF0u, 0x7FFFFFFFu, 123456789u};
    const uint32_t incs[] = {0u, 977u, 0x01000000u, 0x9E3779B9u}; // still, slow, fast, wrapping each sample
    const int counts[] = {1, 3, 4, 7, 8, 9, 31, 32, 37, 128};
    std::vector<float> t(128), gains{0.0f, 0.3f, 1.0f};
    for (size_t s = 0; s < t.size(); ++s)
        t[s] = (float) s / 127.0f; // 0 and 1 included

    for (uint32_t start : starts)
        for (uint32_t inc : incs)
            for (int count : counts)
                for (int frame : {0, 1})
                {
                    const TableReader::Frames fr = reader.frames(frame);
                    // Two copies' phases, one run after the other.
                    std::vector<uint32_t> phases((size_t) (2 * count));
                    for (int s = 0; s < 2 * count; ++s)
                        phases[(size_t) s] = start + (uint32_t) s * inc * 3u + (uint32_t) (s * s);
                    const TableReader::Frames both[2] = {fr, reader.frames(1 - frame)};
                    const CopyReads& scalar = copyReads(SimdPath::scalar);
                    for (SimdPath path : pathsHere())
                    {
                        SCOPED_TRACE(std::string(vf::dsp::simdPathName(path)) + " start " + std::to_string(start) +
                                     " inc " + std::to_string(inc) + " count " + std::to_string(count));
                        const CopyReads& reads = copyReads(path);
                        const float gain = gains[(size_t) (count % 3)];
                        auto run = [&](const CopyReads& r, int kind)
                        {
                            std::vector<float> acc((size_t) count, 0.25f);
                            if (kind >= 3)
                            {
                                acc.resize((size_t) (2 * count));
                                // A held morph, one per sample, and none (the first frame alone).
                                r.readAt(both, 2, kind == 4 ? t.data() : nullptr, kind == 5 ? 0.0f : 0.625f,
                                         phases.data(), count, count, acc.data());
                                return acc;
                            }
                            // Two copies into one sum, each owing its first sample something, the
                            // second on the other frame pair: the order of the additions shows.
                            uint32_t ph[2] = {start, start ^ 0x5A5A5A5Au};
                            float owed[2] = {0.125f, -0.0625f};
                            const CopyRun runs[2] = {
                                {fr, &ph[0], inc, gain, &owed[0], acc.data()},
                                {reader.frames(1 - frame), &ph[1], inc * 3u + 1u, 0.7f, &owed[1], acc.data()}};
                            const float* tt = kind == 2 ? t.data() : nullptr;
                            r.addCopies(runs, 2, tt, kind == 0 ? 0.0f : 0.375f, count);
                            for (uint32_t p : ph)
                            {
                                float bits;
                                std::memcpy(&bits, &p, sizeof bits);
                                acc.push_back(bits);
                            }
                            acc.insert(acc.end(), owed, owed + 2);
                            return acc;
                        };
                        for (int kind = 0; kind < 6; ++kind)
                            EXPECT_TRUE(sameBits(run(reads, kind), run(scalar, kind))) << "kind " << kind;
                    }
                }
}

TEST(OscillatorLanes, TheScalarReadsAreTheOneSampleReads)
{
    // The scalar path is the reference the others are held to: it must be the plain read.
    const MipTable::Level level = noisyLevel(2, 512);
    const TableReader reader(level, 2);
    const TableReader::Frames fr = reader.frames(0);
    const CopyReads& scalar = copyReads(SimdPath::scalar);
    float acc[5] = {};
    float values[5];
    const uint32_t phases[5] = {0u, 1u << 23, 0x80000001u, 0xFFFFFFFFu, 0x12345678u};
    uint32_t phase = 0x12345678u;
    const CopyRun run{fr, &phase, 0x01020304u, 0.5f, nullptr, acc};
    scalar.addCopies(&run, 1, nullptr, 0.25f, 5);
    EXPECT_EQ(phase, 0x12345678u + 5u * 0x01020304u);
    scalar.readAt(&fr, 1, nullptr, 0.75f, phases, 5, 5, values);
    float firstFrame[5];
    scalar.readAt(&fr, 1, nullptr, 0.0f, phases, 5, 5, firstFrame);
    for (int s = 0; s < 5; ++s)
    {
        EXPECT_EQ(acc[s], fr.read(0.25f, 0x12345678u + (uint32_t) s * 0x01020304u) * 0.5f);
        EXPECT_EQ(values[s], fr.read(0.75f, phases[s]));
        const float morphedByZero = fr.read(0.0f, phases[s]);
        EXPECT_EQ(0, std::memcmp(&firstFrame[s], &morphedByZero, sizeof(float)));
    }
}

TEST(OscillatorLanes, SharedStepReadsOfEveryPathAreTheWarpsReads)
{
    // All copies of one sample at phases moved by FM and SYNC: every path must give the read at the
    // phase the warps give one copy, whatever the steps (none, one, two, a little below 0, too large
    // for the lanes) and for any number of copies. A step that is not a number has no reference: the
    // sources are bounded numbers, and the scalar phase conversion is undefined for it.
    const MipTable::Level small = noisyLevel(3, 256);
    const MipTable::Level large = noisyLevel(3, 2048);
    const TableReader readers[2] = {TableReader(small, 3), TableReader(large, 3)};
    TableReader::Frames frames[16];
    uint32_t phases[16];
    for (int c = 0; c < 16; ++c)
    {
        frames[c] = readers[c % 3 == 0 ? 1 : 0].frames(c % 2);
        phases[c] = (uint32_t) c * 0x9E3779B9u + (c == 5 ? 0xFFFFFFFFu : 0u);
    }
    phases[0] = 0;
    phases[1] = 0x80000000u;
    // Up to two warps (FM or SYNC), each a type, an amount and (FM) its source's output.
    struct Warp
    {
        int type;
        float amount, source;
    };
    const int fm = warp::fm, sync = warp::sync;
    const std::vector<std::vector<Warp>> warpSets = {{},
                                                     {{fm, 0.5f, 0.25f}},
                                                     {{fm, 0.3f, -0.5f}, {fm, 1.0f, 0.85f}},
                                                     {{fm, 0.5f, -1.0e-17f}}, // wraps to exactly 1.0, the phase 2^32
                                                     {{fm, 1.0f, -8.0f}},
                                                     {{fm, 0.5f, 0.5f}, {fm, 0.5f, -1.0e-17f}},
                                                     {{sync, 0.5f, 0.0f}},
                                                     {{sync, 1.0f, 0.0f}, {fm, 0.5f, -0.7f}},
                                                     {{sync, 0.37f, 0.0f}, {fm, 0.5f, 0.43f}},
                                                     {{fm, 0.5f, -1.0e-17f}, {sync, 0.37f, 0.0f}},
                                                     {{fm, 1.0f, 2.0e9f}}}; // too far for the lanes
    for (const auto& warps : warpSets)
        for (int copies : {1, 3, 4, 5, 8, 13, 16})
            for (float t : {0.0f, 0.375f})
            {
                int types[2] = {warp::off, warp::off};
                float amounts[2] = {0.0f, 0.0f};
                float sources[2] = {0.0f, 0.0f};
                PhaseStep steps[2];
                for (size_t k = 0; k < warps.size(); ++k)
                {
                    types[k] = warps[k].type;
                    amounts[k] = warps[k].amount;
                    sources[k] = warps[k].source;
                    steps[k] = types[k] == sync ? PhaseStep{true, 1.0 + 7.0 * (double) amounts[k]}
                                                : PhaseStep{false, 2.0 * amounts[k] * sources[k]};
                }
                // SYNC then an FM shift of whole steps take the phase in integers (SyncShift).
                SyncShift ss;
                const bool bySync = syncShiftWhole(steps, (int) warps.size(), ss);
                float expected[16];
                for (int c = 0; c < copies; ++c)
                    expected[c] = frames[c].read(
                        t, bySync ? ss.moved(phases[c])
                                  : phaseFromCycles(applyWarps(types, amounts, sources, cyclesFromPhase(phases[c]))));
                for (SimdPath path : pathsHere())
                {
                    SCOPED_TRACE(std::string(vf::dsp::simdPathName(path)) + " copies " + std::to_string(copies) +
                                 " warps " + std::to_string(warps.size()));
                    float values[16];
                    copyReads(path).readShifted(frames, copies, t, phases, steps, (int) warps.size(), values);
                    EXPECT_EQ(0, std::memcmp(values, expected, sizeof(float) * (size_t) copies));
                }
            }
}

/** The cross path's sum of copy outputs, in its fixed tree: pairs eight apart, then four apart,
    then the even and the odd copies. */
void treeSums(const float* values, const float* gains, float scale, float weight, int copies, float* sums)
{
    float x[16] = {};
    for (int c = 0; c < copies; ++c)
        x[c] = values[c] * scale * gains[c] * weight;
    float a[8], b[4];
    for (int k = 0; k < 8; ++k)
        a[k] = x[k] + x[k + 8];
    for (int k = 0; k < 4; ++k)
        b[k] = a[k] + a[k + 4];
    sums[0] = b[0] + b[2];
    sums[1] = b[1] + b[3];
}

TEST(OscillatorLanes, CrossSamplesOfEveryPathAreTheOneCopyReadsAndOneSumTree)
{
    // One sample of the cross path with the copies as lanes: each value is the read at the moved
    // phase plus what the copy owed, the phases step, the copies that restart are marked (in any
    // lane), lanes past the copy count keep their state, and the outputs sum in one tree. Copies on
    // one level (the lanes share a reader) and on several; a morph between frames and none (t = 0,
    // where the lanes read the first frame alone).
    const MipTable::Level small = noisyLevel(3, 256);
    const MipTable::Level large = noisyLevel(3, 2048);
    const TableReader readers[2] = {TableReader(small, 3), TableReader(large, 3)};
    const PhaseStep stepSets[][2] = {
        {{false, 0.0}, {false, 0.0}},      {{false, 0.37}, {false, 0.0}},
        {{true, 4.5}, {false, -0.61}},     {{true, 1.0 + 7.0 * (double) 0.37f}, {false, 0.2137}},
        {{true, 8.0}, {false, -0.61}},                                      // SYNC's speed at its top: in double
        {{false, -1.0e-17}, {true, 3.59}}, {{false, 2.0e9}, {false, 0.0}}}; // too far for the lanes
    const int stepCounts[] = {0, 1, 2, 2, 2, 2, 1};
    uint32_t incs[16], startPhases[16];
    float gains[16], startPending[16];
    for (int c = 0; c < 16; ++c)
    {
        incs[c] = 0x01000000u + (uint32_t) c * 0x00531234u;
        // Copies 2, 7, 8 and 15 restart during the sample.
        startPhases[c] =
            (c == 2 || c == 7 || c == 8 || c == 15) ? 0xFFFFFFFFu - (uint32_t) c : (uint32_t) c * 0x9E3779B9u;
        gains[c] = 0.9f - 0.05f * (float) c;
        startPending[c] = c % 3 == 0 ? 0.0f : 0.01f * (float) c - 0.07f;
    }
    for (bool oneLevel : {true, false})
        for (const float t : {0.375f, 0.0f})
        {
            TableReader::Frames frames[16];
            for (int c = 0; c < 16; ++c)
                frames[c] = oneLevel ? readers[1].frames(1) : readers[c % 3 == 0 ? 1 : 0].frames(c % 2);
            for (size_t set = 0; set < std::size(stepCounts); ++set)
                for (int copies = 1; copies <= 16; ++copies)
                    for (bool restarts : {true, false})
                        // Scaled outputs, and outputs as they are (where full groups of lanes mask nothing).
                        for (const auto& [scale, weight] : {std::pair{0.8f, 0.75f}, std::pair{1.0f, 1.0f}})
                        {
                            CrossLanes lanes;
                            lanes.set(frames, copies);
                            EXPECT_EQ(lanes.oneLevel, oneLevel || copies == 1);
                            const PhaseStep* steps = stepSets[set];
                            const int stepCount = stepCounts[set];
                            float expected[16] = {};
                            uint32_t expectedRestarts = 0;
                            SyncShift ss;
                            const bool bySync = syncShiftWhole(steps, stepCount, ss);
                            for (int c = 0; c < copies; ++c)
                            {
                                double y = cyclesFromPhase(startPhases[c]);
                                for (int k = 0; k < stepCount; ++k)
                                {
                                    y = steps[k].sync ? steps[k].value * y : y + steps[k].value;
                                    y -= steps[k].sync ? std::trunc(y) : std::floor(y);
                                }
                                const uint32_t moved = bySync ? ss.moved(startPhases[c]) : phaseFromCycles(y);
                                expected[c] = frames[c].read(t, moved) + startPending[c];
                                if (restarts && startPhases[c] + incs[c] < startPhases[c])
                                    expectedRestarts |= 1u << c;
                            }
                            float expectedSums[2];
                            treeSums(expected, gains, scale, weight, copies, expectedSums);
                            for (SimdPath path : pathsHere())
                            {
                                SCOPED_TRACE(std::string(vf::dsp::simdPathName(path)) + " copies " +
                                             std::to_string(copies) + " steps " + std::to_string(set) + " scale " +
                                             std::to_string(scale) + (oneLevel ? " one level" : " mixed") + " t " +
                                             std::to_string(t));
                                uint32_t phases[16];
                                float pending[16], values[16] = {}, sums[2] = {-1.0f, -1.0f};
                                auto check = [&](uint32_t restarted)
                                {
                                    EXPECT_EQ(restarted, expectedRestarts);
                                    EXPECT_EQ(0, std::memcmp(values, expected, sizeof(float) * (size_t) copies));
                                    for (int c = 0; c < 16; ++c)
                                    {
                                        EXPECT_EQ(phases[c], c < copies ? startPhases[c] + incs[c] : startPhases[c])
                                            << c;
                                        EXPECT_EQ(pending[c], c < copies ? 0.0f : startPending[c]) << c;
                                    }
                                    if (restarted == 0)
                                    {
                                        EXPECT_EQ(0, std::memcmp(sums, expectedSums, sizeof sums));
                                    }
                                };
                                std::copy_n(startPhases, 16, phases);
                                std::copy_n(startPending, 16, pending);
                                check(copyReads(path).crossSample({&lanes, phases, incs, pending, gains}, t, steps,
                                                                  stepCount, restarts, scale, weight, values, sums));
                                // The kernel of the steps' kinds, taken once for many samples: the same sample.
                                if (restarts && set + 1 < std::size(stepCounts))
                                {
                                    auto kind = [&](int k) { return k < stepCount ? (steps[k].sync ? 1 : 2) : 0; };
                                    std::copy_n(startPhases, 16, phases);
                                    std::copy_n(startPending, 16, pending);
                                    std::fill_n(values, 16, 0.0f);
                                    sums[0] = sums[1] = -1.0f;
                                    const CrossKernel kernel =
                                        copyReads(path).crossKernel(kind(0), kind(1), lanes.oneLevel, t == 0.0f);
                                    check(kernel({&lanes, phases, incs, pending, gains}, t,
                                                 stepCount > 0 ? steps[0].value : 0.0,
                                                 stepCount > 1 ? steps[1].value : 0.0, scale, weight, values, sums));
                                }
                                copyReads(path).sumCross(expected, gains, scale, weight, copies, sums);
                                EXPECT_EQ(0, std::memcmp(sums, expectedSums, sizeof sums));
                            }
                    }
    }
}

TEST(OscillatorLanes, SyncThenAWholeShiftLandsWithinAFewPhaseStepsOfTheWarpsInDouble)
{
    // SYNC then an FM shift of whole steps move the 32-bit phase itself: the phase times the speed
    // in 3.29 fixed point, plus the shift's steps. Against the warps' steps through double cycles
    // that is at most a few phase steps (the speed rounded to 2^-29 moves a phase of up to 2^32 by
    // up to 4 steps, and each floor by one), over phases across the cycle and at its ends, speeds
    // of every SYNC amount and shifts either way. The speed of 8 (SYNC at 100 %), a shift within
    // 2^-12 of a whole step, one too large, and a chain in another order keep the steps in double.
    const double speeds[] = {1.0, 1.0 + 7.0 * (double) 0.01f, 1.0 + 7.0 * (double) 0.37f, 4.5,
                             1.0 + 7.0 * (double) 0.999f};
    const double shifts[] = {0.0, 0.2137, -0.61, 1.75, -3.3, 255.5, 1.0e-12};
    uint32_t x = 0x2545F491u;
    for (const double p : speeds)
        for (const double v : shifts)
        {
            const PhaseStep steps[2] = {{true, p}, {false, v}};
            SyncShift ss;
            ASSERT_TRUE(syncShiftWhole(steps, 2, ss)) << p << " " << v;
            for (int i = 0; i < 2000; ++i)
            {
                x = x * 1664525u + 1013904223u;
                const uint32_t phase = i == 0 ? 0u : i == 1 ? 0xFFFFFFFFu : i == 2 ? 0x80000000u : x;
                double y = p * cyclesFromPhase(phase);
                y -= std::trunc(y);
                y += v;
                y -= std::floor(y);
                const uint32_t apart = ss.moved(phase) - phaseFromCycles(y);
                EXPECT_LE(std::min(apart, 0u - apart), 6u) << p << " " << v << " " << phase;
            }
        }
    const double step = 1.0 / 4294967296.0;
    const PhaseStep inDouble[][2] = {{{true, 8.0}, {false, 0.25}},
                                     {{true, 4.5}, {false, 0.25 + step * (1.0 - 1.0 / 8192.0)}},
                                     {{true, 4.5}, {false, 300.0}},
                                     {{false, 0.25}, {true, 4.5}},
                                     {{true, 4.5}, {true, 2.0}}};
    for (const auto& steps : inDouble)
    {
        SyncShift ss;
        EXPECT_FALSE(syncShiftWhole(steps, 2, ss)) << steps[0].value << " " << steps[1].value;
    }
}

TEST(OscillatorLanes, FmShiftsNearAWholePhaseStepReadWhereTheWarpPutsThePhase)
{
    // The lanes move every copy by one whole number of phase steps where the FM shift allows it,
    // and take the warp's double steps where the sum could round to the next step: shifts whose
    // part below one step (2^-32 cycle) lies just under a whole step, at the size limit, tiny or
    // not quite 0, on phases that put the sum just below 0, on 0 and just below one cycle. The
    // table jumps between neighbouring samples, so a phase one step off reads another value.
    MipTable::Level jumpy;
    jumpy.size = 2048;
    uint32_t x = 0x9E3779B9u;
    for (int i = 0; i < 2 * 2049; ++i)
    {
        x = x * 1664525u + 1013904223u;
        jumpy.samples.push_back((float) (x >> 8) * (2.0f / 16777216.0f) - 1.0f);
    }
    const TableReader reader(jumpy, 2);
    const double step = 1.0 / 4294967296.0;
    const double shifts[] = {0.37,
                             -0.61,
                             (12345.0 + 1.0 - 1.0 / 4096.0) * step, // at the bound: the double steps
                             (12345.0 + 1.0 - 1.0 / 8192.0) * step,
                             (12345.0 + 1.0 - 1.0 / 2048.0) * step,
                             (-777.0 + 1.0 - 0x1p-30) * step,
                             (-777.0 + 1.0 - 0x1p-11) * step,
                             12.0 * step,
                             -3.0 * step,
                             -0.5 * step,
                             -1.0e-17,
                             1.0e-300,
                             -1.0e-300,
                             255.99999999,
                             -255.99999999,
                             256.0,
                             std::nextafter(256.0, 0.0) - 0.5 * step,
                             -16.0 + 0x1p-44};
    uint32_t incs[16];
    float gains[16];
    for (int c = 0; c < 16; ++c)
    {
        incs[c] = 0x00F00000u + (uint32_t) c * 0x00012345u;
        gains[c] = 1.0f - 0.03f * (float) c;
    }
    for (const double v : shifts)
    {
        // The phases around the one the shift takes to 0, and the ends of the cycle.
        const uint32_t toZero = (uint32_t) (int64_t) -std::floor(v * 4294967296.0);
        uint32_t startPhases[16] = {toZero, toZero - 1u, toZero + 1u, toZero - 2u, 0u, 1u, 0xFFFFFFFFu, 0x80000000u};
        for (int c = 8; c < 16; ++c)
            startPhases[c] = (uint32_t) c * 0x9E3779B9u;
        for (bool oneLevel : {true, false})
            for (const float t : {0.25f, 0.0f})
            {
                TableReader::Frames frames[16];
                for (int c = 0; c < 16; ++c)
                    frames[c] = reader.frames(0);
                if (!oneLevel)
                    frames[3].a = frames[3].b; // another frame: the lanes read each their own
                CrossLanes lanes;
                lanes.set(frames, 16);
                float expected[16];
                for (int c = 0; c < 16; ++c)
                {
                    double y = cyclesFromPhase(startPhases[c]) + v;
                    y -= std::floor(y);
                    expected[c] = frames[c].read(t, phaseFromCycles(y));
                }
                const PhaseStep steps[1] = {{false, v}};
                for (SimdPath path : pathsHere())
                {
                    SCOPED_TRACE(std::string(vf::dsp::simdPathName(path)) + " shift " +
                                 std::to_string(v * 4294967296.0));
                    for (bool kernel : {false, true})
                    {
                        uint32_t phases[16];
                        std::copy_n(startPhases, 16, phases);
                        float pending[16] = {}, values[16] = {}, sums[2];
                        const CrossCopies cc{&lanes, phases, incs, pending, gains};
                        if (kernel)
                            copyReads(path).crossKernel(2, 0, lanes.oneLevel, t == 0.0f)(cc, t, v, 0.0, 1.0f, 1.0f,
                                                                                         values, sums);
                        else
                            copyReads(path).crossSample(cc, t, steps, 1, true, 1.0f, 1.0f, values, sums);
                        for (int c = 0; c < 16; ++c)
                            EXPECT_EQ(0, std::memcmp(&values[c], &expected[c], sizeof(float)))
                                << "copy " << c << (kernel ? " kernel" : " sample");
                    }
                }
        }
    }
}

TEST(OscillatorLanes, WarpLanesOfEveryPathGiveTheBitsOfTheWarpOnOnePhase)
{
    // The copy loops warp several samples at once; every lane must match the warp on one phase.
    using namespace warp;
    std::vector<float> a1(37), a2(37);
    for (size_t s = 0; s < a1.size(); ++s)
    {
        a1[s] = (float) s / 36.0f; // ramps through the whole range, 0 and 1 included
        a2[s] = 1.0f - 0.7f * a1[s];
    }
    const uint32_t starts[] = {0u, 0xFFFFFF00u, 0x7FFFFFFFu, 123456789u};
    const uint32_t incs[] = {0x01000000u, 0x2F3A5C11u, 977u};
    uint32_t warped[37];
    PathGuard guard;
    for (SimdPath path : pathsHere())
        for (uint32_t start : starts)
            for (uint32_t inc : incs)
            {
                ASSERT_EQ(vf::dsp::forceSimdPath(path), path);
                SCOPED_TRACE(vf::dsp::simdPathName(path));
                bendPhases(start, inc, a1.data(), 37, warped);
                for (int s = 0; s < 37; ++s)
                    ASSERT_EQ(warped[s], bendPhase(start + (uint32_t) s * inc, a1[(size_t) s])) << s;
                for (int t1 : {off, warp::sync, pwm, mirror})
                    for (int t2 : {off, warp::sync, pwm, mirror})
                    {
                        shapePhases(t1, t2, start, inc, a1.data(), a2.data(), 37, warped);
                        for (int s = 0; s < 37; ++s)
                        {
                            const uint32_t p = start + (uint32_t) s * inc;
                            const uint32_t expected =
                                t1 == warp::sync && t2 == off
                                    ? (uint32_t) (uint64_t) ((1.0 + 7.0 * a1[(size_t) s]) * (double) p)
                                    : phaseFromCycles(warpShape(t2, warpShape(t1, cyclesFromPhase(p), a1[(size_t) s]),
                                                                a2[(size_t) s]));
                            ASSERT_EQ(warped[s], expected) << t1 << "/" << t2 << " sample " << s;
                        }
                    }
            }
}

/** A voice whose oscillator A plays from a small three-frame table, rendered in control blocks. */
struct LaneRig
{
    LaneRig()
    {
        MipTable& t = table;
        t.frames = 3;
        t.sampleRate = 48000.0;
        t.maxFreq = 0.49 * 48000.0;
        t.baseFreq = t.maxFreq / 127.0;
        t.serial = 0x5EEDu;
        for (int l = 0; l < 4; ++l)
            t.levels.push_back(noisyLevel(3, 256 << (l % 2)));
        for (auto& o : params.osc)
            o.on = false;
        voice.note = 62;
    }

    std::vector<float> render(int blocks, int factor, const std::function<void(int)>& perBlock)
    {
        const MipTable* tables[3] = {&table, &table, &table};
        const int n = 32 * factor;
        std::vector<float> out((size_t) (2 * n * blocks), 0.0f);
        for (int b = 0; b < blocks; ++b)
        {
            perBlock(b);
            float* left[3];
            float* right[3];
            for (int i = 0; i < 3; ++i)
            {
                left[i] = out.data() + 2 * n * b;
                right[i] = left[i] + n;
            }
            // Two chunks per block, the first shorter than a lane step's multiple.
            const int first = 13 * factor;
            const OscillatorContext context{tables, 48000.0, 0};
            renderOscillators(context, voice, params, left, right, first, 48000.0 * factor, true, 7);
            float* left2[3];
            float* right2[3];
            for (int i = 0; i < 3; ++i)
            {
                left2[i] = left[i] + first;
                right2[i] = right[i] + first;
            }
            const OscillatorContext later{tables, 48000.0, 13};
            renderOscillators(later, voice, params, left2, right2, n - first, 48000.0 * factor, false, 7);
        }
        return out;
    }

    MipTable table;
    EngineParams params;
    Voice voice;
};

using namespace warp;

struct LaneCase
{
    const char* name;
    int unison;
    int w1, w2;
    float a1, a2;
    float pos; // position at the start; it glides up every block
    bool glide;
    int factor;
    int sourceUnison = 0; // oscillator B, the FM and RM source, on with this many copies
    int sourceWarp = off; // B's first warp, reading A at B's amount 0.35
};

const LaneCase laneCases[] = {
    {"one copy on one frame", 1, off, off, 0.0f, 0.0f, 0.0f, false, 1},
    {"16 copies on one frame", 16, off, off, 0.0f, 0.0f, 0.0f, false, 1},
    {"16 copies between frames", 16, off, off, 0.0f, 0.0f, 0.3f, false, 2},
    {"7 copies, position gliding across frames", 7, off, off, 0.0f, 0.0f, 0.2f, true, 1},
    {"BEND", 5, bend, off, 0.4f, 0.0f, 0.6f, false, 2},
    {"SYNC, position gliding", 16, warp::sync, off, 0.5f, 0.0f, 0.1f, true, 4},
    {"PWM", 3, pwm, off, 0.7f, 0.0f, 0.5f, false, 1},
    {"MIRROR", 9, mirror, off, 0.5f, 0.0f, 0.5f, false, 2},
    {"SYNC then MIRROR", 16, warp::sync, mirror, 0.5f, 0.3f, 0.4f, true, 1},
    {"PWM then SYNC", 4, pwm, warp::sync, 0.8f, 0.2f, 0.0f, false, 1},
    {"MIRROR then BEND", 6, mirror, bend, 0.3f, 0.6f, 0.7f, true, 2},
    {"amount gliding up from 0", 8, off, warp::sync, 0.0f, 0.0f, 0.5f, false, 1},
    {"unison change crossfading", 5, off, off, 0.0f, 0.0f, 0.5f, false, 1},
    {"FM from B", 16, fm, off, 0.5f, 0.0f, 0.3f, false, 2, 3},
    {"RM from B, position gliding", 7, rm, off, 0.6f, 0.0f, 0.2f, true, 1, 16},
    {"FM then RM, B reading A by FM", 5, fm, rm, 0.3f, 0.4f, 0.5f, false, 1, 16, fm},
    {"FM at full amount, B reading A by RM", 13, off, fm, 0.0f, 1.0f, 0.0f, true, 2, 2, rm},
    {"FM then SYNC (each copy warped on its own)", 6, fm, warp::sync, 0.4f, 0.3f, 0.6f, false, 1, 4},
    {"BEND then FM, position gliding", 9, bend, fm, 0.3f, 0.5f, 0.1f, true, 2, 1, fm},
    {"FM amount gliding up from 0", 11, off, fm, 0.0f, 0.0f, 0.5f, false, 1, 8},
    {"FM, unison change crossfading", 5, fm, off, 0.7f, 0.0f, 0.5f, false, 1, 16},
};

/** Switches p on with these copies, spread, level and pitch. */
void play(OscParams& p, int unison, float detune, float blend, float level, float pitch)
{
    p.on = true;
    p.unison = unison;
    p.detune = detune;
    p.blend = blend;
    p.level = level;
    p.pitch = pitch;
}

/** The left and right outputs of a case's oscillators over 12 control blocks. */
std::vector<float> renderLaneCase(const LaneCase& c)
{
    LaneRig rig;
    OscParams& o = rig.params.osc[0];
    play(o, c.unison, 0.7f, 0.4f, 0.8f, 24.37f); // fast copies: several cycle restarts per chunk
    o.warpType[0] = c.w1;
    o.warpType[1] = c.w2;
    OscillatorState& s = rig.voice.osc[0];
    s.curPos = o.pos = c.pos;
    s.curLevel = 0.8f;
    s.curWarpAmount[0] = o.warpAmount[0] = c.a1;
    s.curWarpAmount[1] = o.warpAmount[1] = c.a2;
    for (int i = 0; i < OscillatorState::maxUnison; ++i)
        s.unisonPhase[i] = (uint32_t) i * 0x9E3779B9u;
    o.warpSource[0] = o.warpSource[1] = 1;
    if (c.sourceUnison > 0)
    {
        OscParams& b = rig.params.osc[1];
        play(b, c.sourceUnison, 0.4f, 0.8f, 0.6f, 7.02f);
        b.pos = 0.7f;
        b.warpType[0] = c.sourceWarp;
        b.warpAmount[0] = c.sourceWarp != off ? 0.35f : 0.0f;
        b.warpSource[0] = 0;
        OscillatorState& bs = rig.voice.osc[1];
        bs.curPos = b.pos;
        bs.curLevel = b.level;
        bs.curWarpAmount[0] = b.warpAmount[0];
        for (int i = 0; i < OscillatorState::maxUnison; ++i)
            bs.unisonPhase[i] = 0x12345678u + (uint32_t) i * 0x7F4A7C15u;
    }
    const bool amountGlide = std::string(c.name).find("amount") != std::string::npos;
    const bool unisonChange = std::string(c.name).find("unison change") != std::string::npos;
    return rig.render(12, c.factor,
                      [&](int block)
                      {
                          if (c.glide)
                              o.pos = std::min(1.0f, c.pos + 0.09f * (float) (block + 1));
                          if (amountGlide)
                              o.warpAmount[1] = 0.05f * (float) block;
                          if (unisonChange && block == 4)
                              o.unison = 11;
                      });
}

TEST(OscillatorLanes, EveryPathRendersTheScalarPathsOscillators)
{
    PathGuard guard;
    for (const LaneCase& c : laneCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> reference;
        for (SimdPath path : pathsHere())
        {
            ASSERT_EQ(vf::dsp::forceSimdPath(path), path);
            const auto out = renderLaneCase(c);
            if (path == SimdPath::scalar)
            {
                reference = out;
                float peak = 0.0f;
                for (float x : out)
                    peak = std::max(peak, std::abs(x));
                EXPECT_GT(peak, 0.05f) << "the case sounds";
            }
            else
                EXPECT_TRUE(sameBits(out, reference)) << vf::dsp::simdPathName(path);
        }
    }
}

TEST(OscillatorLanes, CrossPathReadsANewTableUnderASoundingNote)
{
    // The cross path keeps its copies' lanes from call to call: a table swapped in under the note
    // (other levels, other sizes) must be read as a voice that never saw the old one reads it.
    LaneRig rig;
    MipTable other = rig.table;
    other.serial = 0x5EEEu;
    other.levels.clear();
    for (int l = 0; l < 4; ++l)
        other.levels.push_back(noisyLevel(3, 512 >> (l % 2)));
    for (int i = 0; i < 2; ++i)
    {
        OscParams& o = rig.params.osc[i];
        o.on = true;
        o.unison = i == 0 ? 16 : 5;
        o.detune = 0.3f;
        o.blend = 0.6f;
        o.level = 0.7f;
        o.pos = rig.voice.osc[i].curPos = 0.4f;
        rig.voice.osc[i].curLevel = 0.7f;
        o.warpType[0] = warp::fm;
        o.warpAmount[0] = rig.voice.osc[i].curWarpAmount[0] = 0.4f;
        o.warpSource[0] = 1 - i;
    }
    rig.render(2, 2, [](int) {});
    Voice fresh = rig.voice;
    for (auto& s : fresh.osc)
        s.crossLanesFrame = -1;
    auto renderWith = [&](Voice& voice)
    {
        const MipTable* tables[3] = {&other, &other, &other};
        std::vector<float> out(128, 0.0f);
        float* left[3] = {out.data(), out.data(), out.data()};
        float* right[3] = {out.data() + 64, out.data() + 64, out.data() + 64};
        const OscillatorContext context{tables, 48000.0, 0};
        renderOscillators(context, voice, rig.params, left, right, 64, 96000.0, true, 7);
        return out;
    };
    const auto kept = renderWith(rig.voice);
    const auto rebuilt = renderWith(fresh);
    EXPECT_TRUE(sameBits(kept, rebuilt));
    EXPECT_FALSE(sameBits(kept, std::vector<float>(128, 0.0f)));
}

TEST(OscillatorLanes, CrossModulationRendersToTheBitAsBefore)
{
    // The oscillators that read each other (FM, RM) hashed against renders taken when their copies
    // were first summed in the fixed tree (pairs eight apart, four apart, then by side) rather than
    // in copy order: a changed hash means saved sounds now sound different.
    const std::pair<const char*, uint64_t> expected[] = {
        {"FM from B", 0x3e81ccc2cfe79f52ull},
        {"RM from B, position gliding", 0xbcc38a4f4767bc0eull},
        {"FM then RM, B reading A by FM", 0x79b08cb3c6bc3b47ull},
        {"FM at full amount, B reading A by RM", 0x3aa7d0a2d8c3fe09ull},
        {"FM then SYNC (each copy warped on its own)", 0x744139687a298debull},
        // BEND's power moved to shorter polynomials (within 2e-7 of the power, as before).
        {"BEND then FM, position gliding", 0x6a69b4a489979b68ull},
        {"FM amount gliding up from 0", 0xb7aa7d72370043aaull},
        {"FM, unison change crossfading", 0x38dab71aadafe098ull},
    };
    for (const auto& [name, hash] : expected)
        for (const LaneCase& c : laneCases)
            if (std::string(c.name) == name)
            {
                const auto out = renderLaneCase(c);
                uint64_t h = 1469598103934665603ull;
                const auto* bytes = reinterpret_cast<const unsigned char*>(out.data());
                for (size_t i = 0; i < out.size() * sizeof(float); ++i)
                    h = (h ^ bytes[i]) * 1099511628211ull;
                EXPECT_EQ(h, hash) << name;
            }
}

struct AheadCase
{
    const char* name;
    int readerWarp;     // A's warp reading B (FM or RM)
    int sourceUnison;   // B's copies
    float sourcePitch;  // high: B's copies restart their cycles often
    bool glide;         // B's position glides across frame pairs
    int unisonChangeTo; // B's unison changes to this at block 4 (0: never)
    bool syncFadingOut; // B's SYNC glides down to 0, leaving owed step corrections
};

/** A reading B by its warp over 12 control blocks; B reads nothing, or (silentFm) B reads the
    silent oscillator C by FM, which moves none of its phases but takes B through the per-sample
    lanes. */
std::vector<float> renderAheadCase(const AheadCase& c, bool silentFm)
{
    LaneRig rig;
    auto playAt = [&](int i, int unison, float pitch, float pos)
    {
        OscParams& p = rig.params.osc[i];
        play(p, unison, 0.6f, 0.5f, 0.7f, pitch);
        p.pos = rig.voice.osc[i].curPos = pos;
        rig.voice.osc[i].curLevel = 0.7f;
        for (int k = 0; k < OscillatorState::maxUnison; ++k)
            rig.voice.osc[i].unisonPhase[k] = 0x0F0F0F0Fu * (uint32_t) (i + 1) + (uint32_t) k * 0x9E3779B9u;
    };
    playAt(0, 16, 3.0f, 0.3f);
    OscParams& a = rig.params.osc[0];
    a.warpType[0] = c.readerWarp;
    a.warpAmount[0] = rig.voice.osc[0].curWarpAmount[0] = 0.5f;
    a.warpSource[0] = 1;
    playAt(1, c.sourceUnison, c.sourcePitch, 0.1f);
    OscParams& b = rig.params.osc[1];
    // Step corrections owed from before (as a SYNC leaves them), added to the first samples.
    for (int k = 0; k < c.sourceUnison; ++k)
        rig.voice.osc[1].pendingStep[k] = 0.013f * (float) (k + 1);
    if (c.syncFadingOut)
    {
        b.warpType[0] = warp::sync;
        b.warpAmount[0] = rig.voice.osc[1].curWarpAmount[0] = 0.6f;
    }
    if (silentFm)
    {
        b.warpType[1] = warp::fm;
        b.warpAmount[1] = rig.voice.osc[1].curWarpAmount[1] = 0.6f;
        b.warpSource[1] = 2; // C is off
    }
    return rig.render(12, 2,
                      [&](int block)
                      {
                          if (c.glide)
                              b.pos = std::min(1.0f, 0.1f + 0.11f * (float) (block + 1));
                          if (c.unisonChangeTo > 0 && block == 4)
                              b.unison = c.unisonChangeTo;
                          if (c.syncFadingOut && block >= 2)
                              b.warpAmount[0] = 0.0f;
                      });
}

TEST(OscillatorLanes, SourcesReadingNothingRenderAsThePerSampleLanes)
{
    // An oscillator that reads no other one has its samples taken ahead of the chunk: the same
    // values, sums, bus adds and outputs read by the others as the per-sample lanes give.
    const AheadCase cases[] = {
        {"FM from one copy", warp::fm, 1, 7.0f, false, 0, false},
        {"FM from 5 copies, gliding across frames", warp::fm, 5, 7.0f, true, 0, false},
        {"FM from 16 copies restarting often", warp::fm, 16, 40.0f, false, 0, false},
        {"RM from 16 copies, gliding", warp::rm, 16, 12.0f, true, 0, false},
        {"FM from a unison changing 5 to 16", warp::fm, 5, 7.0f, false, 16, false},
        {"RM from a SYNC gliding out", warp::rm, 5, 20.0f, false, 0, true},
    };
    PathGuard guard;
    for (const AheadCase& c : cases)
        for (SimdPath path : pathsHere())
        {
            SCOPED_TRACE(std::string(c.name) + " " + vf::dsp::simdPathName(path));
            ASSERT_EQ(vf::dsp::forceSimdPath(path), path);
            const auto ahead = renderAheadCase(c, false);
            EXPECT_TRUE(sameBits(ahead, renderAheadCase(c, true)));
            float peak = 0.0f;
            for (float x : ahead)
                peak = std::max(peak, std::abs(x));
            EXPECT_GT(peak, 0.05f);
        }
}
} // namespace
