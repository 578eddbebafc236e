/*
 * Drives FxCompState through prepare, setParameters and process, building a fresh unit for every
 * case so those calls always come first. The output levels are then compared with values worked
 * out from the static curve and the envelope times. Steady tones check the gain on both channels,
 * including the linked case where the quieter side takes the louder side's gain. Stepped tones
 * check attack and release, while noise and a two-tone mix check that the three-band split sums
 * flat and compresses each band on its own.
 */
#include "fx/FxCompState.h"
#include "FxTestRig.h"
#include "Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>

using vf::synth::CompSettings;
using vf::synth::FxCompState;

namespace
{
using vf::test::rate;

// Decibels to linear amplitude: -20 dB gives 0.1 and -60 dB gives 0.001.
float fromDb(double db)
{
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

CompSettings settings(bool multiBand, float down, float up)
{
    CompSettings s;
    s.multiBand = multiBand;
    s.down = down;
    s.up = up;
    return s;
}

// Feeds both channels in 32-sample blocks, with a shorter last block when the length is not a
// multiple of 32; right must be at least as long as left.
void run(FxCompState& comp, std::vector<float>& left, std::vector<float>& right)
{
    for (size_t i = 0; i < left.size(); i += 32)
        comp.process(left.data() + i, right.data() + i, int(std::min<size_t>(32, left.size() - i)));
}
} // namespace

TEST(FxComp, SteadyLevelsFollowTheStaticCurveOnBothChannelsAlike)
{
    struct Case
    {
        double leftDb, rightDb;
        float down, up;
        double expectedGainDb;
    };
    // The cases imply a downward ratio of 1 + 9 x down and an upward one of 1 + 3 x up. At -10 dB
    // the input is 10 dB over -20, and at 10:1 it ends 1 dB over, a gain of -9 dB. At -60 dB it is
    // 20 dB under -40, and at 4:1 it ends 5 dB under, a gain of +15 dB. At -79 dB the same rule
    // gives +29.25 dB, so the 18 dB cap decides.
    const Case cases[] = {
        {-10, -10, 1.0f, 0.0f, -9.0},              // 10:1 above -20 dB
        {-10, -10, 0.5f, 0.0f, 10.0 / 5.5 - 10.0}, // 5.5:1
        {0, 0, 1.0f, 1.0f, -18.0},
        {-30, -30, 1.0f, 1.0f, 0.0},  // between -40 and -20 dB nothing happens
        {-60, -60, 0.0f, 1.0f, 15.0}, // 4:1 upward below -40 dB
        {-60, -60, 1.0f, 0.5f, 12.0}, // 2.5:1
        {-79, -79, 0.0f, 1.0f, 18.0}, // the boost is capped
        {-81, -81, 0.0f, 1.0f, 0.0},  // and stops below -80 dB
        {-10, -40, 1.0f, 1.0f, -9.0}, // linked: the quiet side takes the loud side's gain
        {-45, -10, 1.0f, 1.0f, -9.0},
    };
    for (const auto& c : cases)
    {
        FxCompState comp;
        comp.prepare(rate);
        comp.setParameters(settings(false, c.down, c.up));
        // The right channel carries the negated level, so its gain has to follow magnitude, not
        // signed value.
        std::vector<float> left(4800, fromDb(c.leftDb)), right(4800, -fromDb(c.rightDb));
        run(comp, left, right);
        EXPECT_NEAR(vf::test::toDb(left.back()), c.leftDb + c.expectedGainDb, 1e-3) << c.leftDb << " / " << c.rightDb;
        EXPECT_NEAR(vf::test::toDb(-right.back()), c.rightDb + c.expectedGainDb, 1e-3)
            << c.leftDb << " / " << c.rightDb;
    }

    FxCompState comp;
    comp.prepare(rate);
    comp.setParameters(settings(false, 1.0f, 1.0f));
    // Exact equality needs every output sample to stay 0 with the upward curve fully engaged.
    std::vector<float> silence(480, 0.0f), other(480, 0.0f);
    run(comp, silence, other);
    EXPECT_EQ(silence, std::vector<float>(480, 0.0f)) << "silence gets no boost";
}

TEST(FxComp, LevelsMoveWithTheAttackAndReleaseTimes)
{
    struct Case
    {
        const char* name;
        double fromDb, toDb;
        int samplesAfterStep;
        double expectedOutDb;
    };
    // The detector is expected to close the 30 dB gap exponentially, ending near -14.06 dB after
    // the attack step and near -18.5 dB after the release step.
    const double attackLevel = -10.0 - 30.0 * std::exp(-2.0);        // two 10 ms time constants
    const double releaseLevel = -40.0 + 30.0 * std::exp(-1.0 / 3.0); // a third of 150 ms
    // Gain of the 10:1 curve for a level above -20 dB. At -14.06 dB it gives about -5.35 dB, so
    // the attack case expects about -15.35 dB out.
    const auto downCurve = [](double level) { return (level + 20.0) / 10.0 - 20.0 - level; };
    const Case cases[] = {
        {"attack", -40.0, -10.0, 960, -10.0 + downCurve(attackLevel)},
        {"release", -10.0, -40.0, 2400, -40.0 + downCurve(releaseLevel)},
        {"primed from the first block after a reset", -10.0, -10.0, 1, -19.0},
    };
    for (const auto& c : cases)
    {
        FxCompState comp;
        comp.prepare(rate);
        CompSettings s = settings(false, 1.0f, 0.0f);
        s.attackMs = 10.0f;
        s.releaseMs = 150.0f;
        comp.setParameters(s);
        const size_t step = 9600;
        std::vector<float> left(step + size_t(c.samplesAfterStep), fromDb(c.toDb));
        std::fill(left.begin(), left.begin() + step, fromDb(c.fromDb));
        auto right = left;
        run(comp, left, right);
        EXPECT_NEAR(vf::test::toDb(left.back()), c.expectedOutDb, 0.01) << c.name;
    }
}

TEST(FxComp, ThreeBandsAtZeroSettingsSumBackToAFlatMagnitude)
{
    FxCompState comp;
    comp.prepare(rate);
    // With both settings at 0 nothing is compressed, so only the split into three bands and their
    // sum shape the output.
    comp.setParameters(settings(true, 0.0f, 0.0f));
    const auto noise = vf::test::whiteNoise(1 << 17, 31);
    auto left = noise, right = noise;
    run(comp, left, right);
    for (double f : {30.0, 150.0, 200.0, 250.0, 700.0, 2000.0, 2500.0, 3000.0, 8000.0, 16000.0})
    {
        // The estimate loses a little to the crossovers' group delay; a sum out of phase would
        // dip by several dB around 200 Hz and 2.5 kHz.
        EXPECT_NEAR(vf::test::measuredGainDb(noise, left, f, rate), 0.0, 0.05) << f;
        EXPECT_NEAR(vf::test::measuredGainDb(noise, right, f, rate), 0.0, 0.05) << f;
    }
}

TEST(FxComp, ThreeBandsLeaveAQuietBandAloneWhileALoudOneIsTurnedDown)
{
    // A loud 100 Hz tone and a quiet 6 kHz tone: one band compresses the two together, three
    // bands only the low one.
    const size_t length = 48000;
    const auto low = vf::test::sine(length, 100.0, rate, 0.5);
    const auto high = vf::test::sine(length, 6000.0, rate, fromDb(-30.0));
    std::vector<float> input(length);
    for (size_t i = 0; i < length; ++i)
        input[i] = low[i] + high[i];

    const auto gainsDb = [&](bool multiBand)
    {
        FxCompState comp;
        comp.prepare(rate);
        comp.setParameters(settings(multiBand, 1.0f, 0.0f));
        auto left = input, right = input;
        run(comp, left, right);
        // Only the last 24000 samples are measured, after the gain has settled. Each gain is the
        // output amplitude over the input amplitude at that frequency.
        const size_t tail = 24000;
        const float* in = input.data() + length - tail;
        const float* out = left.data() + length - tail;
        return std::make_pair(vf::test::toDb(vf::test::amplitudeAt(out, tail, 100.0, rate) /
                                             vf::test::amplitudeAt(in, tail, 100.0, rate)),
                              vf::test::toDb(vf::test::amplitudeAt(out, tail, 6000.0, rate) /
                                             vf::test::amplitudeAt(in, tail, 6000.0, rate)));
    };
    const auto single = gainsDb(false);
    const auto multi = gainsDb(true);
    // The loud 100 Hz tone is pulled down by more than 6 dB either way. Only the three-band path
    // leaves the 6 kHz tone within 0.1 dB of its level.
    EXPECT_LT(single.first, -6.0);
    EXPECT_NEAR(single.second, single.first, 0.5) << "one band: one gain for everything";
    EXPECT_LT(multi.first, -6.0);
    EXPECT_NEAR(multi.second, 0.0, 0.1) << "three bands: the quiet band keeps its level";
}
