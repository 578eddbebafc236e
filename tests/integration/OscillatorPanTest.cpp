#include "HostedSound.h"
#include "support/TestConstants.h"
#include "synth/FilterResponse.h"

#include <cstring>

// Each oscillator's PAN places it between the two outputs while VIREN is off, at equal power, with
// its unison sides around that place; with VIREN on the VIREN point places the voice and PAN does
// nothing. Measured at the outputs of the built plug-in.
namespace
{
using vf::test::HostedSound;
using vf::test::Setting;
using vf::test::with;

using vf::test::fs;
constexpr int steadyStart = 12000, steadyLength = 12000;

const std::vector<Setting> voicesOnly = {{"fx_delay_on", 0}, {"fx_reverb_on", 0}};

juce::AudioBuffer<float> renderNote(const std::vector<Setting>& settings,
                                    const std::vector<vf::test::ModRowSetting>& rows = {}, double seconds = 0.6)
{
    HostedSound sound(settings, rows);
    return sound.render({{57, 0.0, seconds, 100}}, seconds);
}

double db(double x)
{
    return 20.0 * std::log10(x + 1e-12);
}

class OscillatorPanTest : public ::testing::Test
{
protected:
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
};

TEST_F(OscillatorPanTest, ASawIsPlacedAtEqualPowerWithVirenOff)
{
    // A single copy of a saw on oscillator A: both channels alike in the middle.
    const auto saw = with(voicesOnly, {{"osca_pos", 100}});
    const auto centre = renderNote(with(saw, {{"osca_pan", 0}}));
    const double centreLeft = vf::test::rmsOf(centre, 0, steadyStart, steadyLength);
    const double centreRight = vf::test::rmsOf(centre, 1, steadyStart, steadyLength);
    ASSERT_GT(centreLeft, 0.01);
    EXPECT_NEAR(db(centreLeft / centreRight), 0.0, 0.01);
    const double centrePower = centreLeft * centreLeft + centreRight * centreRight;

    struct Case
    {
        float pan;
        double rightOverLeftDb; // tan of the pan angle (1 + pan) x 45 degrees
    };
    const Case cases[] = {{-100.0f, -200.0}, {50.0f, db(std::tan(67.5 * juce::MathConstants<double>::pi / 180.0))}};
    for (const auto& c : cases)
    {
        const auto placed = renderNote(with(saw, {{"osca_pan", c.pan}}));
        const double left = vf::test::rmsOf(placed, 0, steadyStart, steadyLength);
        const double right = vf::test::rmsOf(placed, 1, steadyStart, steadyLength);
        if (c.rightOverLeftDb < -100.0)
            EXPECT_LT(db(right / left), -60.0) << "PAN " << c.pan << ": the right output stays silent";
        else
            EXPECT_NEAR(db(right / left), c.rightOverLeftDb, 0.05) << "PAN " << c.pan;
        EXPECT_NEAR(10.0 * std::log10((left * left + right * right) / centrePower), 0.0, 0.05)
            << "PAN " << c.pan << " keeps the loudness";
    }
}

TEST_F(OscillatorPanTest, UnisonSidesPartAroundThePlace)
{
    // Two sine copies a semitone below and above the note, sides spread fully apart: at PAN C
    // the lower copy is hard left and the upper hard right; at R50 the lower one sits in the
    // middle and the upper one stays hard right.
    const auto pair = with(voicesOnly, {{"osca_unison", 2}, {"osca_detune", 100}, {"unison_spread", 100}});
    const double low = 220.0 * std::pow(2.0, -1.0 / 12.0) / fs, high = 220.0 * std::pow(2.0, 1.0 / 12.0) / fs;
    auto bandDb = [](const juce::AudioBuffer<float>& audio, int channel, double f)
    {
        const std::vector<float> y(audio.getReadPointer(channel),
                                   audio.getReadPointer(channel) + audio.getNumSamples());
        return 10.0 * std::log10(vf::test::bandPower(y, f, steadyStart) + 1e-30);
    };

    const auto centre = renderNote(with(pair, {{"osca_pan", 0}}));
    EXPECT_GT(bandDb(centre, 0, low) - bandDb(centre, 0, high), 25.0);
    EXPECT_GT(bandDb(centre, 1, high) - bandDb(centre, 1, low), 25.0);

    const auto right = renderNote(with(pair, {{"osca_pan", 50}}));
    EXPECT_GT(bandDb(right, 0, low) - bandDb(right, 0, high), 25.0) << "the upper copy stays off the left";
    EXPECT_NEAR(bandDb(right, 0, low) - bandDb(right, 1, low), 0.0, 0.2) << "the lower copy in the middle";
    EXPECT_NEAR(bandDb(right, 1, high) - bandDb(centre, 1, high), 0.0, 0.2) << "the upper copy still hard right";
}

TEST_F(OscillatorPanTest, WithVirenOnPanChangesNothing)
{
    const auto viren = with(voicesOnly, {{"viren_on", 1}, {"viren_x", 30}, {"osca_unison", 3}});
    const auto centre = renderNote(with(viren, {{"osca_pan", 0}}));
    const auto left = renderNote(with(viren, {{"osca_pan", -100}}));
    ASSERT_GT(centre.getMagnitude(0, centre.getNumSamples()), 0.01f);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(std::memcmp(centre.getReadPointer(c), left.getReadPointer(c),
                              sizeof(float) * (size_t) centre.getNumSamples()),
                  0)
            << "channel " << c;
}

TEST_F(OscillatorPanTest, AnLfoOnPanMovesTheSoundBetweenTheChannels)
{
    // LFO 1 at 2 Hz, bipolar and full: the balance swings from one side to the other and back.
    const auto moving =
        renderNote(with(voicesOnly, {{"lfo1_sync", 0}, {"lfo1_period", 0.5f}}), {{"LFO1", "osca_pan", true, 100}}, 1.0);
    double lowest = 0.0, highest = 0.0;
    const int window = 960;
    for (int start = 4800; start + window <= 48000; start += window)
    {
        const double balance =
            db(vf::test::rmsOf(moving, 1, start, window) / vf::test::rmsOf(moving, 0, start, window));
        lowest = std::min(lowest, balance);
        highest = std::max(highest, balance);
    }
    EXPECT_LT(lowest, -20.0);
    EXPECT_GT(highest, 20.0);
    EXPECT_LT(vf::test::largestStep(moving, 4800, 43200), 0.1f) << "and moves without a click";
}
} // namespace
