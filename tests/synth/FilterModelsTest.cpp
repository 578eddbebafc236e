/*
 * Checks each filter model that FilterState runs (Clean, Ladder, Comb and Formant) against
 * responses worked out independently. impulseResponse feeds one model a scaled impulse, and
 * impulseGain takes the gain of that response at one frequency. The expected values come from
 * analog prototypes evaluated at bilinear-prewarped frequencies, or from fixed numbers worked out
 * in the comments. Further tests check the comb's delay and line sizing, the formant vowel tables
 * and makeup gain, and the tanh approximation with the drive stage.
 */
#include "dsp/FilterState.h"
#include "support/TestConstants.h"

#include "FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
using namespace vf::dsp;
using vf::test::impulseGain;
using vf::test::toDb;
using cplx = std::complex<double>;

using vf::test::fs;
using vf::test::pi;
// Reference cutoff in Hz: at() normalises to it, and it is the default cutoff for settings().
constexpr double cutoff = 1000.0;

/** Response of a model to a small impulse (small keeps the ladder's saturator linear). */
std::vector<float> impulseResponse(int32_t model, const FilterSettings& s, size_t length = 16384)
{
    // prepareComb sizes the comb delay line; a comb whose line is never sized passes the signal
    // through unchanged.
    FilterState f;
    f.prepareComb(fs);
    f.configure(model, s, 32, fs);
    constexpr float amplitude = 1e-3f;
    std::vector<float> h(length);
    for (size_t n = 0; n < length; ++n)
        h[n] = f.process(n == 0 ? amplitude : 0.0f) / amplitude;
    return h;
}

FilterSettings settings(int32_t mode, float resonance, float hz = static_cast<float>(cutoff), bool compensate = true)
{
    FilterSettings s;
    s.mode = mode;
    s.cutoff = hz;
    s.resonance = resonance;
    s.levelCompensation = compensate;
    return s;
}

// Analog prototypes, normalised to the cutoff, at the frequency the bilinear transform maps to hz.
cplx at(double hz)
{
    // Prewarped so that hz == cutoff maps to s = j. For example, lowPass(j, q) = 1 / (j / q) =
    // -jq, whose magnitude is q, so a resonance-1 peak is toDb(40).
    return {0.0, std::tan(pi * hz / fs) / std::tan(pi * cutoff / fs)};
}
cplx lowPass(cplx s, double q)
{
    return 1.0 / (s * s + s / q + 1.0);
}
cplx highPass(cplx s, double q)
{
    return s * s * lowPass(s, q);
}
cplx bandPass(cplx s, double q)
{
    // At s = j this is (1/q) * q = 1, so the centre sits at 0 dB whatever the resonance.
    return s / q * lowPass(s, q);
}
cplx notch(cplx s, double q)
{
    // The numerator vanishes at s = j, which puts the null exactly at the cutoff.
    return (s * s + 1.0) * lowPass(s, q);
}
double q12(double r)
{
    // q12(0) is 0.7071 (Butterworth) and q12(1) is 0.7071 * 56.57, which is 40.
    return 0.70710678 * std::pow(56.5685425898476, r); // 0.7071 .. 40
}
double q24Second(double r)
{
    // Paired with q24First, the values at resonance 0 are the two Butterworth fourth-order section
    // Qs: 0.5412 * 1.3066 = 0.7071, giving -3.01 dB at the cutoff.
    return 1.30656296 * std::pow(30.61467470346779, r); // 1.3066 .. 40
}
constexpr double q24First = 1.0 / 1.847759; // 0.5412

