#include "FxTestRig.h"
#include "Spectrum.h"
#include "fx/FxChorusState.h"
#include "fx/FxFlangerState.h"
#include "fx/FxPhaserState.h"

#include <gtest/gtest.h>

#include <cmath>

using vf::synth::FxChorusState;
using vf::synth::FxFlangerState;
using vf::synth::FxPhaserState;

namespace
{
using vf::test::rate;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

template <typename Unit> void runUnit(Unit& unit, std::vector<float>& left, std::vector<float>& right)
{
    for (size_t i = 0; i < left.size(); i += 32)
        unit.process(left.data() + i, right.data() + i, int(std::min<size_t>(32, left.size() - i)));
}

// Where an impulse sent at `sent` arrives in `out`: the centroid of the output within `window`
// samples of the expected delay, so fractional delays read as fractions.
double arrival(const std::vector<float>& out, size_t sent, double expectedDelay, int window = 24)
{
    double sum = 0.0, weighted = 0.0;
    const auto centre = static_cast<int64_t>(sent) + static_cast<int64_t>(std::lround(expectedDelay));
    for (int64_t n = centre - window; n <= centre + window; ++n)
    {
        if (n <= static_cast<int64_t>(sent) || n >= static_cast<int64_t>(out.size()))
            continue;
        sum += std::abs(out[size_t(n)]);
        weighted += std::abs(out[size_t(n)]) * double(n - static_cast<int64_t>(sent));
    }
    return sum > 0.0 ? weighted / sum : -1.0;
}

std::vector<float> impulseTrain(size_t length, size_t spacing)
{
    std::vector<float> x(length, 0.0f);
    for (size_t i = 0; i < length; i += spacing)
        x[i] = 1.0f;
    return x;
}
} // namespace

TEST(FxChorus, VoicesReadTwelveMillisecondsBackSwingingByTheDepthOverThePeriod)
{
    struct Case
    {
        float depth;
        float period;
    };
    for (const auto& c : {Case{0.0f, 1.0f}, Case{1.0f, 0.2f}, Case{0.5f, 0.35f}})
    {
        // Two voices at full width: voice 0 alone on the left, voice 1 half a cycle later on the right.
        FxChorusState chorus;
        chorus.prepare(rate);
        chorus.setParameters(2, c.period, c.depth, 1.0f);
        chorus.reset();
        const size_t spacing = 240;
        auto left = impulseTrain(48000, spacing);
        auto right = left;
        runUnit(chorus, left, right);

        for (size_t sent = 2 * 960; sent + 1200 < left.size(); sent += spacing)
        {
            const auto expected = [&](double offset)
            {
                // The delay is the one in force when the echo leaves the line.
                double d = 576.0;
                for (int k = 0; k < 40; ++k)
                    d = 576.0 + 384.0 * c.depth * std::sin(twoPi * (offset + (sent + d) / (c.period * rate)));
                return d;
            };
            // A fast sweep smears the echo over a few samples; its centroid stays within a quarter.
            EXPECT_NEAR(arrival(left, sent, expected(0.0)), expected(0.0), 0.25) << c.depth << " at " << sent;
            EXPECT_NEAR(arrival(right, sent, expected(0.5)), expected(0.5), 0.25) << c.depth << " at " << sent;
        }
    }
}

TEST(FxChorus, PanLawAndMakeUpSpreadTheDelayedMonoInput)
{
    struct Case
    {
        int voices;
        float width;
        double left, right;
    };
    const Case cases[] = {
        {2, 1.0f, 1.0, 1.0},                                   // hard left and hard right, make-up 1
        {2, 0.0f, std::sqrt(2.0), std::sqrt(2.0)},             // both in the centre
        {4, 0.0f, 2.0, 2.0},                                   // four centred voices, make-up sqrt(1/2)
        {8, 0.0f, 2.0 * std::sqrt(2.0), 2.0 * std::sqrt(2.0)}, // make-up 1/2
        {4, 1.0f, std::sqrt(0.5) * (1.0 + std::cos(juce::MathConstants<double>::pi / 6) + 0.5),
         std::sqrt(0.5) * (1.0 + std::cos(juce::MathConstants<double>::pi / 6) + 0.5)},
        {3, 0.5f,
         std::sqrt(2.0 / 3.0) * (std::cos(juce::MathConstants<double>::pi / 8) + std::sqrt(0.5) +
                                 std::cos(3 * juce::MathConstants<double>::pi / 8)),
         std::sqrt(2.0 / 3.0) * (std::sin(juce::MathConstants<double>::pi / 8) + std::sqrt(0.5) +
                                 std::sin(3 * juce::MathConstants<double>::pi / 8))},
    };
    for (const auto& c : cases)
    {
        FxChorusState chorus;
        chorus.prepare(rate);
        chorus.setParameters(c.voices, 1.0f, 0.0f, c.width);
        chorus.reset();
        // An impulse of 2 on the left alone is a mono impulse of 1.
        std::vector<float> left(1024, 0.0f), right(1024, 0.0f);
        left[0] = 2.0f;
        runUnit(chorus, left, right);
        EXPECT_NEAR(left[576], c.left, 1e-6) << c.voices << " voices, width " << c.width;
        EXPECT_NEAR(right[576], c.right, 1e-6) << c.voices << " voices, width " << c.width;
        EXPECT_EQ(left[575], 0.0f);
        EXPECT_EQ(left[577], 0.0f);
    }
}

