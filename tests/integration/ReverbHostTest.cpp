#include "EffectHostFixture.h"
#include "support/TestConstants.h"

#include <complex>

// The reverb as a host hears it: a burst of noise and the tail the reverb adds to it, measured
// against the same render without the reverb.
namespace
{
using vf::test::Channels;
using Settings = std::vector<std::pair<std::string, std::string>>;

using vf::test::pi;
constexpr int primes[16] = {1399, 1511, 1637, 1777, 1913, 2081, 2251, 2447,
                            2647, 2879, 3109, 3373, 3659, 3967, 4297, 4657};

/** Both channels through a band-pass of Q 4 around hz (the cookbook's 0 dB peak design). */
Channels bandPassed(const Channels& y, double hz, double rate)
{
    const double w = 2.0 * pi * hz / rate, alpha = std::sin(w) / 8.0, a0 = 1.0 + alpha;
    const double b0 = alpha / a0, a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
    Channels out = y;
    for (auto& ch : out)
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (auto& v : ch)
        {
            const double x = v, r = b0 * (x - x2) - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = r;
            v = (float) r;
        }
    }
    return out;
}

/** The slope in dB per second of a straight line fitted to (time, level) points. */
double slopeOf(const std::vector<std::pair<double, double>>& points)
{
    double n = 0.0, st = 0.0, sl = 0.0, stt = 0.0, stl = 0.0;
    for (const auto& [t, level] : points)
    {
        n += 1.0;
        st += t;
        sl += level;
        stt += t * t;
        stl += t * level;
    }
    return (n * stl - st * sl) / (n * stt - st * st);
}

/** The time for 60 dB of a tail that has died away by the end of y: the energy still to come at
    each sample (both channels), fitted from 5 to 25 dB below its start. */
double decaySeconds(const Channels& y, double rate)
{
    std::vector<double> remaining(y[0].size() + 1, 0.0);
    for (size_t n = y[0].size(); n-- > 0;)
        remaining[n] = remaining[n + 1] + (double) y[0][n] * y[0][n] + (double) y[1][n] * y[1][n];
    std::vector<std::pair<double, double>> points;
    for (size_t n = 0; n < y[0].size(); n += 48)
    {
        const double level = vf::test::dbOf(remaining[n] / remaining[0]);
        if (level <= -5.0 && level >= -25.0)
            points.emplace_back((double) n / rate, level);
    }
    return -60.0 / slopeOf(points);
}

/** The designed decay time at a frequency for a line of the mean length: the three bands' gains
    through the crossover one-poles, as one pass of the network sets them. */
double designedDecay(double hz, double decay, double damping, double rate)
{
    double length = 0.0;
    for (int p : primes)
        length += p / 16.0;
    const auto band = [&](double t60) { return std::pow(10.0, -3.0 * length / (t60 * rate)); };
    const auto onePole = [&](double fc)
    {
        const double c = 1.0 - std::exp(-2.0 * pi * fc / rate);
        return c / (1.0 - (1.0 - c) * std::polar(1.0, -2.0 * pi * hz / rate));
    };
    const auto low = onePole(250.0), upper = onePole(4000.0);
    const double high = std::max(0.1, (1.0 - 0.8 * damping) * decay);
    const double g = std::abs(low * band(1.1 * decay) + (upper - low) * band(decay) + (1.0 - upper) * band(high));
    return -3.0 * length / (rate * std::log10(g));
}

class ReverbHostTest : public vf::test::EffectHostFixture
{
protected:
    /** A fresh burst instance with the reverb at full mix and these settings, rendered. */
    Channels play(const Settings& settings, bool reverbOn, double seconds, double burstLength = 0.01)
    {
        freshBurst();
        set("fx_reverb_mix", 100.0);
        for (const auto& [id, value] : settings)
            set(id, value);
        set("fx_reverb_on", reverbOn ? "on" : "off");
        return playBurst(seconds, burstLength);
    }

    /** What the reverb adds to the burst, for settings of the reverb alone. */
    Channels wetBurst(const Settings& settings, double seconds, double burstLength = 0.01)
    {
        const auto& reference = dryBurst(seconds, burstLength);
        return vf::test::difference(play(settings, true, seconds, burstLength), reference);
    }

    /** The wet tail from the end of a 10 ms burst on. */
    static Channels tailOf(const Channels& wet)
    {
        Channels tail;
        for (const auto& ch : wet)
            tail.emplace_back(ch.begin() + (std::ptrdiff_t)(burstFirst + 480), ch.end());
        return tail;
    }
};

size_t firstSounding(const Channels& y)
{
    for (size_t n = 0; n < y[0].size(); ++n)
        if (y[0][n] != 0.0f || y[1][n] != 0.0f)
            return n;
    return y[0].size();
}

