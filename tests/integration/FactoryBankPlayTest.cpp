// Every factory preset, loaded into a fresh instance through the host state as a DAW would,
// plays a short phrase of its kind. Measured: it sounds, stays finite, plays at the bank's
// loudness, never reaches the output limiter, carries no DC and sounds unlike INIT playing the
// same phrase. Every preset also plays one dense phrase, below the limiter and near the bank's
// loudness.

#include "harness/FactoryPresets.h"
#include "harness/PluginHarness.h"
#include "support/Loudness.h"
#include "support/TestEnvironment.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vf::harness::NotePlan;

constexpr double sampleRate = 48000.0;
constexpr double phraseSeconds = 2.5;

// The bank's loudness: every preset's phrase within 2 LU of -20 LUFS integrated, so moving from
// one preset to the next never jumps by more than a few LU.
constexpr double bankLoudness = -20.0;
constexpr double loudnessTolerance = 2.0;

// The output limiter sets its gain from the first sample above its ceiling of 1.0 so that the
// sample leaves at the ceiling itself (to within rounding): an output whose peak stays clearly
// below 1.0 was never limited.
constexpr float unlimitedPeak = 0.999f;

// A phrase that shows off a sound of the category: a bass line, a lead melody, a held chord, a
// struck chord with a melody over it, a chord held for the arpeggiator, a held note and a low one.
std::vector<NotePlan> phraseFor(const juce::String& category)
{
    if (category == "BASS")
        return {{36, 0.0, 0.35, 110}, {36, 0.5, 0.2, 80}, {43, 0.75, 0.35, 100}, {41, 1.25, 0.6, 90}};
    if (category == "LEAD")
        return {{64, 0.0, 0.45, 100}, {67, 0.4, 0.45, 90}, {71, 0.8, 0.65, 110}, {69, 1.4, 0.7, 90}};
    if (category == "PAD")
        return {{48, 0.0, 1.8, 90}, {55, 0.0, 1.8, 90}, {60, 0.0, 1.8, 90}, {64, 0.0, 1.8, 90}};
    if (category == "ARP" || category == "MOTION")
        return {{57, 0.0, 2.0, 100}, {60, 0.0, 2.0, 90}, {64, 0.0, 2.0, 90}};
    if (category == "FX")
        return {{60, 0.0, 1.8, 100}, {48, 0.4, 1.4, 90}};
    // PLUCK, KEYS, BELL
    return {{48, 0.0, 1.5, 90}, {60, 0.0, 0.3, 100}, {64, 0.3, 0.3, 90}, {67, 0.6, 0.3, 95}, {72, 0.9, 0.6, 110}};
}

double rms(const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += (double) audio.getSample(c, i) * audio.getSample(c, i);
    return std::sqrt(sum / juce::jmax(1, audio.getNumChannels() * audio.getNumSamples()));
}