TEST(FxFlanger, DelaySweepsFromOneToEightMillisecondsWithTheRightAQuarterAhead)
{
    for (const float period : {0.25f, 0.6f})
    {
        FxFlangerState flanger;
        flanger.prepare(rate);
        flanger.setParameters(period, 1.0f, 0.0f);
        flanger.reset();
        const size_t spacing = 480;
        auto left = impulseTrain(48000, spacing);
        auto right = left;
        runUnit(flanger, left, right);

        for (size_t sent = spacing; sent + spacing < left.size(); sent += spacing)
        {
            const auto expected = [&](double offset)
            {
                double d = 216.0;
                for (int k = 0; k < 40; ++k)
                    d = 48.0 + 336.0 * (0.5 + 0.5 * std::sin(twoPi * (offset + (sent + d) / (period * rate))));
                return d;
            };
            EXPECT_NEAR(arrival(left, sent, expected(0.0)), expected(0.0), 0.25) << period << " at " << sent;
            EXPECT_NEAR(arrival(right, sent, expected(0.25)), expected(0.25), 0.25) << period << " at " << sent;
        }
    }
}

TEST(FxFlanger, AtZeroDepthItIsAOneMillisecondCombWithNotchesAtOddHalfKilohertz)
{
    FxFlangerState flanger;
    flanger.prepare(rate);
    flanger.setParameters(1.0f, 0.0f, 0.0f);
    flanger.reset();
    const auto noise = vf::test::whiteNoise(1 << 17, 21);
    auto left = noise, right = noise;
    runUnit(flanger, left, right);
    for (double notch : {500.0, 1500.0, 2500.0, 7500.0})
        EXPECT_LT(vf::test::measuredGainDb(noise, left, notch, rate), -35.0) << notch;
    for (double peak : {1000.0, 2000.0, 9000.0})
        EXPECT_NEAR(vf::test::measuredGainDb(noise, right, peak, rate), 0.0, 0.05) << peak;
}

TEST(FxPhaser, AtZeroDepthItsNotchesSitWhereTheAllpassChainTurnsByOddHalfCycles)
{
    const double pi = juce::MathConstants<double>::pi;
    // All sections share one corner at 200 * sqrt(30) Hz; a chain of N of them turns by pi at
    // the frequencies where each turns by (2k + 1) pi / N, and the dry half cancels it there.
    const double c = std::tan(pi * 200.0 * std::sqrt(30.0) / rate);
    const auto notch = [&](int stages, int k)
    { return rate / pi * std::atan(c * std::tan((2 * k + 1) * pi / (2 * stages))); };

    for (const int stages : {2, 4, 12})
    {
        FxPhaserState phaser;
        phaser.prepare(rate);
        phaser.setParameters(stages, 1.0f, 0.0f, 0.0f);
        phaser.reset();
        const auto noise = vf::test::whiteNoise(1 << 17, 23);
        auto left = noise, right = noise;
        runUnit(phaser, left, right);
        for (int k = 0; k < stages / 2; ++k)
        {
            const double f = notch(stages, k);
            EXPECT_LT(vf::test::measuredGainDb(noise, left, f, rate), -30.0) << stages << " stages, notch " << f;
            EXPECT_LT(vf::test::measuredGainDb(noise, right, f, rate), -30.0) << stages << " stages, notch " << f;
        }
        // Elsewhere the dry and wet halves add as the cosine of half the chain's turn.
        for (double f : {30.0, 300.0, 3000.0, 12000.0})
        {
            const double expected = std::abs(std::cos(stages * std::atan(std::tan(pi * f / rate) / c)));
            if (expected > 0.1)
            {
                EXPECT_NEAR(vf::test::measuredGainDb(noise, left, f, rate), vf::test::toDb(expected), 0.05)
                    << stages << " stages at " << f;
            }
        }
    }
    EXPECT_NEAR(notch(2, 0), 1095.445, 0.01);
}

TEST(FxPhaser, TheSweepPassesTheCentreTwicePerPeriodWithTheRightAQuarterAhead)
{
    // Two sections and no feedback null a tone exactly when their corner meets it. A tone at the
    // sweep's centre is therefore nulled when the LFO crosses zero: at every half period.
    const float period = 0.5f;
    FxPhaserState phaser;
    phaser.prepare(rate);
    phaser.setParameters(2, period, 1.0f, 0.0f);
    phaser.reset();
    const double centre = 200.0 * std::sqrt(30.0);
    auto left = vf::test::sine(size_t(2.2 * period * rate), centre, rate);
    auto right = left;
    runUnit(phaser, left, right);

    const auto nullTimes = [](const std::vector<float>& out)
    {
        // Envelope over 64-sample frames; a null is the quietest frame of a quiet run.
        std::vector<double> nulls;
        const size_t frame = 64;
        std::vector<double> level;
        for (size_t i = 0; i + frame <= out.size(); i += frame)
        {
            double peak = 0.0;
            for (size_t k = i; k < i + frame; ++k)
                peak = std::max(peak, double(std::abs(out[k])));
            level.push_back(peak);
        }
        for (size_t f = 1; f + 1 < level.size(); ++f)
            if (level[f] < 0.05 && level[f] <= level[f - 1] && level[f] < level[f + 1])
                nulls.push_back((double(f) + 0.5) * frame);
        return nulls;
    };

    const auto expectNullsAt = [&](const std::vector<double>& nulls, double first)
    {
        ASSERT_GE(nulls.size(), 3u);
        for (size_t k = 0; k < nulls.size(); ++k)
            EXPECT_NEAR(nulls[k], first + double(k) * period * rate / 2.0, 64.0) << k;
    };
    const auto leftNulls = nullTimes(left);
    const auto rightNulls = nullTimes(right);
    // The left LFO starts at zero; skip the null at the very start.
    expectNullsAt({leftNulls.begin() + (leftNulls.front() < 100.0 ? 1 : 0), leftNulls.end()}, period * rate / 2.0);
    expectNullsAt(rightNulls, period * rate / 4.0);
}
