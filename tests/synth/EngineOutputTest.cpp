#include "synth/EngineOutputStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
using vf::synth::EngineOutputStage;

// A tone at half the sample rate passes the DC blocker at 2 / (1 + 0.9995) of its level.
constexpr float nyquistGain = 2.0f / 1.9995f;

/** Runs control blocks of an alternating +-1 signal with one gain target per block and returns
    each output sample's level divided by the blocker's gain. */
std::vector<float> gainPerSample(const std::vector<std::pair<float, bool>>& targets)
{
    EngineOutputStage stage;
    stage.prepare(48000.0);
    std::vector<float> levels;
    float sign = 1.0f;
    for (const auto& [target, modulated] : targets)
    {
        float block[32];
        for (float& s : block)
            s = (sign = -sign);
        stage.setGainTarget(target, modulated);
        // Two chunks, as when a MIDI event splits the control block.
        stage.process(block, nullptr, 11);
        stage.process(block + 11, nullptr, 21);
        for (float s : block)
            levels.push_back(std::abs(s) / nyquistGain);
    }
    return levels;
}

TEST(EngineOutputTest, GainRampsOverAFewMillisecondsOrAcrossTheBlockWhenModulated)
{
    // Settle the blocker at gain 1, then a knob change without modulation: a straight ramp over
    // eight control blocks (5.3 ms at 48 kHz), never a step from one sample to the next.
    std::vector<std::pair<float, bool>> targets(3, {1.0f, false});
    targets.resize(14, {0.5f, false});
    const auto knob = gainPerSample(targets);
    EXPECT_NEAR(knob[95], 1.0f, 2e-3f);
    for (int i = 0; i < 256; i += 17)
        EXPECT_NEAR(knob[96 + (size_t) i], 1.0f - 0.5f * (float) (i + 1) / 256.0f, 2e-3f) << i;
    EXPECT_NEAR(knob[96 + 255], 0.5f, 2e-3f);
    EXPECT_NEAR(knob[96 + 300], 0.5f, 2e-3f);

    // A new target while the ramp runs: the ramp starts again from where the gain stands.
    const auto turned = gainPerSample({{1.0f, false}, {1.0f, false}, {0.0f, false}, {1.0f, false}, {1.0f, false}});
    EXPECT_NEAR(turned[64 + 31], 1.0f - 32.0f / 256.0f, 2e-3f);
    EXPECT_GT(turned[96], turned[95]);
    for (size_t i = 65; i < turned.size(); ++i)
        EXPECT_LT(std::abs(turned[i] - turned[i - 1]), 1.0f / 256.0f + 2e-3f) << i;

    // Modulated: a linear ramp across the block that lands on the target at its last sample.
    const auto ramp = gainPerSample(
        {{1.0f, false}, {1.0f, false}, {1.0f, false}, {0.5f, true}, {0.25f, false}, {0.25f, false}, {0.25f, false}});
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(ramp[96 + (size_t) i], 1.0f - 0.5f * (float) (i + 1) / 32.0f, 2e-3f) << i;
    EXPECT_NEAR(ramp[128 + 15], 0.5f - 0.25f * 16.0f / 256.0f, 2e-3f) << "then the knob's ramp";
}

TEST(EngineOutputTest, DcBlockerRemovesAnOffset)
{
    EngineOutputStage stage;
    stage.prepare(48000.0);
    std::vector<float> x(24000, 0.5f), y(24000, 0.5f);
    stage.setGainTarget(1.0f, false);
    for (int i = 0; i < 24000; i += 32)
        stage.process(x.data() + i, y.data() + i, 32);
    EXPECT_FLOAT_EQ(x[0], 0.5f);
    // A one-pole high-pass with a time constant of 2000 samples.
    EXPECT_NEAR(x[2000], 0.5f * std::exp(-1.0f), 0.01f);
    EXPECT_LT(std::abs(x.back()), 1e-5f);
    EXPECT_EQ(x.back(), y.back());
}

TEST(EngineOutputTest, LimiterHoldsTheCeilingAndReleasesIn50Milliseconds)
{
    EngineOutputStage stage;
    stage.prepare(48000.0);
    const int loud = 4800, quiet = 4800;
    std::vector<float> left(loud + quiet), right(loud + quiet);
    for (int i = 0; i < loud; ++i)
    {
        left[(size_t) i] = (i / 24) % 2 == 0 ? 2.0f : -2.0f;
        right[(size_t) i] = 0.5f * left[(size_t) i];
    }
    for (int i = loud; i < loud + quiet; ++i)
        left[(size_t) i] = right[(size_t) i] = 0.5f;
    stage.limit(left.data(), right.data(), loud);
    stage.limit(left.data() + loud, right.data() + loud, quiet);

    for (int i = 0; i < loud; ++i)
    {
        ASSERT_EQ(std::abs(left[(size_t) i]), 1.0f) << i;
        ASSERT_EQ(std::abs(right[(size_t) i]), 0.5f) << i;
    }
    // After the drop the gain recovers as exp(-t / 50 ms) until it is back at unity.
    for (int k : {0, 600, 1200})
        EXPECT_NEAR(left[(size_t) (loud + k)], 0.5f / (2.0f * std::exp(-(k + 1) / 2400.0f)), 1e-3f) << k;
    const int backAtUnity = (int) std::ceil(std::log(2.0) * 2400.0);
    EXPECT_LT(left[(size_t) (loud + backAtUnity - 10)], 0.5f);
    EXPECT_EQ(left[(size_t) (loud + backAtUnity + 10)], 0.5f);

    // One channel: the missing right side counts as silent.
    float mono[3] = {0.5f, 4.0f, 0.5f};
    EngineOutputStage single;
    single.prepare(48000.0);
    single.limit(mono, nullptr, 3);
    EXPECT_EQ(mono[0], 0.5f);
    EXPECT_EQ(mono[1], 1.0f);
    EXPECT_NEAR(mono[2], 0.125f, 1e-4f);
}
} // namespace

TEST(EngineOutputTest, ABrokenBlockerStateStartsAgainFromSilence)
{
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()})
        for (const int at : {0, 17, 31})
        {
            SCOPED_TRACE(std::to_string(bad) + " at " + std::to_string(at));
            EngineOutputStage stage;
            stage.prepare(48000.0);
            stage.setGainTarget(1.0f, false);
            float left[32], right[32];
            for (int i = 0; i < 32; ++i)
                left[i] = right[i] = i % 2 == 0 ? 0.5f : -0.5f;
            left[at] = bad;
            stage.process(left, right, 32);
            for (int i = 0; i < 32; ++i)
                ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << i;

            // The next blocks carry the signal again: an alternating tone at the blocker's gain.
            for (int block = 0; block < 4; ++block)
            {
                for (int i = 0; i < 32; ++i)
                    left[i] = right[i] = i % 2 == 0 ? 0.5f : -0.5f;
                stage.process(left, right, 32);
                stage.limit(left, right, 32);
            }
            EXPECT_NEAR(std::abs(left[31]), 0.5f * nyquistGain, 1.0e-3f);
            EXPECT_NEAR(std::abs(right[31]), 0.5f * nyquistGain, 1.0e-3f);
        }
}
