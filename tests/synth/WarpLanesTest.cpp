#include "dsp/SimdPath.h"
#include "support/SimdPaths.h"
#include "synth/OscillatorRead.h"
#include "synth/OscillatorWarpLanes.h"
#include "synth/Warp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

// The shaping warps over many copies and whole chunks, every SIMD path against the warp on one
// phase, and the accuracy of the power behind BEND.
namespace
{
using namespace vf::synth;
using vf::dsp::SimdPath;

TEST(WarpLanes, EveryPathGivesTheBitsOfTheWarpOnOnePhaseOverManyCopies)
{
    // 16 copies at a stride, chunks of a control block, of four (the most a chunk holds), and
    // longer and odd ones that end in single samples; phases from 0 up (the smallest phases bend
    // to 0), near the wrap, and random; amounts gliding through 0 and 1.
    using namespace warp;
    std::mt19937 rng(7);
    constexpr int copies = 16, stride = 140;
    std::vector<uint32_t> phases(copies), incs(copies);
    std::vector<uint32_t> warped((size_t) copies * stride);
    vf::test::SimdPathGuard guard;
    for (int count : {32, 128, 131, 7})
    {
        std::vector<float> a1((size_t) count), a2((size_t) count);
        for (int s = 0; s < count; ++s)
        {
            a1[(size_t) s] = std::min(1.0f, std::max(0.0f, 1.1f * (float) s / (float) (count - 1) - 0.05f));
            a2[(size_t) s] = (float) (rng() % 1001) / 1000.0f;
        }
        for (int c = 0; c < copies; ++c)
        {
            phases[(size_t) c] = c < 4 ? (uint32_t) c : c < 6 ? 0xFFFFFFFFu - (uint32_t) c : (uint32_t) rng();
            incs[(size_t) c] = c < 4 ? 1u : (uint32_t) rng() >> (c % 9);
        }
        // Single steps across the half cycle (MIRROR's turn, PWM's at amount 0) and across PWM's
        // turn at warp 2's first amount, where the lanes' forms switch sides.
        a2[1] = a2[0];
        phases[6] = 0x80000000u;
        phases[7] = 0x7FFFFFFFu;
        phases[8] = (uint32_t) ((0.5 - 0.49 * (double) a2[0]) * 4294967296.0) - 1u;
        incs[6] = incs[7] = incs[8] = 1u;
        for (SimdPath path : vf::test::simdPathsHere())
        {
            ASSERT_EQ(vf::dsp::forceSimdPath(path), path);
            SCOPED_TRACE(std::string(vf::dsp::simdPathName(path)) + " count " + std::to_string(count));
            bendPhases(phases.data(), incs.data(), copies, a1.data(), count, warped.data(), stride);
            for (int c = 0; c < copies; ++c)
                for (int s = 0; s < count; ++s)
                    ASSERT_EQ(warped[(size_t) (c * stride + s)],
                              bendPhase(phases[(size_t) c] + (uint32_t) s * incs[(size_t) c], a1[(size_t) s]))
                        << "BEND copy " << c << " sample " << s;
            for (int t1 : {off, warp::sync, pwm, mirror})
                for (int t2 : {off, warp::sync, pwm, mirror})
                {
                    shapePhases(t1, t2, phases.data(), incs.data(), copies, a1.data(), a2.data(), count, warped.data(),
                                stride);
                    for (int c = 0; c < copies; ++c)
                        for (int s = 0; s < count; ++s)
                        {
                            const uint32_t p = phases[(size_t) c] + (uint32_t) s * incs[(size_t) c];
                            const float x1 = a1[(size_t) s], x2 = a2[(size_t) s];
                            const uint32_t expected =
                                t1 == warp::sync && t2 == off
                                    ? (uint32_t) (uint64_t) ((1.0 + 7.0 * x1) * (double) p)
                                    : phaseFromCycles(warpShape(t2, warpShape(t1, cyclesFromPhase(p), x1), x2));
                            ASSERT_EQ(warped[(size_t) (c * stride + s)], expected)
                                << t1 << "/" << t2 << " copy " << c << " sample " << s;
                        }
                }
        }
    }
}

TEST(WarpLanes, ScaledAddsOfEveryPathAreTheOneSampleAdds)
{
    // A warped copy's reads into its sum: lengths of whole vectors and with single samples after.
    std::mt19937 rng(11);
    vf::test::SimdPathGuard guard;
    for (int count : {32, 128, 13, 1})
    {
        std::vector<float> values((size_t) count), start((size_t) count);
        for (int s = 0; s < count; ++s)
        {
            values[(size_t) s] = ((float) (rng() % 2001) - 1000.0f) / 997.0f;
            start[(size_t) s] = ((float) (rng() % 2001) - 1000.0f) / 1009.0f;
        }
        const float gain = 0.3719f;
        for (SimdPath path : vf::test::simdPathsHere())
        {
            ASSERT_EQ(vf::dsp::forceSimdPath(path), path);
            std::vector<float> acc = start;
            scaledAdd(path)(acc.data(), values.data(), gain, count);
            for (int s = 0; s < count; ++s)
                ASSERT_EQ(acc[(size_t) s], start[(size_t) s] + values[(size_t) s] * gain)
                    << vf::dsp::simdPathName(path) << " sample " << s << " of " << count;
        }
    }
}

TEST(WarpLanes, BendPowerStaysWithinTwoTenMillionthsOfThePower)
{
    // Against the power in long double over y in 0..1 (every 1/20000, and random floats down to
    // 2^-30) and p = 1 + 7a over the whole amount range: the phase it gives is off by less than a
    // thousandth of a sample of the largest table level.
    double worst = 0.0, worstRelative = 0.0;
    auto check = [&](float y, float a)
    {
        const float p = 1.0f + 7.0f * a;
        const long double exact = std::pow((long double) y, (long double) p);
        const double error = std::fabs((double) ((long double) bendPower(y, p) - exact));
        worst = std::max(worst, error);
        if (exact > 1.0e-3L)
            worstRelative = std::max(worstRelative, error / (double) exact);
    };
    for (int i = 0; i <= 20000; ++i)
        for (int j = 0; j <= 50; ++j)
            check((float) i / 20000.0f, (float) j / 50.0f);
    std::mt19937 rng(3);
    for (int i = 0; i < 200000; ++i)
        check(std::ldexp((float) (rng() >> 8) * 0x1p-24f, -(int) (rng() % 30)), (float) (rng() >> 8) * 0x1p-24f);
    EXPECT_LT(worst, 2.0e-7);
    EXPECT_LT(worstRelative, 1.0e-6);

    // Exact where the answer is a power of two: the ends, and halves at whole powers.
    struct Exact
    {
        float y, p, expected;
    };
    const Exact exact[] = {{0.0f, 1.0f, 0.0f},      {0.0f, 8.0f, 0.0f},    {1.0f, 1.0f, 1.0f},
                           {1.0f, 8.0f, 1.0f},      {0.5f, 1.0f, 0.5f},    {0.5f, 2.0f, 0.25f},
                           {0.25f, 8.0f, 0x1p-16f}, {0.5f, 8.0f, 0x1p-8f}, {0x1p-20f, 3.0f, 0x1p-60f}};
    for (const Exact& e : exact)
        EXPECT_EQ(bendPower(e.y, e.p), e.expected) << e.y << "^" << e.p;
}
} // namespace
