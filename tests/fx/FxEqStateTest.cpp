/*
 * Compares FxEqState with the analog prototype curves of its five bands, each taken through the
 * bilinear transform that maps f0 exactly, by filtering white noise and measuring the gain at
 * fixed frequencies. Further tests pin down where a band switches on, check the linear 32-sample
 * glide of coefficients after a change, and check that a band back at zero gain turns off at once
 * and later restarts from cleared states. runEq builds a fresh unit per call and processes in
 * 32-sample blocks.
 */
#include "fx/FxEqState.h"
#include "FxTestRig.h"
#include "Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

using vf::synth::EqSettings;
using vf::synth::FxEqState;

namespace
{
using Complex = std::complex<double>;

// The cookbook's analog prototypes, taken through the bilinear transform that maps f0 exactly:
// the digital response at f is the prototype's at s = j tan(pi f / rate) / tan(pi f0 / rate).
Complex prototypeS(double f, double f0, double rate)
{
    const double pi = juce::MathConstants<double>::pi;
    // At f = f0 this is exactly j, so each prototype sees a normalised frequency of 1 at its
    // centre or corner.
    return {0.0, std::tan(pi * f / rate) / std::tan(pi * f0 / rate)};
}

struct Band
{
    enum Kind
    {
        lowShelf,
        peak,
        highShelf,
        highPass,
        lowPass
    } kind;
    double f0;
    double gainDb = 0.0;
    // 1/sqrt(2), the Butterworth Q, used wherever a case gives no Q.
    double q = 0.70710678118654752;

    Complex response(double f, double rate) const
    {
        const Complex s = prototypeS(f, f0, rate);
        // A is the square root of the linear gain, e.g. about 1.995 at +12 dB. The low shelf at s
        // = 0 then gives A x A, about 3.98, the full +12 dB, and tends to 1 as s grows.
        const double A = std::pow(10.0, gainDb / 40.0);
        // The cookbook's middle shelf term at a slope of 1.
        const double shelfTerm = std::sqrt(A) * std::sqrt(2.0); // slope 1
        switch (kind)
        {
        case lowShelf:
            return A * (s * s + shelfTerm * s + A) / (A * s * s + shelfTerm * s + 1.0);
        case highShelf:
            return A * (A * s * s + shelfTerm * s + 1.0) / (s * s + shelfTerm * s + A);
        case peak:
            // At s = j this reduces to (A / q) / (1 / (A q)) = A squared, the full gain at f0.
            return (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0);
        case highPass:
            return s * s / (s * s + s / q + 1.0);
        case lowPass:
            return 1.0 / (s * s + s / q + 1.0);
        }
        // Reached only for a value outside the enum, giving unity.
        return 1.0;
    }
};

// signal is taken by copy, so the caller's vector is left as it was. The filtered left channel is
// returned and the right copy is discarded.
std::vector<float> runEq(const EqSettings& settings, double rate, std::vector<float> signal)
{
    FxEqState eq;
    eq.prepare(rate);
    eq.setBands(settings);
    std::vector<float> right(signal);
    for (size_t i = 0; i < signal.size(); i += 32)
    {
        const int n = int(std::min<size_t>(32, signal.size() - i));
        eq.process(signal.data() + i, right.data() + i, n);
    }
    return signal;
}

// Default EqSettings with the lambda's changes applied.
EqSettings with(std::function<void(EqSettings&)> change)
{
    EqSettings s;
    change(s);
    return s;
}
} // namespace

