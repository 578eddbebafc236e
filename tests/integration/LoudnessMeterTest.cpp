#include "support/Loudness.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

// The loudness meter the factory bank is levelled by, against the recommendation's own figures.

namespace
{
using vf::test::fs;

/** Stereo sine sections: each {seconds, amplitude left, amplitude right}. */
juce::AudioBuffer<float> sections(std::initializer_list<std::array<double, 3>> parts, double hz = 997.0)
{
    int total = 0;
    for (const auto& p : parts)
        total += (int) (p[0] * fs);
    juce::AudioBuffer<float> audio(2, total);
    int at = 0;
    for (const auto& p : parts)
        for (int i = 0; i < (int) (p[0] * fs); ++i, ++at)
        {
            const double s = std::sin(juce::MathConstants<double>::twoPi * hz * at / fs);
            audio.setSample(0, at, (float) (p[1] * s));
            audio.setSample(1, at, (float) (p[2] * s));
        }
    return audio;
}
} // namespace

TEST(LoudnessMeter, FullScaleSineReadsAsTheRecommendationSays)
{
    // A 0 dBFS sine near 1 kHz on one channel reads -3.01 LUFS; on both, 3 dB more; the level
    // follows the amplitude dB for dB.
    EXPECT_NEAR(vf::test::integratedLoudness(sections({{3.0, 1.0, 0.0}}), fs), -3.01, 0.02);
    EXPECT_NEAR(vf::test::integratedLoudness(sections({{3.0, 1.0, 1.0}}), fs), 0.0, 0.02);
    EXPECT_NEAR(vf::test::integratedLoudness(sections({{3.0, 0.1, 0.1}}), fs), -20.0, 0.02);

    // K-weighting: 10 kHz weighs 3.35 dB more than 997 Hz (+4.04 against +0.69 dB), the high-pass
    // takes 20 Hz down by about 14 dB against it.
    EXPECT_NEAR(vf::test::integratedLoudness(sections({{3.0, 1.0, 0.0}}, 10000.0), fs), -3.01 + 3.35, 0.02);
    EXPECT_LT(vf::test::integratedLoudness(sections({{3.0, 1.0, 0.0}}, 20.0), fs), -3.01 - 10.0);
}

TEST(LoudnessMeter, GatesLeaveOutSilenceAndQuietPassages)
{
    // Silence falls under the absolute gate, a passage 20 dB down under the relative gate: neither
    // counts. What counts besides the 17 blocks of the loud passage are the three blocks that
    // straddle its end, holding 3/4, 1/2 and 1/4 of a loud block's energy: 10 log10(18.5 / 20).
    const double loud = vf::test::integratedLoudness(sections({{2.0, 0.5, 0.5}}), fs);
    const double withEnd = loud + 10.0 * std::log10(18.5 / 20.0);
    EXPECT_NEAR(loud, -6.02, 0.02);
    EXPECT_NEAR(vf::test::integratedLoudness(sections({{2.0, 0.5, 0.5}, {4.0, 0.0, 0.0}}), fs), withEnd, 0.01);
    EXPECT_NEAR(vf::test::integratedLoudness(sections({{2.0, 0.5, 0.5}, {4.0, 0.05, 0.05}}), fs), withEnd, 0.01);
    // A passage 6 dB down passes the relative gate and counts.
    EXPECT_LT(vf::test::integratedLoudness(sections({{2.0, 0.5, 0.5}, {4.0, 0.25, 0.25}}), fs), loud - 2.5);

    EXPECT_EQ(vf::test::integratedLoudness(sections({{2.0, 0.0, 0.0}}), fs), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(vf::test::integratedLoudness(sections({{0.3, 1.0, 1.0}}), fs), -std::numeric_limits<double>::infinity());
}
