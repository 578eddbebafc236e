#include "EffectHostFixture.h"
#include "support/AudioChannels.h"
#include "support/TestConstants.h"

#include <optional>

// The VIREN delay as a host hears it: a burst of noise and its echoes, timed and weighed against
// the same render without the delay.
namespace
{
using vf::test::Channels;
using Settings = std::vector<std::pair<std::string, std::string>>;

using vf::test::pi;

/** Frequency of a sine from its rising zero crossings in y[first, last), interpolated. */
double zeroCrossingHz(const std::vector<float>& y, size_t first, size_t last, double rate)
{
    double firstCrossing = -1.0, lastCrossing = -1.0;
    int count = 0;
    for (size_t n = first + 1; n < last; ++n)
        if (y[n - 1] < 0.0f && y[n] >= 0.0f)
        {
            const double at = (double) n - 1.0 + y[n - 1] / (double) (y[n - 1] - y[n]);
            if (count++ == 0)
                firstCrossing = at;
            lastCrossing = at;
        }
    return count > 1 ? (count - 1) * rate / (lastCrossing - firstCrossing) : 0.0;
}

using vf::test::largestStep;

class VirenDelayHostTest : public vf::test::EffectHostFixture
{
protected:
    /** A fresh burst instance with the delay at full mix and these settings. */
    void freshDelay(const Settings& settings, std::optional<double> bpm = {})
    {
        freshBurst();
        if (bpm)
            host->setTransport(vf::harness::Transport{*bpm, true});
        freshDelaySettings(settings);
        set("fx_delay_on", "on");
    }

    /** The delay at full mix with these settings on the current instance. */
    void freshDelaySettings(const Settings& settings)
    {
        set("fx_delay_mix", 100.0);
        for (const auto& [id, value] : settings)
            set(id, value);
    }

    /** What the delay adds to the burst. */
    Channels wetBurst(const Settings& settings, double seconds, std::optional<double> bpm = {})
    {
        const auto& reference = dryBurst(seconds, burstLength);
        freshDelay(settings, bpm);
        return vf::test::difference(playBurst(seconds, burstLength), reference);
    }

    /** The echo's gain at a lag in ms, against the dry burst. */
    double echoGain(const std::vector<float>& wet, size_t ch, double ms) const
    {
        return vf::test::gainAt(wet, dry[ch], ms * 0.001 * fs, burstFirst, burstFirst + 480);
    }

    double burstLength = 0.01;
};

TEST_F(VirenDelayHostTest, EchoesArriveAtSyncedAndFreeTimes)
{
    struct Case
    {
        const char* what;
        Settings settings;
        double bpm;
        double leftMs, rightMs;
    };
    const Case cases[] = {
        {"1/8 at 120", {{"fx_delay_note", "1/8"}}, 120.0, 250.0, 250.0},
        {"1/16T at 120", {{"fx_delay_note", "1/16T"}}, 120.0, 83.333333, 83.333333},
        {"1/4 at 90", {{"fx_delay_note", "1/4"}}, 90.0, 666.66667, 666.66667},
        {"1/8D at 150", {{"fx_delay_note", "1/8D"}}, 150.0, 300.0, 300.0},
        {"1/16D at 97", {{"fx_delay_note", "1/16D"}}, 97.0, 231.95876, 231.95876},
        {"1/1 at 30, held at 4 s", {{"fx_delay_note", "1/1"}}, 30.0, 4000.0, 4000.0},
        {"unlinked notes",
         {{"fx_delay_link", "off"}, {"fx_delay_note", "1/16"}, {"fx_delay_note_r", "1/8T"}},
         120.0,
         125.0,
         166.66667},
        {"free 310 ms", {{"fx_delay_sync", "off"}, {"fx_delay_time", "0.31"}}, 120.0, 310.0, 310.0},
        {"free, right ignored while linked",
         {{"fx_delay_sync", "off"}, {"fx_delay_time", "0.123"}, {"fx_delay_time_r", "0.5"}},
         120.0,
         123.0,
         123.0},
        {"free unlinked",
         {{"fx_delay_sync", "off"}, {"fx_delay_link", "off"}, {"fx_delay_time", "0.0417"}, {"fx_delay_time_r", "0.7"}},
         120.0,
         41.7,
         700.0},
    };
    for (const auto& c : cases)
    {
        const auto wet = wetBurst(c.settings, 0.05 + std::max(c.leftMs, c.rightMs) / 1000.0, c.bpm);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const double expected = (ch == 0 ? c.leftMs : c.rightMs) * 0.001 * fs;
            const double lag = vf::test::lagNear(wet[ch], dry[ch], expected, 8, burstFirst, burstFirst + 480);
            EXPECT_NEAR(lag, expected, 0.05) << c.what << " ch " << ch;
        }
    }
}

