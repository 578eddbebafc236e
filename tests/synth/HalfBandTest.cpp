#include "dsp/Decimator2x.h"
#include "dsp/HalfBandFilter.h"

#include "FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace vf::dsp;
using vf::test::toDb;
using vf::test::toneAmplitude;
using vf::test::toneAmplitudes;
using vf::test::twoPi;

constexpr size_t settle = 4096;
constexpr size_t measure = 4096;

std::vector<float> sine(double freq, size_t length)
{
    std::vector<float> x(length);
    for (size_t n = 0; n < length; ++n)
        x[n] = static_cast<float>(std::sin(twoPi * freq * static_cast<double>(n)));
    return x;
}

/** Gain of a halving at an input frequency f (cycles per input sample); the output tone is at 2f
    cycles per output sample, aliased when f is above a quarter. */
template <typename Halve> double halvingGain(Halve&& halve, double f)
{
    const auto in = sine(f, 2 * (settle + measure));
    std::vector<float> out(settle + measure);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = halve(in[2 * i], in[2 * i + 1]);
    return toneAmplitude(out, settle, 2.0 * f);
}

template <size_t N> double halfBandGain(double f)
{
    HalfBandFilter<N> filter;
    return halvingGain([&](float x0, float x1) { return filter.decimate(x0, x1); }, f);
}

double decimatorGain(double f)
{
    Decimator2x filter;
    return halvingGain(
        [&](float x0, float x1)
        {
            filter.processSample(x0);
            return static_cast<float>(filter.processSample(x1));
        },
        f);
}

struct Band
{
    const char* name;
    double (*gain)(double);
    double passEdge;   // fraction of the higher rate
    double passRipple; // dB
    double stopEdge;
    double stopDepth; // dB
};

const Band bands[] = {
    {"halfBandCoefs8", &halfBandGain<8>, 0.23, 0.0001, 0.28, 100.0},
    {"halfBandCoefs5", &halfBandGain<5>, 0.21, 0.0002, 0.32, 96.0},
    {"Decimator2x", &decimatorGain, 0.208, 0.01, 0.24, 87.0},
};

TEST(RateChangeFilters, PassBandRippleAndStopBandDepth)
{
    for (const auto& band : bands)
    {
        SCOPED_TRACE(band.name);
        double worstRipple = 0.0;
        for (int i = 0; i <= 20; ++i)
        {
            const double f = 0.002 + (band.passEdge - 0.002) * i / 20.0;
            worstRipple = std::max(worstRipple, std::abs(toDb(band.gain(f))));
        }
        EXPECT_LE(worstRipple, band.passRipple);

        double shallowest = -1000.0;
        for (int i = 0; i <= 20; ++i)
        {
            const double f = band.stopEdge + (0.4995 - band.stopEdge) * i / 20.0;
            shallowest = std::max(shallowest, toDb(band.gain(f)));
        }
        EXPECT_LE(shallowest, -band.stopDepth);
    }

    // Half-band filters are power complementary about a quarter of the higher rate, where they are
    // therefore 3 dB down.
    for (double f : {0.2, 0.24, 0.249})
    {
        EXPECT_NEAR(std::pow(halfBandGain<8>(f), 2) + std::pow(halfBandGain<8>(0.5 - f), 2), 1.0, 1e-6) << f;
        EXPECT_NEAR(std::pow(halfBandGain<5>(f), 2) + std::pow(halfBandGain<5>(0.5 - f), 2), 1.0, 1e-6) << f;
    }
    // A full-scale sine at 0.375 of the doubled rate leaves the decimator at least 87 dB down.
    EXPECT_LE(toDb(decimatorGain(0.375)), -87.0);
}

TEST(RateChangeFilters, UnityGainAtDc)
{
    HalfBandFilter<8> up8;
    HalfBandFilter<5> up5, down5;
    HalfBandFilter<8> down8;
    Decimator2x decimator;
    float y0 = 0, y1 = 0, z0 = 0, z1 = 0, d8 = 0, d5 = 0;
    double d = 0;
    for (int i = 0; i < 2000; ++i)
    {
        up8.upsample(1.0f, y0, y1);
        up5.upsample(1.0f, z0, z1);
        d8 = down8.decimate(1.0f, 1.0f);
        d5 = down5.decimate(1.0f, 1.0f);
        decimator.processSample(1.0);
        d = decimator.processSample(1.0);
    }
    for (double v : {double(y0), double(y1), double(z0), double(z1), double(d8), double(d5), d})
        EXPECT_NEAR(v, 1.0, 1e-6);
}

TEST(RateChangeFilters, UpsamplingKeepsTheToneAndRejectsItsImage)
{
    // A tone at g cycles per input sample comes out at g / 2 of the doubled rate; its image at
    // 0.5 - g / 2 must sit in the stop band.
    for (double g : {0.05, 0.2, 0.4, 0.44})
    {
        HalfBandFilter<8> filter;
        const auto in = sine(g, settle + measure);
        std::vector<float> out(2 * in.size());
        for (size_t i = 0; i < in.size(); ++i)
            filter.upsample(in[i], out[2 * i], out[2 * i + 1]);
        const auto amps = toneAmplitudes(out, 2 * settle, {g / 2.0, 0.5 - g / 2.0});
        EXPECT_NEAR(toDb(amps[0]), 0.0, 0.0001) << g;
        EXPECT_LE(toDb(amps[1]), -100.0) << g;
    }
}

TEST(RateChangeFilters, StereoBlockFormsKeepChannelsApart)
{
    const auto left = sine(0.01, 256);
    const auto right = sine(0.3, 256);

    HalfBandFilter<5> hl, hr, mono;
    std::vector<float> outL(128, -7.0f), outR(128, -7.0f);
    halfBandDecimate(hl, hr, left.data(), right.data(), outL.data(), outR.data(), 0);
    EXPECT_EQ(outL[0], -7.0f); // n = 0 writes nothing
    EXPECT_EQ(hl.prevIn[0], 0.0);
    halfBandDecimate(hl, hr, left.data(), right.data(), outL.data(), outR.data(), 128);
    for (size_t i = 0; i < 128; ++i)
        ASSERT_EQ(outL[i], mono.decimate(left[2 * i], left[2 * i + 1])) << i;

    Decimator2x dl, dr, dmono;
    Decimator2x::processBlock(dl, dr, left.data(), right.data(), outL.data(), outR.data(), 128);
    for (size_t i = 0; i < 128; ++i)
    {
        dmono.processSample(left[2 * i]);
        ASSERT_EQ(outL[i], static_cast<float>(dmono.processSample(left[2 * i + 1]))) << i;
    }
    // The right channel carried a tone in the stop band: after the transient it is gone.
    EXPECT_LT(std::abs(outR[127]), 1e-3f);

    dl.reset();
    EXPECT_EQ(dl.s1[0], 0.0);
    EXPECT_EQ(dl.s2[5], 0.0);
}
} // namespace