/** The ladder's four equal one-poles around a feedback loop of gain k = 4.1 r. */
struct Ladder
{
    cplx h1, loop;
    double k;
    // h1 is a one-pole 1 / (s + 1), and loop is the denominator closed by feedback k around four
    // stages. For example, r = 0.5 gives k = 2.05.
    Ladder(double hz, double r) : h1(1.0 / (at(hz) + 1.0)), k(4.1 * r) { loop = 1.0 + k * std::pow(h1, 4); }
    // Compensation multiplies by k + 1. At DC h1 = 1 and loop = 1 + k, so the compensated gain
    // there is exactly 1 and the legacy gain is 1 / (1 + k).
    cplx lp24(bool comp) const { return std::pow(h1, 4) / loop * (comp ? k + 1.0 : 1.0); }
    cplx lp12(bool comp) const { return std::pow(h1, 2) / loop * (comp ? k + 1.0 : 1.0); }
    // 1 - h1 equals s / (s + 1), the matching one-pole high-pass.
    cplx hp24() const { return std::pow(1.0 - h1, 4) / loop; }
    cplx hp12() const { return std::pow(1.0 - h1, 2) / loop; }
    // At s = j, h1 (1 - h1) = j / (1 + j)^2 = 1/2, so at r = 0 the centre gain is 1 (0 dB).
    cplx bp() const { return 2.0 * h1 * (1.0 - h1) / loop; }
};

TEST(FilterModels, CleanAndLadderResponsesAtCutoffAndAnOctaveAway)
{
    // A sentinel that is compared by equality, so that a null case checks a floor rather than a
    // value.
    constexpr double none = -std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        int32_t model;
        FilterSettings s;
        double hz;
        double expectedDb; // -inf: a null, at least 60 dB down
    };
    using M = FilterMode;
    const Case cases[] = {
        {"CLEAN LP12 cutoff", FilterModel::Clean, settings(M::Lp12, 0), 1000, -3.0103},
        {"CLEAN LP12 octave up", FilterModel::Clean, settings(M::Lp12, 0), 2000,
         toDb(std::abs(lowPass(at(2000), q12(0))))},
        {"CLEAN LP12 octave down", FilterModel::Clean, settings(M::Lp12, 0), 500,
         toDb(std::abs(lowPass(at(500), q12(0))))},
        {"CLEAN LP12 resonance 1 peak (Q 40)", FilterModel::Clean, settings(M::Lp12, 1), 1000, toDb(40.0)},
        {"CLEAN LP24 cutoff", FilterModel::Clean, settings(M::Lp24, 0), 1000, -3.0103},
        {"CLEAN LP24 octave up", FilterModel::Clean, settings(M::Lp24, 0), 2000,
         toDb(std::abs(lowPass(at(2000), q24First) * lowPass(at(2000), q24Second(0))))},
        {"CLEAN LP24 resonance 1 peak", FilterModel::Clean, settings(M::Lp24, 1), 1000, toDb(q24First * 40.0)},
        {"CLEAN HP12 cutoff", FilterModel::Clean, settings(M::Hp12, 0), 1000, -3.0103},
        {"CLEAN HP12 octave down", FilterModel::Clean, settings(M::Hp12, 0), 500,
         toDb(std::abs(highPass(at(500), q12(0))))},
        {"CLEAN HP24 cutoff", FilterModel::Clean, settings(M::Hp24, 0), 1000, -3.0103},
        {"CLEAN HP24 octave down", FilterModel::Clean, settings(M::Hp24, 0), 500,
         toDb(std::abs(highPass(at(500), q24First) * highPass(at(500), q24Second(0))))},
        {"CLEAN BP centre", FilterModel::Clean, settings(M::Bp, 0), 1000, 0.0},
        {"CLEAN BP centre at resonance 1", FilterModel::Clean, settings(M::Bp, 1), 1000, 0.0},
        {"CLEAN BP octave up", FilterModel::Clean, settings(M::Bp, 0), 2000,
         toDb(std::abs(bandPass(at(2000), q12(0))))},
        {"CLEAN BP octave up at resonance 1", FilterModel::Clean, settings(M::Bp, 1), 2000,
         toDb(std::abs(bandPass(at(2000), q12(1))))},
        {"CLEAN NOTCH centre", FilterModel::Clean, settings(M::Notch, 0), 1000, none},
        {"CLEAN NOTCH octave up", FilterModel::Clean, settings(M::Notch, 0), 2000,
         toDb(std::abs(notch(at(2000), q12(0))))},

        {"LADDER LP24 cutoff (four poles)", FilterModel::Ladder, settings(M::Lp24, 0), 1000, 4 * -3.0103},
        {"LADDER LP24 octave up", FilterModel::Ladder, settings(M::Lp24, 0), 2000,
         toDb(std::abs(Ladder(2000, 0).lp24(true)))},
        {"LADDER LP24 resonance peak, compensated", FilterModel::Ladder, settings(M::Lp24, 0.5f), 1000,
         toDb(std::abs(Ladder(1000, 0.5).lp24(true)))},
        {"LADDER LP24 resonance peak, legacy level", FilterModel::Ladder, settings(M::Lp24, 0.5f, 1000, false), 1000,
         toDb(std::abs(Ladder(1000, 0.5).lp24(false)))},
        {"LADDER LP24 DC, compensated", FilterModel::Ladder, settings(M::Lp24, 0.9f), 1, 0.0},
        {"LADDER LP24 DC, legacy level", FilterModel::Ladder, settings(M::Lp24, 0.9f, 1000, false), 1,
         toDb(1.0 / (1.0 + 4.1 * 0.9))},
        {"LADDER LP12 cutoff (two poles)", FilterModel::Ladder, settings(M::Lp12, 0), 1000, 2 * -3.0103},
        {"LADDER LP12 octave up, resonant", FilterModel::Ladder, settings(M::Lp12, 0.5f), 2000,
         toDb(std::abs(Ladder(2000, 0.5).lp12(true)))},
        {"LADDER HP24 cutoff", FilterModel::Ladder, settings(M::Hp24, 0), 1000, 4 * -3.0103},
        {"LADDER HP24 octave down", FilterModel::Ladder, settings(M::Hp24, 0), 500,
         toDb(std::abs(Ladder(500, 0).hp24()))},
        {"LADDER HP12 octave down, resonant", FilterModel::Ladder, settings(M::Hp12, 0.5f), 500,
         toDb(std::abs(Ladder(500, 0.5).hp12()))},
        {"LADDER BP centre", FilterModel::Ladder, settings(M::Bp, 0), 1000, 0.0},
        {"LADDER BP octave up", FilterModel::Ladder, settings(M::Bp, 0), 2000, toDb(std::abs(Ladder(2000, 0).bp()))},
    };
    for (const auto& c : cases)
    {
        // The DFT over 16384 samples stands in for the steady-state gain. The 1 Hz cases
        // approximate DC.
        const double measured = toDb(impulseGain(impulseResponse(c.model, c.s), c.hz / fs));
        if (c.expectedDb == none)
            EXPECT_LT(measured, -60.0) << c.name;
        else
            EXPECT_NEAR(measured, c.expectedDb, 0.02) << c.name;
    }
}