TEST_F(ReverbHostTest, TailStartsAfterThePreDelayAndTheShortestLine)
{
    struct Case
    {
        const char* size;
        const char* preDelay;
        double shortest, preSamples;
    };
    // The shortest line is 1399 samples at size 50, half of it at 0 and 1.5 times at 100.
    const Case cases[] = {
        {"100", "0.2", 2099.0, 9600.0}, // the longest first: the dry render is made once
        {"50", "0.01", 1399.0, 480.0},
        {"50", "0", 1399.0, 0.0},
        {"0", "0.05", 700.0, 2400.0},
    };
    for (const auto& c : cases)
    {
        const auto wet = wetBurst({{"fx_reverb_size", c.size}, {"fx_reverb_predelay", c.preDelay}},
                                  0.06 + (c.shortest + c.preSamples) / fs);
        const double onset = (double) firstSounding(wet) - (double) firstSounding(dry);
        // The line's read swings 0.3 ms (14.4 samples) either way, and the interpolation
        // reaches one sample nearer.
        const double expected = c.preSamples + c.shortest;
        EXPECT_GE(onset, expected - 16.0) << c.size << " " << c.preDelay;
        EXPECT_LE(onset, expected + 15.0) << c.size << " " << c.preDelay;
    }
}

TEST_F(ReverbHostTest, BandsDieAwayInTheirDecayTimesAndDampingShortensTheHighs)
{
    struct Case
    {
        double decay, damping;
    };
    // Measured in bands: the modulated lines' interpolation takes a little more from the highest
    // frequencies on every pass, beside what the decay sets.
    const Case cases[] = {{0.5, 0.0}, {1.0, 0.0}, {2.0, 0.0}, {2.0, 0.5}, {2.0, 1.0}};
    for (const auto& c : cases)
    {
        const auto wet = wetBurst({{"fx_reverb_decay", std::to_string(c.decay)},
                                   {"fx_reverb_damp", std::to_string(c.damping * 100.0)},
                                   {"fx_reverb_predelay", "0"}},
                                  0.2 + 0.8 * c.decay);
        for (const double hz : {1000.0, 8000.0})
        {
            const double measured = decaySeconds(bandPassed(tailOf(wet), hz, fs), fs);
            const double designed = designedDecay(hz, c.decay, c.damping, fs);
            EXPECT_NEAR(measured / designed, 1.0, 0.1) << hz << " Hz decay " << c.decay << " damping " << c.damping;
        }
    }
}

TEST_F(ReverbHostTest, ReturnFollowsSpaceWhileVirenIsOn)
{
    struct Case
    {
        bool viren;
        double space, gain;
    };
    const Case cases[] = {{true, 15.0, 0.5}, {true, 45.0, 1.5},  {true, 60.0, 2.0},
                          {true, 90.0, 2.0}, {false, 15.0, 1.0}, {false, 90.0, 1.0}};
    for (const bool viren : {true, false})
    {
        // VIREN changes the dry sound too, so each state has its own.
        const Settings placed{{"viren_on", viren ? "on" : "off"}};
        const auto voices = play(placed, false, 0.3);
        const auto heard = [&](double space)
        {
            auto settings = placed;
            settings.emplace_back("space", std::to_string(space));
            return vf::test::difference(play(settings, true, 0.3), voices);
        };
        const auto reference = heard(30.0);
        for (const auto& c : cases)
        {
            if (c.viren != viren)
                continue;
            const auto wet = heard(c.space);
            for (size_t ch = 0; ch < 2; ++ch)
            {
                const double gain = vf::test::gainAt(wet[ch], reference[ch], 0.0, 0, wet[ch].size());
                EXPECT_NEAR(gain, c.gain, 1e-4) << "VIREN " << viren << " space " << c.space << " ch " << ch;
            }
        }
    }
}

TEST_F(ReverbHostTest, LongestDecayStillDiesAway)
{
    const auto wet = wetBurst(
        {{"fx_reverb_decay", "20"}, {"fx_reverb_size", "100"}, {"fx_reverb_damp", "0"}, {"fx_reverb_predelay", "0"}},
        2.2, 0.5);
    for (size_t ch = 0; ch < 2; ++ch)
        for (float v : wet[ch])
            ASSERT_TRUE(std::isfinite(v));
    // About 3 dB a second at 1 kHz once the burst is over: levels of 20 ms windows.
    const auto band = bandPassed(wet, 1000.0, fs);
    std::vector<std::pair<double, double>> levels;
    for (size_t start = 28800; start + 960 <= band[0].size(); start += 960)
        levels.emplace_back(start / fs, vf::test::dbOf(vf::test::energy(band[0], start, start + 960) +
                                                       vf::test::energy(band[1], start, start + 960)));
    const double falling = -slopeOf(levels);
    EXPECT_NEAR(falling, 60.0 / designedDecay(1000.0, 20.0, 0.0, fs), 0.5);
}
} // namespace