TEST_F(VirenDelayHostTest, EachRepeatIsTheFeedbackTimesTheLast)
{
    // 100 ms apart, so six repeats fit in a short render; 100 % on the knob is 0.95.
    for (const double knob : {0.0, 35.0, 70.0, 100.0})
    {
        const double feedback = knob * 0.95 / 100.0;
        const auto wet =
            wetBurst({{"fx_delay_sync", "off"}, {"fx_delay_time", "0.1"}, {"fx_delay_fb", std::to_string(knob)}}, 0.65);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            // The first echo only passes the 150 Hz input high-pass.
            EXPECT_NEAR(echoGain(wet[ch], ch, 100.0), 1.0, 0.02) << knob;
            for (int k = 1; k < 6; ++k)
            {
                const double later = echoGain(wet[ch], ch, 100.0 * (k + 1));
                if (feedback == 0.0)
                    EXPECT_NEAR(later, 0.0, 1e-4) << k;
                else // the 100 Hz high-pass in the loop takes a little from each repeat of white noise
                    EXPECT_NEAR(later / echoGain(wet[ch], ch, 100.0 * k), feedback, 0.01)
                        << "feedback " << knob << " repeat " << k;
            }
        }
    }
}

TEST_F(VirenDelayHostTest, MultiTapsAtQuartersWithRisingWeightsAndOnlyTheLastFeedsBack)
{
    for (const double knob : {0.0, 50.0})
    {
        const double feedback = knob * 0.95 / 100.0;
        const auto wet = wetBurst({{"fx_delay_type", "MULTI"},
                                   {"fx_delay_sync", "off"},
                                   {"fx_delay_time", "0.4"},
                                   {"fx_delay_fb", std::to_string(knob)}},
                                  0.85);
        struct Tap
        {
            double ms, gain;
        };
        const Tap taps[] = {{100.0, 0.4 / 2.8},
                            {200.0, 0.6 / 2.8},
                            {300.0, 0.8 / 2.8},
                            {400.0, 1.0 / 2.8},
                            // The full tap alone went back into the line, and comes out of every tap again.
                            {500.0, feedback * 0.4 / 2.8},
                            {600.0, feedback * 0.6 / 2.8},
                            {800.0, feedback * 1.0 / 2.8},
                            {50.0, 0.0},
                            {450.0, 0.0}};
        for (size_t ch = 0; ch < 2; ++ch)
            for (const auto& tap : taps)
            {
                const double gain = echoGain(wet[ch], ch, tap.ms);
                EXPECT_NEAR(gain, tap.gain, 0.01 * tap.gain + 0.003) << "feedback " << knob << " at " << tap.ms;
            }
    }
}

TEST_F(VirenDelayHostTest, TapeRollsTheEchoOffAboveFiveKilohertz)
{
    // A second of noise: the echo's spectrum against the dry one's, segment by segment.
    burstLength = 1.0;
    const auto wet = wetBurst({{"fx_delay_type", "TAPE"}, {"fx_delay_fb", "0"}}, 1.3);
    const double c = std::exp(-2.0 * pi * 5000.0 / fs);
    const size_t length = 45000, echo = 12000;
    for (size_t ch = 0; ch < 2; ++ch)
        for (const double hz : {1000.0, 3000.0, 5000.0, 8000.0, 12000.0, 16000.0})
        {
            const double w = 2.0 * pi * hz / fs;
            const double lowPass = (1.0 - c) * (1.0 - c) / (1.0 - 2.0 * c * std::cos(w) + c * c);
            // Wow and flutter sweep the read across sample positions; a linearly interpolated read
            // keeps (2 + cos w) / 3 of the power on average.
            const double interpolation = (2.0 + std::cos(w)) / 3.0;
            const double heard =
                vf::test::dbOf(vf::test::bandEnergy(wet[ch], burstFirst + echo, burstFirst + echo + length, hz, fs) /
                               vf::test::bandEnergy(dry[ch], burstFirst, burstFirst + length, hz, fs));
            EXPECT_NEAR(heard, vf::test::dbOf(lowPass * interpolation), 0.5) << hz << " Hz ch " << ch;
        }
}

