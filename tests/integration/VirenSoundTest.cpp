#include "harness/PluginHarness.h"
#include "support/AudioChannels.h"
#include "support/TestConstants.h"
#include "support/TestEnvironment.h"
#include "synth/FilterResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

// VIREN placement as a host hears it: the far ear's delay and level as the point moves left and
// right, level and brightness falling with distance, the on/off crossfade and the unison sides.
// The delay and reverb are switched off so the placement is heard alone.
namespace
{
using vf::test::fs;
using vf::test::pi;

using vf::test::Channels;

/** Interaural delay in samples for azimuth x: a 0.09 m head, sound at 343 m/s. */
double interauralDelay(double x)
{
    const double theta = x * pi / 2.0;
    return (std::sin(theta) + theta) * 0.00026239067665301263 * fs;
}

/** Overall level of the main path at distance d: the input factor 1/(2d + 1) times the main gain. */
double mainLevel(double d)
{
    const double main = d >= 0.3 ? 1.35 * (1.0 - 0.85 * d)
                                 : 1.35 * (2.0 * d + 1.0) * 0.465625 * std::pow(10.0, (0.3 - d) * 2.0 / 0.3 / 20.0);
    return main / (2.0 * d + 1.0);
}

/** Magnitude of the air low-pass at distance d and a frequency in Hz. */
double airGain(double d, double hz)
{
    const double c = 1.0 - std::exp(-2.0 * pi * std::min(0.45 * fs, 20000.0 * std::pow(0.2, d)) / fs);
    return c / std::abs(1.0 - (1.0 - c) * std::polar(1.0, -2.0 * pi * hz / fs));
}

/** Power in dB around a frequency, averaged over a few neighbouring frequencies. */
double bandDb(const std::vector<float>& y, double hz, size_t start)
{
    double sum = 0.0;
    for (double f : {0.94, 0.97, 1.0, 1.03, 1.06})
        sum += vf::test::bandPower(y, hz * f / fs, start);
    return 10.0 * std::log10(sum / 5.0 + 1e-30);
}

/** The lag (samples, positive when the left channel is later) at which the channels correlate best. */
double lagOf(const Channels& y, size_t start, size_t length, int maxLag)
{
    std::vector<double> r((size_t) (2 * maxLag + 1));
    for (int k = -maxLag; k <= maxLag; ++k)
    {
        double sum = 0.0;
        for (size_t n = start; n < start + length; ++n)
            sum += (double) y[0][(size_t) ((int) n + k)] * y[1][n];
        r[(size_t) (k + maxLag)] = sum;
    }
    const auto best = (int) (std::max_element(r.begin() + 1, r.end() - 1) - r.begin());
    const double a = r[(size_t) best - 1], b = r[(size_t) best], c = r[(size_t) best + 1];
    return best - maxLag + 0.5 * (a - c) / (a - 2.0 * b + c);
}

double rms(const std::vector<float>& y, size_t start, size_t end)
{
    double sum = 0.0;
    for (size_t n = start; n < end; ++n)
        sum += (double) y[n] * y[n];
    return std::sqrt(sum / (double) (end - start));
}

using vf::test::largestStep;

class VirenSoundTest : public ::testing::Test
{
protected:
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    std::unique_ptr<vf::harness::HostedPlugin> host;

    /** A fresh instance with VIREN on at (x, y) in percent and the delay and reverb off. */
    void freshPlacement(double x, double y)
    {
        juce::String error;
        host = vf::harness::HostedPlugin::load(vf::test::pluginBundle(), fs, 256, error);
        ASSERT_NE(host, nullptr) << error;
        set("FX VIREN DELAY ON", 0.0);
        set("FX REVERB ON", 0.0);
        set("VIREN", 1.0);
        set("VIREN X", (x + 100.0) / 200.0);
        set("VIREN Y", y / 100.0);
    }

    /** Unfiltered white noise as the only source, so every band is heard. */
    void noiseOnly()
    {
        set("OSC A ON", 0.0);
        set("FILTER 1 ON", 0.0);
        set("NOISE ON", 1.0);
        set("NOISE LEVEL", 1.0);
        set("NOISE ROUTE", 1.0); // DIRECT
    }

    void set(const juce::String& name, double normalised)
    {
        auto* p = host->findParameter(name);
        ASSERT_NE(p, nullptr) << name;
        p->setValueNotifyingHost((float) normalised);
    }

    Channels render(const juce::MidiMessageSequence& sequence, double seconds)
    {
        return vf::test::stereoChannels(host->render(sequence, seconds));
    }