// With the ladder model, Notch mode is expected to give the same output as Bp mode, sample for
// sample.
TEST(FilterModels, LadderNotchIsItsBandPass)
{
    FilterState bp, notchState;
    bp.configure(FilterModel::Ladder, settings(FilterMode::Bp, 0.7f), 32, fs);
    notchState.configure(FilterModel::Ladder, settings(FilterMode::Notch, 0.7f), 32, fs);
    for (int n = 0; n < 2000; ++n)
    {
        const float x = static_cast<float>(std::sin(0.05 * n) + 0.3 * std::sin(0.31 * n));
        // Exact float equality, and the loop stops at the first sample that differs.
        ASSERT_EQ(bp.process(x), notchState.process(x)) << n;
    }
}

TEST(FilterModels, CombPeakSpacingForBothPolarities)
{
    // Resonance 1 gives feedback +-0.97: peaks of sqrt(1 - 0.97^2) / 0.03 and notches of
    // sqrt(1 - 0.97^2) / 1.97 (+-18.2 dB).
    const double scale = std::sqrt(1.0 - 0.97 * 0.97);
    const double peakDb = toDb(scale / (1.0 - 0.97));
    const double notchDb = toDb(scale / (1.0 + 0.97));
    struct Case
    {
        bool negative;
        std::vector<double> peaks, notches; // Hz
    };
    const Case cases[] = {
        {false, {1000, 2000, 3000, 4000}, {500, 1500, 2500, 3500}}, // every multiple of the cutoff
        {true, {1000, 3000, 5000}, {2000, 4000, 6000}},             // odd multiples only
    };
    for (const auto& c : cases)
    {
        auto s = settings(0, 1.0f);
        s.negativePolarity = c.negative;
        // 65536 samples: at 1000 Hz the delay is 48 samples, so about 1365 trips round a 0.97
        // loop, long enough for the ringing to die away.
        const auto h = impulseResponse(FilterModel::Comb, s, 1 << 16);
        for (double hz : c.peaks)
            EXPECT_NEAR(toDb(impulseGain(h, hz / fs)), peakDb, 0.05) << c.negative << " peak " << hz;
        for (double hz : c.notches)
            EXPECT_NEAR(toDb(impulseGain(h, hz / fs)), notchDb, 0.05) << c.negative << " notch " << hz;
    }

    // A fractional delay (700 Hz: 68.57 samples) is interpolated: the peak stays at the cutoff.
    const auto h = impulseResponse(FilterModel::Comb, settings(0, 1.0f, 700.0f), 1 << 16);
    const double at700 = toDb(impulseGain(h, 700.0 / fs));
    EXPECT_NEAR(at700, peakDb, 1.0);
    EXPECT_GT(at700, toDb(impulseGain(h, 690.0 / fs)));
    EXPECT_GT(at700, toDb(impulseGain(h, 710.0 / fs)));
}