TEST_F(VirenDelayHostTest, LargeTimeChangesCrossfadeAndSmallOnesGlide)
{
    // A held sine (the sub, 440 Hz), no feedback: once a change is over, the echo is the same as
    // in a render that had the new time all along.
    const auto sine = [this](const Settings& settings, bool delayOn)
    {
        freshBurst();
        for (const auto& [id, value] : Settings{{"noise_on", "off"}, {"sub_on", "on"}, {"sub_dest", "DIRECT"}})
            set(id, value);
        freshDelaySettings(settings);
        set("fx_delay_on", delayOn ? "on" : "off");
        return vf::harness::notesToSequence({{81, 0.0, 10.0, 100}});
    };
    const Settings base{{"fx_delay_sync", "off"}, {"fx_delay_fb", "0"}, {"fx_delay_time", "0.3"}};
    const auto dryNotes = sine(base, false);
    const auto dryRender = render(dryNotes, 0.8);
    const size_t change = 24000; // a whole number of control blocks

    struct Case
    {
        const char* time;
        double fadeMs;    // the crossfade's 50 ms, or the glide's 80 ms
        double pitchRate; // the echo's pitch against the sine's while the change runs
    };
    const Case cases[] = {{"0.4", 50.0, 1.0},
                          {"0.2", 50.0, 1.0},
                          {"0.31", 80.0, 1.0 - 480.0 / 3840.0},
                          {"0.29", 80.0, 1.0 + 480.0 / 3840.0}};
    for (const auto& c : cases)
    {
        auto changed = base;
        changed.back().second = c.time;
        const auto settled = render(sine(changed, true), 0.8);

        const auto notes = sine(base, true);
        const auto before = render(notes, (double) change / fs);
        set("fx_delay_time", c.time);
        const auto after = render({}, 0.3);

        const auto fade = (size_t) (c.fadeMs * 0.001 * fs);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            float peak = 0.0f;
            size_t lastApart = 0;
            std::vector<float> wet(after[ch].size());
            for (size_t n = 0; n < after[ch].size(); ++n)
            {
                peak = std::max(peak, std::abs(settled[ch][change + n]));
                wet[n] = after[ch][n] - dryRender[ch][change + n];
            }
            for (size_t n = 0; n < after[ch].size(); ++n)
                if (std::abs(after[ch][n] - settled[ch][change + n]) > 0.01f * peak)
                    lastApart = n;
            EXPECT_GT(lastApart, fade * 9 / 10) << c.time << " ch " << ch;
            EXPECT_LE(lastApart, fade + 32) << c.time << " ch " << ch;

            // A crossfade keeps the echo's pitch; a glide bends it while the read moves.
            const double hz = zeroCrossingHz(wet, fade / 10, fade * 9 / 10, fs);
            EXPECT_NEAR(hz / 440.0, c.pitchRate, 0.01) << c.time << " ch " << ch;

            // No click: halfway through an equal-power crossfade two echoes of one sine can add up
            // to 1.41 times one, nothing like the jump of a switched read.
            const float steady = largestStep(before[ch], change / 2, change);
            EXPECT_LT(largestStep(after[ch], 0, fade + 480), 1.5f * steady) << c.time << " ch " << ch;
        }
    }
}

