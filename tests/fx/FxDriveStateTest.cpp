/*
 * Runs FxDriveState over tones and noise and compares the result with values derived from each
 * curve's formula. It checks small-signal gain, harmonic amplitudes found by numerical Fourier
 * integration, the tone filter's tilt once the drive is back at zero, bit-exact bypass and
 * silence. The drive helper builds a fresh unit, processes identical channels in 32-sample blocks
 * and requires them to come out identical.
 */
#include "fx/FxDriveState.h"
#include "FxTestRig.h"
#include "Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

using vf::synth::FxDriveState;

namespace
{
using vf::test::rate;

std::vector<float> drive(int type, float amount, float tone, const std::vector<float>& input)
{
    FxDriveState unit;
    unit.prepare(rate);
    unit.setParameters(type, amount, tone);
    auto left = input, right = input;
    for (size_t i = 0; i < left.size(); i += 32)
        unit.process(left.data() + i, right.data() + i, int(std::min<size_t>(32, left.size() - i)));
    EXPECT_EQ(left, right);
    return left;
}

// The amplitude of harmonic k of curve(a sin t), by numerical Fourier integration.
double harmonicOfCurve(const std::function<double(double)>& curve, double a, int k)
{
    // Samples one period of curve(a sin t) at 16384 points and correlates it with e^-ikt. For k of
    // 1 or more, twice the magnitude over the point count is that harmonic's amplitude.
    const int steps = 1 << 14;
    const double twoPi = juce::MathConstants<double>::twoPi;
    std::complex<double> sum;
    for (int i = 0; i < steps; ++i)
    {
        const double t = twoPi * i / steps;
        sum += curve(a * std::sin(t)) * std::polar(1.0, -k * t);
    }
    return 2.0 * std::abs(sum) / steps;
}
} // namespace

TEST(FxDrive, SmallSignalsRiseByHalfTheDriveGainInDecibels)
{
    // 36 dB into the curve and a make-up of half of it: a small tone comes out amount x 18 dB up.
    struct Case
    {
        int type;
        float amount;
        double expectedDb;
    };
    // Slope at zero of the fuzz curve tanh(u + 0.3) - tanh(0.3), about 0.915, so fuzz sits about
    // 0.77 dB under the 18 dB of the other curves.
    const double fuzzSlope = 1.0 - std::pow(std::tanh(0.3), 2.0);
    // Traced for soft at 0.25: 0.25 x 36 gives 9 dB into the curve, and taking off 4.5 dB of
    // make-up leaves 4.5 dB on a curve whose slope at zero is 1.
    const Case cases[] = {
        {FxDriveState::soft, 0.25f, 4.5},
        {FxDriveState::soft, 0.5f, 9.0},
        {FxDriveState::soft, 1.0f, 18.0},
        {FxDriveState::hard, 1.0f, 18.0},
        {FxDriveState::fuzz, 1.0f, 18.0 + vf::test::toDb(fuzzSlope)},
    };
    // At 1e-4, even 36 dB of drive (about 63 times) keeps the curve's input near 0.006, where tanh
    // and the clamp are close to linear.
    const auto input = vf::test::sine(48000, 1000.0, rate, 1e-4);
    for (const auto& c : cases)
    {
        const auto out = drive(c.type, c.amount, 0.5f, input);
        const size_t tail = 24000;
        const double gain = vf::test::amplitudeAt(out.data() + out.size() - tail, tail, 1000.0, rate) / 1e-4;
        EXPECT_NEAR(vf::test::toDb(gain), c.expectedDb, 0.02) << c.type << " at " << c.amount;
    }
}

