#include "support/TestConstants.h"
#include "synth/SpatialRenderer.h"

#include "FilterResponse.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>
#include <numeric>
#include <utility>
#include <vector>

namespace
{
using namespace vf::synth;
using vf::test::impulseGain;
using vf::test::toDb;

using vf::test::fs;
using vf::test::pi;

struct Outputs
{
    std::vector<float> mainLeft, mainRight, sendLeft, sendRight;
};

/** Renders an input through a renderer held at (x, d), in 32-sample control blocks. */
Outputs render(SpatialRenderer& r, const std::vector<float>& input, double x, double d)
{
    Outputs o;
    for (auto* v : {&o.mainLeft, &o.mainRight, &o.sendLeft, &o.sendRight})
        v->assign(input.size(), 0.0f);
    for (size_t start = 0; start + 32 <= input.size(); start += 32)
    {
        r.place(x, d);
        r.process(&input[start], 32, 0, &o.mainLeft[start], &o.mainRight[start], &o.sendLeft[start],
                  &o.sendRight[start]);
    }
    return o;
}

Outputs impulseAt(double x, double d, size_t length = 512)
{
    SpatialRenderer r;
    r.prepare(fs);
    std::vector<float> in(length, 0.0f);
    in[0] = 1.0f;
    return render(r, in, x, d);
}

double centroid(const std::vector<float>& h)
{
    double moment = 0.0, sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
    {
        moment += static_cast<double>(n) * h[n];
        sum += h[n];
    }
    return moment / sum;
}

double dcGain(const std::vector<float>& h)
{
    return std::accumulate(h.begin(), h.end(), 0.0);
}

TEST(SpatialFir, HeadShadowAndPassThroughFilters)
{
    struct Case
    {
        double angle;
        double hz;
        double expectedDb, tolerance;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0, 1e-5},
        {0.0, 10000.0, 0.0, 0.01},
        {0.0, 20000.0, 0.0, 0.01}, // straight ahead: clear
        {pi / 4, 0.0, 0.0, 1e-5},
        {pi / 2, 0.0, 0.0, 1e-5},
        // At the side a 32-tap low-pass at 1500 Hz: its skirt is wide, 3 dB down near 1.3 kHz,
        // about 4 dB at 1500 Hz and at least 40 dB from 4 kHz up.
        {pi / 2, 500.0, -0.45, 0.05},
        {pi / 2, 1500.0, -4.14, 0.05},
        {pi / 2, 3000.0, -19.1, 0.1},
    };
    for (const auto& c : cases)
    {
        std::vector<float> taps(spatialFirTaps);
        makeHeadShadowFir(fs, c.angle, taps.data());
        EXPECT_NEAR(toDb(impulseGain(taps, c.hz / fs)), c.expectedDb, c.tolerance) << c.angle << " " << c.hz;
        // Linear phase about the centre tap: every filter delays by 16 samples.
        for (int k = 1; k < spatialFirCentre; ++k)
            EXPECT_FLOAT_EQ(taps[static_cast<size_t>(spatialFirCentre + k)],
                            taps[static_cast<size_t>(spatialFirCentre - k)]);
    }
    std::vector<float> side(spatialFirTaps);
    makeHeadShadowFir(fs, pi / 2, side.data());
    for (double hz = 4000.0; hz < 24000.0; hz += 250.0)
        EXPECT_LT(toDb(impulseGain(side, hz / fs)), -40.0) << hz;

    // The shadow deepens as the source turns aside.
    std::vector<float> half(spatialFirTaps);
    makeHeadShadowFir(fs, pi / 4, half.data());
    EXPECT_GT(impulseGain(half, 4000.0 / fs), impulseGain(side, 4000.0 / fs) * 2.0);