TEST(FxEqState, MeasuredResponseFollowsTheCookbookCurves)
{
    struct Case
    {
        const char* name;
        double rate;
        EqSettings settings;
        std::vector<Band> bands;
    };
    // The expected Q values imply Q = 4 x 0.075^width: width 0 gives 4, width 1 gives 0.3 and the
    // default 0.5 gives about 1.095. The cases also imply default corners of 100 Hz, 1 kHz and 8
    // kHz. A high shelf asked for at 20 kHz at 44.1 kHz is expected at 0.45 of the rate, 19845 Hz.
    const Case cases[] = {
        {"low shelf +12 dB at 100 Hz",
         48000.0,
         with([](auto& s) { s.lowGain = 12.0f; }),
         {{Band::lowShelf, 100.0, 12.0}}},
        {"low shelf -9 dB at 1 kHz",
         48000.0,
         with([](auto& s) { s.lowGain = -9.0f, s.lowFreq = 1000.0f; }),
         {{Band::lowShelf, 1000.0, -9.0}}},
        {"narrow mid peak +18 dB",
         48000.0,
         with([](auto& s) { s.midGain = 18.0f, s.midWidth = 0.0f; }),
         {{Band::peak, 1000.0, 18.0, 4.0}}},
        {"broad mid dip -12 dB at 3 kHz",
         48000.0,
         with([](auto& s) { s.midGain = -12.0f, s.midFreq = 3000.0f, s.midWidth = 1.0f; }),
         {{Band::peak, 3000.0, -12.0, 0.3}}},
        {"mid peak +6 dB at width 0.5",
         44100.0,
         with([](auto& s) { s.midGain = 6.0f, s.midFreq = 500.0f; }),
         {{Band::peak, 500.0, 6.0, 4.0 * std::pow(0.075, 0.5)}}},
        {"high shelf +6 dB at 8 kHz",
         48000.0,
         with([](auto& s) { s.highGain = 6.0f; }),
         {{Band::highShelf, 8000.0, 6.0}}},
        {"high shelf -18 dB at 2 kHz",
         96000.0,
         with([](auto& s) { s.highGain = -18.0f, s.highFreq = 2000.0f; }),
         {{Band::highShelf, 2000.0, -18.0}}},
        {"high shelf beyond 0.45 of the rate",
         44100.0,
         with([](auto& s) { s.highGain = 9.0f, s.highFreq = 20000.0f; }),
         {{Band::highShelf, 19845.0, 9.0}}},
        {"low cut 200 Hz", 48000.0, with([](auto& s) { s.lowCut = 200.0f; }), {{Band::highPass, 200.0}}},
        {"low cut 1 kHz", 48000.0, with([](auto& s) { s.lowCut = 1000.0f; }), {{Band::highPass, 1000.0}}},
        {"high cut 1 kHz", 48000.0, with([](auto& s) { s.highCut = 1000.0f; }), {{Band::lowPass, 1000.0}}},
        {"high cut 6 kHz", 44100.0, with([](auto& s) { s.highCut = 6000.0f; }), {{Band::lowPass, 6000.0}}},
        {"all five bands in series",
         48000.0,
         with(
             [](auto& s)
             {
                 s.lowGain = 4.0f, s.midGain = -6.0f, s.highGain = 3.0f;
                 s.lowCut = 60.0f, s.highCut = 12000.0f;
             }),
         {{Band::lowShelf, 100.0, 4.0},
          {Band::peak, 1000.0, -6.0, 4.0 * std::pow(0.075, 0.5)},
          {Band::highShelf, 8000.0, 3.0},
          {Band::highPass, 60.0},
          {Band::lowPass, 12000.0}}},
    };
    // Probe points from 40 Hz to 17 kHz, all below half of the lowest rate used here, 44.1 kHz.
    const double frequencies[] = {40, 80, 150, 300, 600, 1000, 1500, 2500, 4000, 6000, 9000, 13000, 17000};

    const auto noise = vf::test::whiteNoise(1 << 18, 7);
    for (const auto& c : cases)
    {
        const auto out = runEq(c.settings, c.rate, noise);
        for (double f : frequencies)
        {
            // The expected response of a chain is the product of its bands' complex responses.
            Complex expected = 1.0;
            for (const auto& b : c.bands)
                expected *= b.response(f, c.rate);
            const double expectedDb = vf::test::toDb(std::abs(expected));
            if (expectedDb < -40.0)
                continue; // below what the estimate resolves
            // Deep in a stop band the estimate itself is less sure.
            const double tolerance = expectedDb > -20.0 ? 0.05 : 0.2;
            EXPECT_NEAR(vf::test::measuredGainDb(noise, out, f, c.rate), expectedDb, tolerance)
                << c.name << " at " << f << " Hz";
        }
    }
}