TEST(FxDrive, EachCurveGivesItsOwnHarmonics)
{
    // A 1 kHz tone at half scale, 18 dB into each curve, against the curve's own Fourier series.
    const double gain = std::pow(10.0, 18.0 / 20.0);
    // Amount 0.5 gives 18 dB into the curve with half of it, -9 dB, as make-up. The half-scale
    // tone reaches the curve at about 3.97.
    const double makeUp = 1.0 / std::sqrt(gain);
    struct Case
    {
        int type;
        std::function<double(double)> curve;
    };
    const Case cases[] = {
        {FxDriveState::soft, [](double u) { return std::tanh(u); }},
        {FxDriveState::hard, [](double u) { return std::clamp(u, -1.0, 1.0); }},
        {FxDriveState::fuzz, [](double u) { return std::tanh(u + 0.3) - std::tanh(0.3); }},
        {FxDriveState::rectify, [](double u) { return std::abs(std::tanh(u)); }},
    };
    const auto input = vf::test::sine(48000, 1000.0, rate, 0.5);
    for (const auto& c : cases)
    {
        const auto out = drive(c.type, 0.5f, 0.5f, input);
        const size_t tail = 24000;
        const float* steady = out.data() + out.size() - tail;
        const double fundamental = harmonicOfCurve(c.curve, 0.5 * gain, 1) * makeUp;
        for (int k = 1; k <= 5; ++k)
        {
            const double expected = harmonicOfCurve(c.curve, 0.5 * gain, k) * makeUp;
            const double measured = vf::test::amplitudeAt(steady, tail, 1000.0 * k, rate);
            // A harmonic under 1e-3 of the fundamental must be absent. This covers the even
            // harmonics of odd curves such as tanh and the clamp. Rectify's curve is even, so its
            // odd harmonics vanish, the fundamental included, which is why the floor of 0.01 is
            // needed.
            if (expected > 1e-3 * std::max(fundamental, 0.01))
                EXPECT_NEAR(vf::test::toDb(measured), vf::test::toDb(expected), 0.3) << c.type << ", harmonic " << k;
            else
                EXPECT_LT(measured, 1e-3 * std::max(fundamental, 0.01)) << c.type << ", harmonic " << k << " absent";
        }
    }
}

TEST(FxDrive, ToneTiltsAroundTheOnePoleAtOneKilohertz)
{
    // Engaged once and back at amount 0, the drive is the tone tilt around a unity-gain curve.
    const double c = 1.0 - std::exp(-juce::MathConstants<double>::twoPi * 1000.0 / rate);
    const auto lowPass = [c](double f)
    {
        const std::complex<double> z1 = std::polar(1.0, -juce::MathConstants<double>::twoPi * f / rate);
        return c / (1.0 - (1.0 - c) * z1);
    };
    const auto noise = vf::test::whiteNoise(1 << 17, 41);
    std::vector<float> input(noise.size());
    for (size_t i = 0; i < noise.size(); ++i)
        input[i] = noise[i] * 1e-3f;

    for (const float tone : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        FxDriveState unit;
        unit.prepare(rate);
        unit.setParameters(FxDriveState::soft, 0.5f, tone);
        // Engaging once and then asking for amount 0 leaves an idle drive with the tone filter
        // still in the path. The check below requires the smoothed amount to reach exactly 0
        // within the second block.
        float l[32] = {}, r[32] = {};
        unit.process(l, r, 32);
        unit.setParameters(FxDriveState::soft, 0.0f, tone);
        unit.process(l, r, 32);
        EXPECT_EQ(unit.amount.current, 0.0f);

        auto left = input, right = input;
        for (size_t i = 0; i < left.size(); i += 32)
            unit.process(left.data() + i, right.data() + i, 32);
        for (double f : {200.0, 1000.0, 3000.0, 10000.0, 18000.0})
        {
            // Tone crossfades the low-pass with twice the dry signal. At 0 it gives the plain
            // low-pass, at 0.5 a flat 0 dB, and at 1 a gain heading toward 2 (+6 dB) where the
            // low-pass has fallen away.
            const double expected = std::abs((1.0 - 2.0 * tone) * lowPass(f) + 2.0 * tone);
            EXPECT_NEAR(vf::test::measuredGainDb(input, left, f, rate), vf::test::toDb(expected), 0.05)
                << "tone " << tone << " at " << f;
        }
    }
}

TEST(FxDrive, AnIdleDriveAtAmountZeroIsAnExactBypass)
{
    const auto input = vf::test::whiteNoise(4096, 43);
    // When never engaged, each of the four types at amount 0 must return the input bit for bit.
    for (int type = 0; type < 4; ++type)
        EXPECT_EQ(drive(type, 0.0f, 0.0f, input), input) << type;

    // Reset after being driven, it is idle again.
    FxDriveState unit;
    unit.prepare(rate);
    unit.setParameters(FxDriveState::hard, 0.7f, 0.5f);
    auto l = input, r = input;
    unit.process(l.data(), r.data(), 32);
    // The reset follows a 32-sample block at amount 0.7. Exact equality over all 4096 samples then
    // requires that nothing from that block is still in effect.
    unit.reset();
    unit.setParameters(FxDriveState::hard, 0.0f, 0.5f);
    l = input, r = input;
    unit.process(l.data(), r.data(), int(l.size()));
    EXPECT_EQ(l, input);
}

TEST(FxDrive, SilenceStaysSilentOnEveryCurve)
{
    for (int type = 0; type < 4; ++type)
    {
        const auto out = drive(type, 1.0f, 1.0f, std::vector<float>(4096, 0.0f));
        // The largest output magnitude must be exactly 0 at full amount and tone, on each type.
        EXPECT_EQ(*std::max_element(out.begin(), out.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }),
                  0.0f)
            << type;
    }
}