    float pass[spatialFirTaps];
    makePassThroughFir(pass);
    float samples[spatialFirTaps];
    for (int i = 0; i < spatialFirTaps; ++i)
        samples[i] = static_cast<float>(i + 1); // newest last
    EXPECT_EQ(convolve32(&samples[spatialFirTaps - 1], pass), samples[spatialFirTaps - 1 - spatialFirCentre]);
    float ramp[spatialFirTaps];
    for (int i = 0; i < spatialFirTaps; ++i)
        ramp[i] = i == 0 ? 1.0f : (i == 3 ? 0.5f : 0.0f);
    EXPECT_EQ(convolve32(&samples[spatialFirTaps - 1], ramp), 32.0f + 0.5f * 29.0f);
}

TEST(SpatialRenderer, PlacementGainsByDistanceAndSide)
{
    struct Case
    {
        double x, d;
        float leftEar, rightEar, main, send;
    };
    const Case cases[] = {
        {0.0, 0.0, 1.0f, 1.0f, 0.7914f, 1.0f},         {1.0, 0.0, 0.5f, 1.0f, 0.7914f, 1.0f},
        {-0.5, 0.0, 1.0f, 0.75f, 0.7914f, 1.0f},       {0.0, 0.3, 1.0f, 1.0f, 1.00575f, 2.08f},
        {0.0, 0.2999999, 1.0f, 1.0f, 1.00575f, 2.08f}, {0.0, 1.0, 1.0f, 1.0f, 0.2025f, 6.0f},
    };
    for (const auto& c : cases)
    {
        SpatialRenderer r;
        r.prepare(fs);
        r.place(c.x, c.d);
        EXPECT_FLOAT_EQ(r.current.leftEar, c.leftEar) << c.x << " " << c.d;
        EXPECT_FLOAT_EQ(r.current.rightEar, c.rightEar) << c.x << " " << c.d;
        EXPECT_NEAR(r.current.main, c.main, 1e-4f) << c.x << " " << c.d;
        EXPECT_NEAR(r.current.send, c.send, 1e-5f) << c.x << " " << c.d;
        EXPECT_EQ(r.previous.main, r.current.main); // the first placement does not glide
    }

    // Once started, each placement moves 1 - exp(-32 / 24) of the way (0.736 at 48 kHz).
    SpatialRenderer r;
    r.prepare(fs);
    r.place(0.0, 0.0);
    r.place(1.0, 1.0);
    EXPECT_NEAR(r.xSmooth, 0.7364, 1e-4);
    EXPECT_NEAR(r.dSmooth, 0.7364, 1e-4);
    EXPECT_NE(r.previous.main, r.current.main);
    r.reset(); // and a reset takes the next place as it comes
    r.place(-1.0, 0.5);
    EXPECT_EQ(r.xSmooth, -1.0);
}

TEST(SpatialRenderer, InterauralDelayAndLevelsFollowTheSide)
{
    // Sends carry the ear signals: delay 16 (filter) + the ear delay, level = the ear gain.
    for (double x : {-1.0, -0.6, -0.25, 0.0, 0.25, 0.6, 1.0})
    {
        const double theta = x * pi / 2.0;
        const double itd = (std::sin(theta) + theta) * 0.09 / 343.0 * fs;
        const auto o = impulseAt(x, 0.0);
        EXPECT_NEAR(centroid(o.sendLeft), 16.0 + std::max(1.0, itd), 0.01) << x;
        EXPECT_NEAR(centroid(o.sendRight), 16.0 + std::max(1.0, -itd), 0.01) << x;
        EXPECT_NEAR(dcGain(o.sendLeft), x > 0 ? 1.0 - x / 2.0 : 1.0, 1e-4) << x;
        EXPECT_NEAR(dcGain(o.sendRight), x < 0 ? 1.0 + x / 2.0 : 1.0, 1e-4) << x;
        // The main pair adds the same air filter to both ears: the difference in delay stays.
        EXPECT_NEAR(centroid(o.mainLeft) - centroid(o.mainRight), std::max(1.0, itd) - std::max(1.0, -itd), 0.01) << x;
    }

    // Hard right: the left ear is 32.4 samples late and shadowed above 1500 Hz; the right ear is clear.
    const auto o = impulseAt(1.0, 0.0);
    EXPECT_NEAR(centroid(o.sendLeft) - centroid(o.sendRight), (1.0 + pi / 2.0) * 0.00026239 * fs - 1.0, 0.01);
    const double leftTilt = toDb(impulseGain(o.sendLeft, 5000.0 / fs) / dcGain(o.sendLeft));
    const double rightTilt = toDb(impulseGain(o.sendRight, 5000.0 / fs) / dcGain(o.sendRight));
    EXPECT_LT(leftTilt, -30.0);
    EXPECT_NEAR(rightTilt, 0.0, 1e-4);
}