TEST(FxEqState, BandsSwitchOnOnlyInsideTheirRanges)
{
    struct Case
    {
        const char* name;
        EqSettings settings;
        bool changesSignal;
    };
    // The low cut switches on somewhere between 20.5 and 20.6 Hz, and the high cut between 19900
    // and 19899 Hz. A gain band stays off at 0 dB whatever its width or frequency, yet 0.01 dB is
    // enough to switch it on. Any changed sample counts as a change.
    const Case cases[] = {
        {"defaults", EqSettings{}, false},
        {"low cut 20.5 Hz", with([](auto& s) { s.lowCut = 20.5f; }), false},
        {"low cut 20.6 Hz", with([](auto& s) { s.lowCut = 20.6f; }), true},
        {"high cut 19900 Hz", with([](auto& s) { s.highCut = 19900.0f; }), false},
        {"high cut 19899 Hz", with([](auto& s) { s.highCut = 19899.0f; }), true},
        {"mid width and frequencies at 0 dB", with([](auto& s) { s.midWidth = 0.0f, s.lowFreq = 20.0f; }), false},
        {"tiny gain", with([](auto& s) { s.highGain = 0.01f; }), true},
    };
    const auto noise = vf::test::whiteNoise(4096, 3);
    for (const auto& c : cases)
        EXPECT_EQ(runEq(c.settings, 48000.0, noise) != noise, c.changesSignal) << c.name;
}

TEST(FxEqState, CoefficientChangesGlideOver32Samples)
{
    FxEqState eq;
    eq.prepare(48000.0);
    auto settings = with([](auto& s) { s.midGain = 6.0f; });
    eq.setBands(settings);
    float l[64] = {}, r[64] = {};
    eq.process(l, r, 64);

    // Each band glides five coefficients. designEqBand fills after with the targets for the new
    // settings and must report success.
    const auto& band = eq.band[FxEqState::midPeak];
    double before[5], after[5];
    for (int k = 0; k < 5; ++k)
        before[k] = band.coef[k].current;
    settings.midGain = 7.0f;
    eq.setBands(settings);
    ASSERT_TRUE(vf::synth::designEqBand(eq, FxEqState::midPeak, settings, after));

    // Halfway through the 32-sample glide every coefficient must sit at the midpoint, which makes
    // the glide linear.
    eq.process(l, r, 16);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(band.coef[k].current, (before[k] + after[k]) / 2.0, 1e-12) << k;
    // After all 32 samples the coefficients must equal the targets exactly, with no rounding left
    // over.
    eq.process(l, r, 16);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(band.coef[k].current, after[k]) << k;

    // The same settings again start no glide.
    eq.setBands(settings);
    EXPECT_FALSE(band.isGliding());
}

TEST(FxEqState, ABandBackAtZeroIsOffAtOnceWithClearedStates)
{
    FxEqState eq;
    eq.prepare(48000.0);
    eq.setBands(with([](auto& s) { s.lowGain = 12.0f, s.midGain = -3.0f; }));
    auto noise = vf::test::whiteNoise(256, 5);
    auto other = noise;
    eq.process(noise.data(), other.data(), 256);

    // With all gains back at 0 the next block must pass both channels bit-exact, so no glide
    // toward unity takes place.
    eq.setBands(EqSettings{});
    const auto input = vf::test::whiteNoise(64, 9);
    auto left = input, right = input;
    eq.process(left.data(), right.data(), 64);
    EXPECT_EQ(left, input);
    EXPECT_EQ(right, input);

    // Switched on again, the band starts from silent states with its new coefficients at once.
    const auto settings = with([](auto& s) { s.lowGain = 12.0f; });
    eq.setBands(settings);
    auto l = input, r = input;
    eq.process(l.data(), r.data(), int(l.size()));
    // Matching a fresh unit means the band started from zeroed states, with its new coefficients
    // in force from the first sample.
    EXPECT_EQ(l, runEq(settings, 48000.0, input));
}
