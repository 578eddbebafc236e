#include "harness/PluginHarness.h"
#include "support/ParameterTable.h"
#include "support/PitchDetect.h"
#include "support/TestConstants.h"
#include "support/TestEnvironment.h"
#include "synth/FilterResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

// The instrument's sound as a host hears it: pitch, envelope timing, sub, noise through the
// filters, routing and repeatability, measured on renders of the built plug-in.
namespace
{
using vf::test::fs;

double hzOfNote(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

/** The largest magnitude within half a window either side of each sample. */
std::vector<float> peakEnvelope(const std::vector<float>& y, int halfWindow)
{
    std::vector<float> env(y.size(), 0.0f);
    for (size_t n = 0; n < y.size(); ++n)
    {
        const size_t lo = n >= (size_t) halfWindow ? n - (size_t) halfWindow : 0;
        const size_t hi = std::min(y.size(), n + (size_t) halfWindow + 1);
        for (size_t k = lo; k < hi; ++k)
            env[n] = std::max(env[n], std::abs(y[k]));
    }
    return env;
}

int firstReaching(const std::vector<float>& env, size_t from, float level)
{
    for (size_t n = from; n < env.size(); ++n)
        if (env[n] >= level)
            return (int) n;
    return -1;
}

int firstBelow(const std::vector<float>& env, size_t from, float level)
{
    for (size_t n = from; n < env.size(); ++n)
        if (env[n] < level)
            return (int) n;
    return -1;
}

double powerDb(const std::vector<float>& y, double hz, size_t start)
{
    return 10.0 * std::log10(vf::test::bandPower(y, hz / fs, start) + 1e-30);
}

class SoundTest : public ::testing::Test
{
protected:
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    std::unique_ptr<vf::harness::HostedPlugin> host;
    std::map<std::string, vf::test::ExpectedParameter> rows;

    void SetUp() override
    {
        for (auto& row : vf::test::readExpectedParameters(VF_TEST_DATA_DIR "/parameters.tsv"))
            rows[row.id] = row;
        host = load();
    }

    static std::unique_ptr<vf::harness::HostedPlugin> load()
    {
        juce::String error;
        auto plugin = vf::harness::HostedPlugin::load(vf::test::pluginBundle(), fs, 256, error);
        EXPECT_NE(plugin, nullptr) << error;
        return plugin;
    }

    /** Sets a parameter by id to a plain value (a choice by its text), as a host would. */
    void set(const std::string& id, const juce::String& value)
    {
        const auto found = rows.find(id);
        ASSERT_NE(found, rows.end()) << id;
        const auto& row = found->second;
        auto* p = host->findParameter(row.name);
        ASSERT_NE(p, nullptr) << row.name;

        const double normalised = vf::test::normalisedValue(row, value.toStdString());
        ASSERT_GE(normalised, 0.0) << id << " " << value;
        p->setValueNotifyingHost((float) normalised);
    }

    /** Only the voices: the two effects that start on are switched off. */
    void voicesOnly()
    {
        set("fx_delay_on", "off");
        set("fx_reverb_on", "off");
    }

    /** A fresh instance whose voices play white noise alone, with no effects after them. */
    void freshNoiseVoice()
    {
        host = load();
        voicesOnly();
        set("osca_on", "off");
        set("noise_on", "on");
        set("noise_level", "100");
    }

    /** The left channel of a render of the notes. */
    std::vector<float> render(const std::vector<vf::harness::NotePlan>& notes, double seconds,
                              const std::vector<std::pair<double, int>>& bends = {})
    {
        auto sequence = vf::harness::notesToSequence(notes);
        for (const auto& [time, value] : bends)
            sequence.addEvent(juce::MidiMessage::pitchWheel(1, value), time);
        sequence.sort();
        const auto audio = host->render(sequence, seconds);
        return {audio.getReadPointer(0), audio.getReadPointer(0) + audio.getNumSamples()};
    }
};

TEST_F(SoundTest, NotesPlayAtThePitchOfOscillatorOctaveSemitoneFineAndBend)
{
    struct Case
    {
        const char* osc;
        int oct, semi;
        float fine;
        int note;
        int bend; // 14-bit wheel value, 8192 = centre
        double expectedNote;
        const char* warp = "OFF"; // SYNC oversamples its oscillator alone, FM all three
        float warpAmount = 0.0f;
    };
    const Case cases[] = {{"a", 0, 0, 0.0f, 69, 8192, 69.0},
                          {"a", 1, 0, 0.0f, 57, 8192, 69.0},
                          {"a", 0, 7, 0.0f, 60, 8192, 67.0},
                          {"a", 0, 0, 50.0f, 69, 8192, 69.5},
                          {"b", 0, -12, 0.0f, 81, 8192, 69.0},
                          {"c", -1, 0, -50.0f, 81, 8192, 68.5},
                          {"a", 0, 0, 0.0f, 67, 16383, 69.0},
                          {"a", 0, 0, 0.0f, 71, 0, 69.0},
                          {"c", 2, -5, 25.0f, 40, 12288, 60.25},
                          {"a", 0, 0, 0.0f, 69, 8192, 69.0, "SYNC", 50.0f},
                          {"b", 1, 0, 0.0f, 64, 8192, 76.0, "FM", 40.0f},
                          {"c", 0, 0, 0.0f, 52, 8192, 52.0, "PWM", 60.0f}};
    for (const auto& c : cases)
    {
        host = load();
        voicesOnly();
        for (const char* osc : {"a", "b", "c"})
            set(std::string("osc") + osc + "_on", juce::String(osc) == c.osc ? "on" : "off");
        const std::string prefix = std::string("osc") + c.osc + "_";
        set(prefix + "oct", juce::String(c.oct));
        set(prefix + "semi", juce::String(c.semi));
        set(prefix + "fine", juce::String(c.fine));
        set(prefix + "warp1_type", c.warp);
        set(prefix + "warp1_amt", juce::String(c.warpAmount));

        const auto y = render({{c.note, 0.1, 1.0, 100}}, 0.8, {{0.0, c.bend}});
        const double hz = vf::test::pitchOf(y, 12000, 12000, fs);
        const double cents = 1200.0 * std::log2(hz / hzOfNote(c.expectedNote));
        EXPECT_NEAR(cents, 0.0, 3.0) << c.osc << " oct " << c.oct << " semi " << c.semi << " fine " << c.fine
                                     << " note " << c.note << " bend " << c.bend << " " << c.warp << ": " << hz
                                     << " Hz";
    }
}

TEST_F(SoundTest, AmplitudeAttackAndReleaseTakeTheirTimesInSamples)
{
    voicesOnly();
    set("flt1_on", "off");
    set("env1_attack", "0.1");
    set("env1_release", "0.2");
    // A high note, so the peak envelope follows the amplitude closely.
    const auto y = render({{100, 0.1, 0.4, 100}}, 0.8);
    const auto env = peakEnvelope(y, 10);
    const size_t on = 4800, off = 4800 + 19200;
    const float sustain = env[off - 1000];
    ASSERT_GT(sustain, 0.01f);

    // Straight-line attack over 4800 samples and release over 9600.
    EXPECT_NEAR(firstReaching(env, on, 0.5f * sustain) - (int) on, 2400, 25);
    EXPECT_NEAR(firstReaching(env, on, 0.98f * sustain) - (int) on, 4704, 25);
    EXPECT_NEAR(firstBelow(env, off, 0.5f * sustain) - (int) off, 4800, 25);
    EXPECT_NEAR(firstBelow(env, off, 0.02f * sustain) - (int) off, 9408, 25);
    EXPECT_LT(env[off + 9600 + 40], 0.001f * sustain);
}

TEST_F(SoundTest, SubFollowsTheNoteAnOctaveDownAtItsLevel)
{
    struct Case
    {
        const char* shape;
        float level;
        int bend;
        double expectedNote;
    };
    const Case cases[] = {{"SINE", 100.0f, 8192, 57.0},
                          {"SINE", 50.0f, 8192, 57.0},
                          {"TRIANGLE", 100.0f, 8192, 57.0},
                          {"SINE", 100.0f, 16383, 59.0}};
    for (const auto& c : cases)
    {
        host = load();
        voicesOnly();
        set("osca_on", "off");
        set("osca_oct", "2"); // the sub ignores the oscillators' tuning
        set("sub_on", "on");
        set("sub_shape", c.shape);
        set("sub_level", juce::String(c.level));
        set("sub_dest", "DIRECT");
        set("unison_spread", "0");

        const auto y = render({{69, 0.05, 1.0, 100}}, 0.8, {{0.0, c.bend}});
        const double hz = hzOfNote(c.expectedNote);
        EXPECT_NEAR(1200.0 * std::log2(vf::test::pitchOf(y, 12000, 12000, fs) / hz), 0.0, 3.0)
            << c.shape << " bend " << c.bend;

        // Peak 0.35 x level, half into each channel of the bus, the envelope's 0.5 and the
        // centred pan's 2 x 0.7071.
        const double expectedPeak = 0.35 * c.level / 100.0 * 0.5 * 0.5 * std::sqrt(2.0);
        float peak = 0.0f;
        for (size_t n = 12000; n < 36000; ++n)
            peak = std::max(peak, std::abs(y[n]));
        EXPECT_NEAR(peak, expectedPeak, 0.02 * expectedPeak) << c.shape << " level " << c.level;
    }
}

TEST_F(SoundTest, WhiteNoiseThroughEachFilterTypeTakesItsShape)
{
    struct Band
    {
        double hz;
        double relativeDb; // power against the reference band, at least (or at most, when negative)
    };
    struct Case
    {
        const char* type;
        const char* mode;
        float cutoff, reso;
        double referenceHz;
        std::vector<Band> quieter;      // bands at least this many dB below the reference
        const char* quality = "NORMAL"; // filter rate: 1x ECO, 2x NORMAL, 4x HIGH
    };
    const Case cases[] = {
        {"CLEAN", "LP24", 1000.0f, 0.0f, 200.0, {{8000.0, 40.0}}},
        {"CLEAN", "HP24", 1000.0f, 0.0f, 8000.0, {{200.0, 40.0}}},
        {"CLEAN", "LP24", 1000.0f, 0.0f, 200.0, {{8000.0, 40.0}}, "ECO"},
        {"CLEAN", "HP24", 1000.0f, 0.0f, 8000.0, {{200.0, 40.0}}, "HIGH"},
        {"CLEAN", "BP", 1000.0f, 0.0f, 1000.0, {{100.0, 15.0}, {10000.0, 15.0}}},
        {"LADDER", "LP24", 1000.0f, 0.0f, 200.0, {{8000.0, 40.0}}},
        // A tuned comb: peaks on the harmonics of its cutoff, dips half-way between.
        {"COMB", "LP24", 500.0f, 100.0f, 1000.0, {{1250.0, 10.0}, {2250.0, 10.0}}},
        // The first vowel: formants at 730, 1090 and 2440 Hz.
        {"FORMANT", "LP24", 20.0f, 0.0f, 730.0, {{100.0, 15.0}, {6000.0, 15.0}}},
    };
    for (const auto& c : cases)
    {
        freshNoiseVoice();
        set("quality", c.quality);
        set("flt1_type", c.type);
        set("flt1_mode", c.mode);
        set("flt1_cutoff", juce::String(c.cutoff));
        set("flt1_reso", juce::String(c.reso));

        const auto y = render({{60, 0.0, 2.2, 100}}, 2.2);
        const double reference = powerDb(y, c.referenceHz, 4800);
        for (const auto& band : c.quieter)
            EXPECT_GT(reference - powerDb(y, band.hz, 4800), band.relativeDb)
                << c.type << " " << c.mode << " " << c.quality << " at " << band.hz << " Hz";
    }
}

TEST_F(SoundTest, RoutingSendsEachSourceThroughTheFiltersItsRouteNames)
{
    // Filter 1 a low-pass at 500 Hz, filter 2 a high-pass at 5 kHz: the balance of a low and a
    // high band tells which filters the noise passed.
    enum Heard
    {
        lowOnly,  // filter 1 alone
        highOnly, // filter 2 alone
        neither,  // both in series
        both,     // unfiltered
    };
    struct Case
    {
        const char* route;
        const char* routing;
        float blend;
        bool on1, on2;
        Heard heard;
    };
    const Case cases[] = {
        {"FILTER 1", "SERIAL", 50.0f, true, true, neither},    {"FILTER 2", "SERIAL", 50.0f, true, true, highOnly},
        {"BOTH", "SERIAL", 50.0f, true, true, neither},        {"DIRECT", "SERIAL", 50.0f, true, true, both},
        {"FILTER 2", "SERIAL", 50.0f, true, false, both},      {"BOTH", "SERIAL", 50.0f, false, true, highOnly},
        {"FILTER 1", "SERIAL", 50.0f, false, false, both},     {"FILTER 1", "PARALLEL", 50.0f, true, true, lowOnly},
        {"FILTER 2", "PARALLEL", 50.0f, true, true, highOnly}, {"BOTH", "PARALLEL", 0.0f, true, true, lowOnly},
        {"BOTH", "PARALLEL", 100.0f, true, true, highOnly},    {"BOTH", "PARALLEL", 50.0f, true, true, both},
        {"DIRECT", "PARALLEL", 50.0f, true, true, both},
    };
    for (const auto& c : cases)
    {
        freshNoiseVoice();
        set("noise_dest", c.route);
        set("flt_route", c.routing);
        set("flt_blend", juce::String(c.blend));
        set("flt1_on", c.on1 ? "on" : "off");
        set("flt1_mode", "LP24");
        set("flt1_cutoff", "500");
        set("flt2_on", c.on2 ? "on" : "off");
        set("flt2_mode", "HP24");
        set("flt2_cutoff", "5000");

        const auto y = render({{60, 0.0, 1.2, 100}}, 1.2);
        // Unfiltered: uniform noise of +-0.25, half into each channel, the envelope's 0.5 and the
        // default spread's pan (cos 22.5 + cos 67.5 degrees); a Hann window keeps 3/8 of the power.
        const double sigma =
            0.25 / std::sqrt(3.0) * 0.5 * 0.5 *
            (std::cos(juce::MathConstants<double>::pi / 8.0) + std::cos(3.0 * juce::MathConstants<double>::pi / 8.0));
        const double open = 10.0 * std::log10(sigma * sigma * 3.0 * 4096.0 / 8.0);
        const double low = powerDb(y, 150.0, 4800) - open;
        const double high = powerDb(y, 15000.0, 4800) - open;
        const bool lowHeard = low > -10.0, highHeard = high > -10.0;
        const std::string where = std::string(c.route) + " " + c.routing + " blend " + std::to_string(c.blend) +
                                  (c.on1 ? " f1" : "") + (c.on2 ? " f2" : "");
        EXPECT_EQ(lowHeard, c.heard == lowOnly || c.heard == both) << where << " low " << low;
        EXPECT_EQ(highHeard, c.heard == highOnly || c.heard == both) << where << " high " << high;
    }
}

TEST_F(SoundTest, UnisonSpreadPansTheEvenAndOddCopiesApart)
{
    // Two copies detuned by 25 % (0.125 semitone either way), each with its own random phase:
    // side A carries the lower, even copy and side B the upper, odd one.
    auto renderWithSpread = [this](const char* spread)
    {
        host = load();
        voicesOnly();
        set("osca_unison", "2");
        set("osca_detune", "25");
        set("unison_spread", spread);
        return host->render(vf::harness::notesToSequence({{57, 0.0, 0.8, 100}}), 0.8);
    };
    auto channel = [](const juce::AudioBuffer<float>& audio, int ch)
    { return std::vector<float>(audio.getReadPointer(ch), audio.getReadPointer(ch) + audio.getNumSamples()); };

    // Centred: both sides in the middle, the two channels the same to the bit.
    const auto centred = renderWithSpread("0");
    EXPECT_EQ(channel(centred, 0), channel(centred, 1));

    // Full spread: side A alone on the left, side B alone on the right.
    const auto wide = renderWithSpread("100");
    const double cents = 100.0 * 0.125;
    EXPECT_NEAR(1200.0 * std::log2(vf::test::pitchOf(channel(wide, 0), 12000, 20000, fs) / hzOfNote(57.0)), -cents,
                3.0);
    EXPECT_NEAR(1200.0 * std::log2(vf::test::pitchOf(channel(wide, 1), 12000, 20000, fs) / hzOfNote(57.0)), cents, 3.0);
}

TEST_F(SoundTest, TwoRendersFromFreshInstancesAreBitIdentical)
{
    auto renderOnce = [this]
    {
        host = load();
        set("osca_unison", "4");
        set("oscb_on", "on");
        set("oscb_warp1_type", "FM");
        set("oscb_warp1_amt", "30");
        set("noise_on", "on");
        set("sub_on", "on");
        set("viren_on", "on");
        auto sequence = vf::harness::notesToSequence({{48, 0.0, 0.5, 100}, {55, 0.1, 0.4, 90}, {64, 0.2, 0.5, 80}});
        return host->render(sequence, 1.0);
    };
    const auto first = renderOnce();
    const auto second = renderOnce();
    ASSERT_EQ(first.getNumSamples(), second.getNumSamples());
    float loudest = 0.0f;
    for (int ch = 0; ch < first.getNumChannels(); ++ch)
    {
        loudest = std::max(loudest, first.getMagnitude(ch, 0, first.getNumSamples()));
        EXPECT_EQ(std::memcmp(first.getReadPointer(ch), second.getReadPointer(ch),
                              sizeof(float) * (size_t) first.getNumSamples()),
                  0)
            << "channel " << ch;
    }
    EXPECT_GT(loudest, 0.01f);
}
} // namespace