// Octave-band levels (dB) per 2048-sample frame of the left and right sum.
std::vector<std::array<double, 10>> bandLevels(const juce::AudioBuffer<float>& audio)
{
    constexpr int order = 11, size = 1 << order;
    juce::dsp::FFT fft(order);
    juce::dsp::WindowingFunction<float> window(size, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<std::array<double, 10>> frames;
    std::vector<float> data(2 * size);
    for (int start = 0; start + size <= audio.getNumSamples(); start += size)
    {
        std::fill(data.begin(), data.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            data[(size_t) i] = 0.5f * (audio.getSample(0, start + i) + audio.getSample(1, start + i));
        window.multiplyWithWindowingTable(data.data(), size);
        fft.performFrequencyOnlyForwardTransform(data.data());

        std::array<double, 10> bands{};
        for (int bin = 1; bin < size / 2; ++bin)
        {
            const double hz = bin * sampleRate / size;
            const int band = juce::jlimit(0, 9, (int) std::floor(std::log2(hz / 31.25)));
            bands[(size_t) band] += (double) data[(size_t) bin] * data[(size_t) bin];
        }
        for (auto& b : bands)
            b = 10.0 * std::log10(b + 1e-12);
        frames.push_back(bands);
    }
    return frames;
}

// Mean absolute difference of the two band-level pictures, over the cells where either sounds.
double spectralDistanceDb(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    const auto la = bandLevels(a), lb = bandLevels(b);
    double sum = 0.0;
    int cells = 0;
    for (size_t f = 0; f < juce::jmin(la.size(), lb.size()); ++f)
        for (size_t k = 0; k < 10; ++k)
        {
            const double x = juce::jmax(la[f][k], -60.0), y = juce::jmax(lb[f][k], -60.0);
            if (x > -60.0 || y > -60.0)
            {
                sum += std::abs(x - y);
                ++cells;
            }
        }
    return cells > 0 ? sum / cells : 0.0;
}

class FactoryBankPlayTest : public ::testing::TestWithParam<int>
{
protected:
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::AudioBuffer<float> play(int presetIndex, const std::vector<NotePlan>& phrase)
    {
        juce::String error;
        auto host = vf::harness::HostedPlugin::load(vf::test::pluginBundle(), sampleRate, 512, error);
        if (host == nullptr)
        {
            ADD_FAILURE() << error;
            return {};
        }
        if (presetIndex > 0)
            host->restoreState(vf::harness::factoryPresetState(presetIndex));
        return host->render(vf::harness::notesToSequence(phrase), phraseSeconds);
    }
};

TEST_P(FactoryBankPlayTest, PlaysCleanlyLevelledAndUnlikeInit)
{
    const auto& preset = vf::harness::factoryPack().presets.at((size_t) GetParam());
    SCOPED_TRACE((preset.category + " " + preset.name).toStdString());
    const auto phrase = phraseFor(preset.category);

    const auto init = play(0, phrase);
    ASSERT_EQ(init.getNumSamples(), (int) (phraseSeconds * sampleRate));
    if (init.getMagnitude(0, init.getNumSamples()) < 1.0e-4f)
        GTEST_SKIP() << "the engine renders silence: INIT makes no sound";

    const auto audio = play(GetParam(), phrase);
    ASSERT_EQ(audio.getNumSamples(), init.getNumSamples());

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE(std::isfinite(audio.getSample(c, i))) << "channel " << c << " sample " << i;

    const double level = rms(audio);
    EXPECT_GT(level, 1.0e-3) << "no sound";
    EXPECT_LT(audio.getMagnitude(0, audio.getNumSamples()), unlimitedPeak) << "reaches the limiter";

    const double loudness = vf::test::integratedLoudness(audio, sampleRate);
    RecordProperty("integrated_lufs", juce::String(loudness, 2).toStdString());
    EXPECT_NEAR(loudness, bankLoudness, loudnessTolerance) << "integrated loudness in LUFS";

    for (int c = 0; c < 2; ++c)
    {
        double mean = 0.0;
        for (int i = 0; i < audio.getNumSamples(); ++i)
            mean += audio.getSample(c, i);
        mean /= audio.getNumSamples();
        EXPECT_LT(std::abs(mean), 0.002 + 0.05 * level) << "DC on channel " << c;
    }

    EXPECT_GE(spectralDistanceDb(audio, init), 3.0) << "sounds like INIT";
}

// Every preset on the same dense phrase, whatever its category: a bass note under a triad, then a
// three-note run over it, all at velocity 100. Stacked notes and a hard onset are where a sound
// levelled on its own phrase can still reach the limiter or stand far out of the bank.
const std::vector<NotePlan> densePhrase{{48, 0.0, 1.2, 100}, {60, 0.0, 1.2, 100}, {64, 0.0, 1.2, 100},
                                        {67, 0.0, 1.2, 100}, {72, 1.2, 0.3, 100}, {74, 1.5, 0.3, 100},
                                        {76, 1.8, 0.5, 100}};

// The bank's loudness on the dense phrase (its mean there is within half an LU of it), and how far
// from it a preset may sit: wider than on the category phrases, since a sound levelled on a sparse
// phrase of its kind (two notes for FX, one at a time for a mono bass) plays four stacked notes
// louder or softer than the bank.
constexpr double denseBankLoudness = -20.0;
constexpr double denseLoudnessTolerance = 4.5;

TEST_P(FactoryBankPlayTest, DensePhraseStaysUnlimitedNearTheBanksLoudness)
{
    const auto& preset = vf::harness::factoryPack().presets.at((size_t) GetParam());
    SCOPED_TRACE((preset.category + " " + preset.name).toStdString());

    const auto audio = play(GetParam(), densePhrase);
    ASSERT_EQ(audio.getNumSamples(), (int) (phraseSeconds * sampleRate));

    const float peak = audio.getMagnitude(0, audio.getNumSamples());
    RecordProperty("dense_peak", juce::String(peak, 4).toStdString());
    EXPECT_LT(peak, unlimitedPeak) << "reaches the limiter";
    const double loudness = vf::test::integratedLoudness(audio, sampleRate);
    RecordProperty("dense_integrated_lufs", juce::String(loudness, 2).toStdString());
    EXPECT_NEAR(loudness, denseBankLoudness, denseLoudnessTolerance) << "integrated loudness in LUFS";
}

int numFactoryPresets()
{
    return (int) vf::harness::factoryPack().presets.size();
}

std::string presetTestName(const ::testing::TestParamInfo<int>& info)
{
    const auto& preset = vf::harness::factoryPack().presets[(size_t) info.param];
    return (preset.category + "_" +
            preset.name.retainCharacters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"))
        .toStdString();
}

INSTANTIATE_TEST_SUITE_P(Factory, FactoryBankPlayTest, ::testing::Range(1, numFactoryPresets()), presetTestName);
} // namespace

namespace
{
TEST(FactoryPresetState, AHostedInstanceTakesThePresetsValues)
{
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::String error;
    auto host = vf::harness::HostedPlugin::load(vf::test::pluginBundle(), sampleRate, 512, error);
    ASSERT_NE(host, nullptr) << error;

    const int index = vf::harness::findFactoryPreset("Acid Ladder");
    ASSERT_GT(index, 0);
    EXPECT_EQ(vf::harness::findFactoryPreset("acid ladder"), -1);
    host->restoreState(vf::harness::factoryPresetState(index));

    // Reso 68 of 0..100, play mode LEGATO (index 2 of 3), output -3 dB of -24..6.
    const std::pair<const char*, float> expected[] = {{"FILTER 1 RESO", 0.68f}, {"MODE", 1.0f}, {"OUT", 0.7f}};
    for (const auto& [name, normalised] : expected)
    {
        auto* parameter = host->findParameter(name);
        ASSERT_NE(parameter, nullptr) << name;
        EXPECT_NEAR(parameter->getValue(), normalised, 1.0e-4) << name;
    }
}
} // namespace