TEST(SpatialRenderer, FarPlacementIsQuieterAndDarker)
{
    // The right ear passes straight through at x = 0: the main path is then just the distance gain
    // and the one-pole air filter, whose cutoff falls from 20 kHz (near) to 4 kHz (far).
    auto airResponse = [](double cutoffHz, double hz)
    {
        const double a = 1.0 - std::exp(-2.0 * pi * cutoffHz / fs);
        const double w = 2.0 * pi * hz / fs;
        return a / std::abs(std::complex<double>(1.0 - (1.0 - a) * std::cos(w), (1.0 - a) * std::sin(w)));
    };
    struct Case
    {
        double d;
        double level; // main gain x input factor 1 / (2d + 1)
        double airCutoff;
    };
    const Case cases[] = {{0.0, 0.79144, 20000.0},
                          {0.5, 1.35 * (1 - 0.425) / 2.0, 20000.0 * std::sqrt(0.2)},
                          {1.0, 0.2025 / 3.0, 4000.0}};
    double previousLevel = 10.0, previousTilt = 10.0;
    for (const auto& c : cases)
    {
        const auto o = impulseAt(0.0, c.d);
        const double level = dcGain(o.mainRight);
        const double tilt = toDb(impulseGain(o.mainRight, 8000.0 / fs) / level);
        EXPECT_NEAR(level, c.level, 1e-4) << c.d;
        EXPECT_NEAR(tilt, toDb(airResponse(c.airCutoff, 8000.0)), 0.01) << c.d;
        EXPECT_LT(level, previousLevel);
        EXPECT_LT(tilt, previousTilt);
        previousLevel = level;
        previousTilt = tilt;
        // The sends grow with distance instead, before the air filter: (d + 1)(2d + 1) / (2d + 1).
        EXPECT_NEAR(dcGain(o.sendRight), c.d + 1.0, 1e-4) << c.d;
    }
}

TEST(SpatialRenderer, MovingThePointGlidesWithoutSteps)
{
    // A constant input while the point swings from hard left to hard right and from near to far
    // and back: every output changes by small steps only.
    SpatialRenderer r;
    r.prepare(fs);
    const std::vector<float> one(32, 1.0f);
    std::vector<float> ml(32), mr(32), sl(32), sr(32);
    float last[4] = {0, 0, 0, 0};
    float largestStep = 0.0f, lowest = 10.0f, highest = -10.0f;
    for (int block = 0; block < 400; ++block)
    {
        const bool swung = (block / 50) % 2 == 1;
        r.place(swung ? 1.0 : -1.0, swung ? 1.0 : 0.0);
        for (auto* v : {&ml, &mr, &sl, &sr})
            std::fill(v->begin(), v->end(), 0.0f);
        r.process(one.data(), 32, 0, ml.data(), mr.data(), sl.data(), sr.data());
        for (int i = 0; i < 32; ++i)
        {
            const float now[4] = {ml[i], mr[i], sl[i] / 6.0f, sr[i] / 6.0f};
            if (block >= 10)
                for (int k = 0; k < 4; ++k)
                    largestStep = std::max(largestStep, std::abs(now[k] - last[k]));
            std::copy(now, now + 4, last);
            lowest = std::min(lowest, ml[i]);
            highest = std::max(highest, ml[i]);
        }
    }
    // Each placement glides over its 32 samples: steps of a few hundredths on a swing of about 0.5.
    EXPECT_LT(largestStep, 0.04f);
    EXPECT_GT(highest - lowest, 0.45f);
}