TEST_F(VirenDelayHostTest, MoveCirclePansTheEchoesWhereTheFigureIs)
{
    // CIRCLE at full speed and radius turns once a second at 120 BPM, from (0, 1). Each echo is
    // panned by the figure's place when it sounds: equal power from left (x = -1) to right, both
    // gains following their targets within 20 ms.
    const size_t longest = (size_t) (0.7 * fs);
    std::vector<double> panLeft(longest), panRight(longest);
    double phase = 0.0, left = 1.0, right = 1.0;
    for (size_t n = 0; n < longest; ++n)
    {
        phase += 2.0 / (fs * 2.0);
        const double x = std::sin(2.0 * pi * phase), y = std::cos(2.0 * pi * phase);
        const double angle = (x + 1.0) * pi / 4.0, depth = 1.0 / ((y + 1.0) * 0.5 + 1.0);
        left += (std::cos(angle) * std::sqrt(2.0) * depth * 1.5 - left) / (0.02 * fs);
        right += (std::sin(angle) * std::sqrt(2.0) * depth * 1.5 - right) / (0.02 * fs);
        panLeft[n] = left;
        panRight[n] = right;
    }

    // The burst and its echo do not meet. The delay hears the burst mostly through the send,
    // whose balance is not quite the heard burst's; that difference is the same for every
    // delay time (the burst and the moving point do not depend on it), so the cases are compared
    // through it.
    std::vector<double> offsets;
    for (const double ms : {40.0, 80.0, 250.0, 540.0, 580.0})
    {
        freshBurst();
        freshDelaySettings({{"viren_on", "on"},
                            {"fx_delay_move", "CIRCLE"},
                            {"fx_delay_move_speed", "100"},
                            {"fx_delay_move_radius", "100"},
                            {"fx_delay_sync", "off"},
                            {"fx_delay_time", std::to_string(ms / 1000.0)},
                            {"fx_delay_fb", "0"}});
        set("fx_delay_on", "on");
        const auto y = playBurst(ms / 1000.0 + 0.05);

        const auto lag = (size_t) std::llround(ms * 0.001 * fs);
        const size_t first = burstFirst, last = burstFirst + 700;
        double expectedLeft = 0.0, expectedRight = 0.0;
        for (size_t n = first; n < last; ++n)
        {
            expectedLeft += panLeft[n + lag] * panLeft[n + lag] * y[0][n] * y[0][n];
            expectedRight += panRight[n + lag] * panRight[n + lag] * y[1][n] * y[1][n];
        }
        const double heard = vf::test::dbOf(vf::test::energy(y[0], first + lag, last + lag) /
                                            vf::test::energy(y[1], first + lag, last + lag));
        const double expected = vf::test::dbOf(expectedLeft / expectedRight);
        offsets.push_back(heard - expected);
        EXPECT_NEAR(heard - expected, offsets.front(), 0.3) << ms << " ms";
    }
    EXPECT_LT(std::abs(offsets.front()), 3.0);
}

TEST_F(VirenDelayHostTest, RepeatsDieAwayAtFullFeedbackInEveryCharacter)
{
    burstLength = 0.3;
    for (const char* type : {"DUAL", "TAPE", "MULTI"})
    {
        const auto wet = wetBurst(
            {{"fx_delay_type", type}, {"fx_delay_sync", "off"}, {"fx_delay_time", "0.05"}, {"fx_delay_fb", "100"}},
            2.5);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            for (float v : wet[ch])
                ASSERT_TRUE(std::isfinite(v)) << type;
            // 30 repeats of 0.95 between the two windows: 13.4 dB, a little more through the
            // loop's high-pass (and TAPE's roll-off).
            const double drop =
                vf::test::dbOf(vf::test::energy(wet[ch], 24000, 48000) / vf::test::energy(wet[ch], 96000, 120000));
            EXPECT_GT(drop, 13.0) << type << " ch " << ch;
        }
    }
}

TEST_F(VirenDelayHostTest, DelayAndReverbRenderTheSameSamplesTwice)
{
    // Everything that draws or drifts at once: VIREN with the delay's RANDOM figure, TAPE at full
    // feedback, the longest reverb.
    const auto once = [this]
    {
        freshBurst();
        for (const auto& [id, value] : Settings{{"viren_on", "on"},
                                                {"fx_delay_move", "RANDOM"},
                                                {"fx_delay_type", "TAPE"},
                                                {"fx_delay_fb", "100"},
                                                {"fx_delay_note", "1/16T"},
                                                {"fx_delay_on", "on"},
                                                {"fx_reverb_decay", "20"},
                                                {"fx_reverb_size", "100"},
                                                {"fx_reverb_on", "on"}})
            set(id, value);
        return playBurst(1.5, 0.2);
    };
    const auto first = once();
    const auto second = once();
    for (size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_GT(vf::test::energy(first[ch], 48000, 72000), 1e-3) << ch; // the tails still sound
        EXPECT_TRUE(first[ch] == second[ch]) << ch;
    }
}
} // namespace