TEST(FilterModels, CombDelayAndLineSizes)
{
    CombFilter comb;
    comb.prepare(48000.0);
    EXPECT_EQ(comb.line.size(), 4096u); // 2408 rounded up
    auto s = settings(0, 1.0f, 100.0f);
    // The delay is the sample rate over the cutoff, 48000 / 100 = 480. Negative polarity halves it
    // to 240, which moves the peaks to odd multiples.
    EXPECT_EQ(combDelaySamples(comb, s), 480.0f);
    s.negativePolarity = true;
    EXPECT_EQ(combDelaySamples(comb, s), 240.0f);
    comb.setup(s);
    // setup places feedback at its value at once, with no glide; negative polarity flips its sign.
    EXPECT_FLOAT_EQ(comb.feedback.current, -0.97f);

    s = settings(0, 0.0f, 5.0f); // below 10 Hz counts as 10 Hz, then the line bounds the delay
    // 10 Hz would need 4800 samples, which does not fit the 4096-sample line, so the delay stops
    // at 4092.
    EXPECT_EQ(combDelaySamples(comb, s), 4092.0f);
    s.cutoff = 40000.0f; // above 0.45 of the rate
    // The cutoff is limited to 0.45 * 48000 = 21600 Hz, which gives about 2.22 samples.
    EXPECT_NEAR(combDelaySamples(comb, s), 48000.0f / 21600.0f, 1e-5f);

    comb.prepare(192000.0);
    EXPECT_EQ(comb.line.size(), 16384u);
    // A sample rate that is not positive leaves the comb at 48000.
    comb.prepare(-1.0);
    EXPECT_EQ(comb.sampleRate, 48000.0);
}