TEST(SpatialRenderer, ChunksInsideABlockMatchOneWholeBlock)
{
    std::vector<float> in(32 * 20);
    for (size_t n = 0; n < in.size(); ++n)
        in[n] = static_cast<float>(std::sin(0.05 * n) + 0.2 * std::sin(1.3 * n));
    SpatialRenderer whole, split;
    whole.prepare(fs);
    split.prepare(fs);
    std::vector<float> a[4], b[4];
    for (auto& v : a)
        v.assign(in.size(), 0.0f);
    for (auto& v : b)
        v.assign(in.size(), 0.0f);
    for (size_t start = 0; start < in.size(); start += 32)
    {
        const double x = std::sin(0.3 * start / 32.0), d = 0.5 + 0.5 * std::cos(0.2 * start / 32.0);
        whole.place(x, d);
        split.place(x, d);
        whole.process(&in[start], 32, 0, &a[0][start], &a[1][start], &a[2][start], &a[3][start]);
        for (int pos : {0, 5, 17})
        {
            const int n = pos == 0 ? 5 : (pos == 5 ? 12 : 15);
            const size_t at = start + static_cast<size_t>(pos);
            split.process(&in[at], n, pos, &b[0][at], &b[1][at], &b[2][at], &b[3][at]);
        }
    }
    for (int k = 0; k < 4; ++k)
        for (size_t n = 0; n < in.size(); ++n)
            ASSERT_EQ(a[k][n], b[k][n]) << k << " " << n;
}

TEST(SpatialRenderer, SilenceIsSkippedOnceTheTailIsOverAndSoundReturnsAsIfItHadRun)
{
    // Denormals flushed as on the audio thread, so the air state reaches exact zero.
    juce::ScopedNoDenormals noDenormals;
    // A burst, a long silence while the point moves, a burst again: the renderer that skips the
    // silence must give every sample and keep every state value of one that runs in full.
    std::vector<float> in(32 * 400, 0.0f);
    for (size_t n = 0; n < 32 * 20; ++n)
        in[n] = static_cast<float>(std::sin(0.05 * n) + 0.2 * std::sin(1.3 * n));
    for (size_t n = 32 * 300 + 7; n < in.size(); ++n)
        in[n] = static_cast<float>(std::sin(0.07 * n));

    SpatialRenderer skipping, full;
    skipping.prepare(fs);
    full.prepare(fs);
    full.skipsSilence = false;
    std::vector<float> a[4], b[4];
    for (int k = 0; k < 4; ++k)
    {
        a[k].assign(in.size(), 0.0f);
        b[k].assign(in.size(), 0.0f);
    }
    bool silentOnTheWay = false;
    for (size_t start = 0; start < in.size(); start += 32)
    {
        const double x = std::sin(0.02 * start / 32.0), d = 0.5 + 0.5 * std::cos(0.03 * start / 32.0);
        for (auto* r : {&skipping, &full})
            r->place(x, d);
        // Uneven chunks, so sound also returns in the middle of a control block.
        for (const auto& [pos, n] : {std::pair{0, 7}, std::pair{7, 20}, std::pair{27, 5}})
        {
            const size_t at = start + static_cast<size_t>(pos);
            skipping.process(&in[at], n, pos, &a[0][at], &a[1][at], &a[2][at], &a[3][at]);
            full.process(&in[at], n, pos, &b[0][at], &b[1][at], &b[2][at], &b[3][at]);
        }
        silentOnTheWay = silentOnTheWay || skipping.silent();
        ASSERT_EQ(skipping.historyPos, full.historyPos);
        ASSERT_EQ(skipping.left.writeIndex, full.left.writeIndex);
        ASSERT_EQ(skipping.right.delay, full.right.delay);
    }
    EXPECT_TRUE(silentOnTheWay);
    for (int k = 0; k < 4; ++k)
    {
        for (size_t n = 0; n < in.size(); ++n)
            ASSERT_EQ(a[k][n], b[k][n]) << k << " " << n;
        EXPECT_GT(std::abs(a[k].back()) + std::abs(a[k][in.size() - 40]), 0.0f) << k; // it sounds again
        EXPECT_EQ(a[k][32 * 290], 0.0f) << k;                                        // exact zeros meanwhile
    }
}
} // namespace