    Channels play(double seconds) { return render(vf::harness::notesToSequence({{57, 0.0, 10.0, 100}}), seconds); }
};

TEST_F(VirenSoundTest, MovingThePointDelaysAndLowersTheFarEar)
{
    for (double x : {-1.0, -0.5, 0.0, 0.5, 1.0})
    {
        freshPlacement(100.0 * x, 0.0);
        noiseOnly();
        const auto y = play(1.0);

        // Far ear down by |x| / 2 and late by the head's delay; the near ear keeps 1 sample.
        const double farDb = 20.0 * std::log10(1.0 - std::abs(x) / 2.0);
        const double expectedLevel = x > 0.0 ? farDb : -farDb;
        const double expectedLag = std::max(1.0, interauralDelay(x)) - std::max(1.0, interauralDelay(-x));
        EXPECT_NEAR(bandDb(y[0], 200.0, 4800) - bandDb(y[1], 200.0, 4800), expectedLevel, 0.3) << "x " << x;
        EXPECT_NEAR(lagOf(y, 4800, 24000, 48), expectedLag, 0.5) << "x " << x;
    }
}

TEST_F(VirenSoundTest, FarPlacementIsQuieterAndDarker)
{
    struct Heard
    {
        double low, high;
    };
    auto at = [this](double distance)
    {
        freshPlacement(0.0, 100.0 * distance);
        noiseOnly();
        // The right ear at x = 0 passes straight through: only the distance shapes it.
        const auto y = play(1.0)[1];
        return Heard{bandDb(y, 200.0, 4800), bandDb(y, 12000.0, 4800)};
    };
    const auto near = at(0.0);
    for (double d : {0.3, 0.6, 1.0})
    {
        const auto far = at(d);
        const double levelDb = 20.0 * std::log10(mainLevel(d) / mainLevel(0.0));
        const double darkerDb = 20.0 * std::log10(airGain(d, 12000.0) / airGain(0.0, 12000.0));
        EXPECT_NEAR(far.low - near.low, levelDb, 0.3) << "d " << d;
        EXPECT_NEAR((far.high - far.low) - (near.high - near.low), darkerDb, 0.5) << "d " << d;
        EXPECT_LT(far.low, near.low) << "d " << d;
        EXPECT_LT(far.high - far.low, near.high - near.low) << "d " << d;
    }
}

TEST_F(VirenSoundTest, SwitchingCrossfadesOverTwentyMillisecondsWithoutAClick)
{
    // A pure sine (the sub an octave down, no filter), its place far right: its own steps are
    // small and even, and the place halves and delays the left channel.
    auto sineAt = [this](bool virenOn)
    {
        freshPlacement(100.0, 0.0);
        set("VIREN", virenOn ? 1.0 : 0.0);
        set("OSC A ON", 0.0);
        set("SUB ON", 1.0);
        set("SUB LEVEL", 1.0);
        set("SUB ROUTE", 1.0); // DIRECT
    };
    const auto fade = (size_t) (0.02 * fs);
    for (bool turningOn : {true, false})
    {
        sineAt(turningOn);
        const auto settledRender = play(0.7);

        sineAt(!turningOn);
        const auto before = play(0.5);
        set("VIREN", turningOn ? 1.0 : 0.0);
        const auto after = render({}, 0.2);
        const char* what = turningOn ? "on" : "off";

        for (size_t ch = 0; ch < 2; ++ch)
        {
            const float steady = largestStep(before[ch], 12000, before[ch].size());
            const float settled = largestStep(after[ch], 2 * fade, after[ch].size());
            const float switching = largestStep(after[ch], 0, 2 * fade);
            ASSERT_GT(steady, 1e-4f);
            EXPECT_LT(switching, 1.2f * std::max(steady, settled)) << what << " ch " << ch;

            // Against a render that was in the new state all along: apart until the fade ends.
            const size_t offset = before[ch].size();
            float peak = 0.0f;
            size_t lastApart = 0;
            for (size_t n = 0; n < after[ch].size(); ++n)
                peak = std::max(peak, std::abs(settledRender[ch][offset + n]));
            for (size_t n = 0; n < after[ch].size(); ++n)
                if (std::abs(after[ch][n] - settledRender[ch][offset + n]) > 0.01f * peak)
                    lastApart = n;
            EXPECT_GT(lastApart, fade * 8 / 10) << what << " ch " << ch;
            EXPECT_LE(lastApart, fade + 32) << what << " ch " << ch;
        }
    }
}

TEST_F(VirenSoundTest, UnisonSidesSpreadAroundThePoint)
{
    struct Case
    {
        int unison;
        double spread;
        double x;
        bool apart;       // the two channels carry different sides
        double balanceDb; // left against right, roughly
    };
    const Case cases[] = {
        {1, 100.0, 0.0, false, 0.0}, // one copy: both sides sit on the point whatever the spread
        {2, 0.0, 0.0, false, 0.0},   // no spread: both sides on the point
        {2, 100.0, 0.0, true, 0.0},  // sides at -0.4 and 0.4: apart, balanced around the point
        {2, 100.0, 50.0, true, -2.0} // sides at 0.1 and 0.9: the whole pair to the right
    };
    for (const auto& c : cases)
    {
        freshPlacement(c.x, 30.0);
        set("OSC A UNISON", (c.unison - 1) / 15.0);
        set("UNISON SPREAD", c.spread / 100.0);
        const auto y = play(1.0);

        std::vector<float> difference(y[0].size());
        for (size_t n = 0; n < difference.size(); ++n)
            difference[n] = y[0][n] - y[1][n];
        const size_t start = 4800, end = y[0].size();
        const double differenceDb = 20.0 * std::log10(rms(difference, start, end) / rms(y[1], start, end));
        const double balanceDb = 20.0 * std::log10(rms(y[0], start, end) / rms(y[1], start, end));
        const std::string where =
            "unison " + std::to_string(c.unison) + " spread " + std::to_string(c.spread) + " x " + std::to_string(c.x);
        if (c.apart)
            EXPECT_GT(differenceDb, -10.0) << where;
        else
            EXPECT_LT(differenceDb, -30.0) << where;
        EXPECT_NEAR(balanceDb, c.balanceDb, 1.0) << where;
    }
}
} // namespace