TEST(FilterModels, FormantPeaksSitOnTheVowelFormants)
{
    struct Case
    {
        float cutoff;
        double f1, f2, f3;
    };
    // Cutoffs on a log scale from 20 to 20000: 632.46 is their geometric midpoint, and 47.4275 is
    // 20 * 1000^(1/8), where the formants are the geometric means of a and e.
    const Case cases[] = {
        {20.0f, 730, 1090, 2440},   // a
        {632.46f, 270, 2290, 3010}, // i, half way up the knob
        {20000.0f, 300, 870, 2240}, // u
        {47.4275f, std::sqrt(730.0 * 530), std::sqrt(1090.0 * 1840), std::sqrt(2440.0 * 2480)}, // a-e mid
    };
    for (const auto& c : cases)
    {
        const auto f = formantFrequencies(c.cutoff);
        EXPECT_NEAR(f[0], c.f1, c.f1 * 1e-4) << c.cutoff;
        EXPECT_NEAR(f[1], c.f2, c.f2 * 1e-4) << c.cutoff;
        EXPECT_NEAR(f[2], c.f3, c.f3 * 1e-4) << c.cutoff;

        // The response peaks within 1.5 % of each formant (quality 20 at full resonance).
        const auto h = impulseResponse(FilterModel::Formant, settings(0, 1.0f, c.cutoff));
        for (double formant : {c.f1, c.f2, c.f3})
        {
            double bestHz = 0.0, best = 0.0;
            // Sweeps ±6 % in 0.3 % steps, fine enough to find a peak to within the 1.5 %
            // tolerance.
            for (double hz = formant * 0.94; hz <= formant * 1.06; hz *= 1.003)
            {
                const double g = impulseGain(h, hz / fs);
                if (g > best)
                {
                    best = g;
                    bestHz = hz;
                }
            }
            EXPECT_NEAR(bestHz, formant, formant * 0.015) << c.cutoff;
        }
    }
}

TEST(FilterModels, FormantLevelCompensation)
{
    // The bands pass their centre at about unity; compensation adds 17.6 dB at resonance 0 and
    // 29.6 dB at resonance 1.
    struct Case
    {
        float resonance;
        double makeupDb;
    };
    for (const auto& c : {Case{0.0f, 17.6}, Case{1.0f, 29.6}})
    {
        EXPECT_NEAR(toDb(formantLevelGain(c.resonance)), c.makeupDb, 1e-9);
        // Cutoff 20 selects vowel a, so its 730 Hz first formant is measured.
        const auto plain = impulseResponse(FilterModel::Formant, settings(0, c.resonance, 20.0f, false));
        const auto made = impulseResponse(FilterModel::Formant, settings(0, c.resonance, 20.0f, true));
        const double plainDb = toDb(impulseGain(plain, 730.0 / fs));
        EXPECT_NEAR(plainDb, 0.0, 1.5) << c.resonance;
        // Taking the difference removes the band's own gain, leaving only the makeup.
        EXPECT_NEAR(toDb(impulseGain(made, 730.0 / fs)) - plainDb, c.makeupDb, 0.01) << c.resonance;
    }
}

TEST(FilterModels, TanhPadeSaturator)
{
    // The approximation reaches exactly ±1 by 4.98 and is exactly 0 at 0.
    EXPECT_EQ(tanhPade(4.98f), 1.0f);
    EXPECT_EQ(tanhPade(-4.98f), -1.0f);
    EXPECT_EQ(tanhPade(0.0f), 0.0f);
    float previous = -1.0f;
    for (float x = -6.0f; x <= 6.0f; x += 0.01f)
    {
        const float y = tanhPade(x);
        // Checks that the function is odd, monotone and within 1e-3 of tanh, for both the float
        // and double overloads.
        EXPECT_EQ(tanhPade(-x), -y);
        EXPECT_GE(y, previous) << x;
        EXPECT_NEAR(y, std::tanh(x), 1e-3f) << x;
        EXPECT_NEAR(tanhPade(static_cast<double>(x)), std::tanh(static_cast<double>(x)), 1e-3) << x;
        previous = y;
    }

    // Drive saturates loud inputs and leaves quiet ones alone.
    EXPECT_NEAR(driveInput(1e-4f, 1.0f), 1e-4f, 1e-9f);
    EXPECT_NEAR(driveInput(10.0f, 1.0f), 0.1f, 1e-7f);
    EXPECT_EQ(driveInput(0.7f, 0.0f), 0.7f);
}
} // namespace
