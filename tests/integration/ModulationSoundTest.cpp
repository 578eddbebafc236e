#include "core/VirenFluxProcessor.h"
#include "harness/FactoryPresets.h"
#include "harness/PluginHarness.h"
#include "support/PitchDetect.h"
#include "support/TestConstants.h"
#include "support/TestEnvironment.h"
#include "synth/FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

// Modulation rows restored from a state blob, heard through a hosted instance: each row must move
// its destination exactly as far as turning that knob to the row's target would, and clearly away
// from the same sound without the row.
namespace
{
using vf::test::fs;
constexpr size_t measureStart = 12000, measureLength = 8192;
// The noise spectrum is averaged over eight segments so its centroid holds still.
constexpr size_t spectrumSegment = 4096, spectrumLength = 8 * spectrumSegment;

enum class Measure
{
    pitch,     // semitones, as a MIDI note number
    level,     // dB RMS
    brightness // spectral centroid, octaves above 1 Hz
};

struct Row
{
    const char* source;
    const char* destination;
    bool bipolar;
    float amount; // the row's amount parameter, -100..100
};

struct Case
{
    const char* what;
    std::vector<std::pair<const char*, float>> setup; // plain values shared by every render
    Row row;
    float sourceValue; // the source's value while the note sounds, 0..1
    int velocity;
    Measure measure;
    double minChange; // at least this far from the sound without the row
    double tolerance; // at most this far from the knob turned to the row's target
};

juce::RangedAudioParameter& parameterOf(VirenFluxProcessor& processor, const juce::String& id)
{
    auto* p = processor.parameters.getParameter(id);
    if (p == nullptr)
        throw std::runtime_error(("no parameter " + id).toStdString());
    return *p;
}

void setPlain(VirenFluxProcessor& processor, const juce::String& id, float plain)
{
    auto& p = parameterOf(processor, id);
    p.setValueNotifyingHost(p.convertTo0to1(plain));
}

/** The plain value the destination lands on: its knob moved by amount x curve output on its
    normalised travel, then snapped to a legal value. */
float rowTarget(VirenFluxProcessor& processor, const Case& c)
{
    auto& p = parameterOf(processor, c.row.destination);
    const float shaped = c.row.bipolar ? 2.0f * c.sourceValue - 1.0f : c.sourceValue;
    const float moved = juce::jlimit(0.0f, 1.0f, p.getValue() + c.row.amount / 100.0f * shaped);
    return p.getNormalisableRange().snapToLegalValue(p.convertFrom0to1(moved));
}

enum class Variant
{
    withoutRow,
    withRow,
    knobAtTarget
};

juce::MemoryBlock stateFor(const Case& c, Variant variant)
{
    VirenFluxProcessor processor;
    setPlain(processor, "fx_delay_on", 0.0f);
    setPlain(processor, "fx_reverb_on", 0.0f);
    for (const auto& [id, value] : c.setup)
        setPlain(processor, id, value);

    if (variant == Variant::withRow)
    {
        processor.extraState.mod[0] = {c.row.source, c.row.destination, c.row.bipolar, 0.0f, true};
        setPlain(processor, "mod01_amt", c.row.amount);
    }
    else if (variant == Variant::knobAtTarget)
    {
        setPlain(processor, c.row.destination, rowTarget(processor, c));
    }
    return vf::harness::hostStateOf(processor);
}

double measure(Measure what, const std::vector<float>& y)
{
    switch (what)
    {
    case Measure::pitch:
        return 69.0 + 12.0 * std::log2(vf::test::pitchOf(y, measureStart, measureLength, fs) / 440.0);
    case Measure::level:
    {
        double sum = 0.0;
        for (size_t n = measureStart; n < measureStart + measureLength; ++n)
            sum += (double) y[n] * y[n];
        return 10.0 * std::log10(sum / measureLength + 1e-30);
    }
    case Measure::brightness:
    {
        const std::vector<float> window(y.begin() + (long) measureStart,
                                        y.begin() + (long) (measureStart + spectrumLength));
        double weighted = 0.0, total = 0.0;
        for (double f = 100.0; f < 16000.0; f += 100.0)
        {
            const double power = vf::test::bandPower(window, f / fs, 0, spectrumSegment);
            weighted += f * power;
            total += power;
        }
        return std::log2(weighted / (total + 1e-30));
    }
    }
    return 0.0;
}

/** The setup with the oscillator swapped for full-level white noise, whose spectrum the filter shapes. */
std::vector<std::pair<const char*, float>> withNoise(std::vector<std::pair<const char*, float>> setup)
{
    setup.insert(setup.end(), {{"osca_on", 0.0f}, {"noise_on", 1.0f}, {"noise_level", 100.0f}});
    return setup;
}

class ModulationSoundTest : public ::testing::Test
{
protected:
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;

    /** A fresh hosted instance restored to the state, playing one note; the left channel. */
    std::vector<float> play(const juce::MemoryBlock& state, int note, int velocity)
    {
        juce::String error;
        auto host = vf::harness::HostedPlugin::load(vf::test::pluginBundle(), fs, 256, error);
        if (host == nullptr)
        {
            ADD_FAILURE() << error;
            return std::vector<float>(measureStart + spectrumLength, 0.0f);
        }
        host->restoreState(state);
        const auto audio = host->render(vf::harness::notesToSequence({{note, 0.0, 1.0, velocity}}), 1.0);
        return {audio.getReadPointer(0), audio.getReadPointer(0) + audio.getNumSamples()};
    }
};

TEST_F(ModulationSoundTest, RowsFromTheStateMovePitchLevelAndCutoffAsSet)
{
    const Case cases[] = {
        // +25 % of the 24-step semitone travel: six semitones up
        {"macro up onto semitones",
         {{"macro1", 100.0f}},
         {"MACRO1", "osca_semi", false, 25.0f},
         1.0f,
         100,
         Measure::pitch,
         5.5,
         0.05},
        // a bipolar source at its bottom reads -1: the same amount goes down
        {"bipolar macro at 0 onto semitones",
         {},
         {"MACRO1", "osca_semi", true, 25.0f},
         0.0f,
         100,
         Measure::pitch,
         5.5,
         0.05},
        // full velocity halves the oscillator level, 70 to 35
        {"velocity onto oscillator level",
         {},
         {"VELOCITY", "osca_level", false, -35.0f},
         1.0f,
         127,
         Measure::level,
         4.0,
         0.3},
        // half a macro takes 20 % of the 30 dB output travel: -6 dB, applied globally
        {"half macro onto output",
         {{"macro2", 50.0f}},
         {"MACRO2", "out", false, -40.0f},
         0.5f,
         100,
         Measure::level,
         4.0,
         0.3},
        // 30 % down the logarithmic cutoff travel: 8 kHz to about 1.1 kHz
        {"macro down onto filter cutoff",
         withNoise({{"macro3", 100.0f}}),
         {"MACRO3", "flt1_cutoff", false, -30.0f},
         1.0f,
         100,
         Measure::brightness,
         0.5,
         0.1},
        // the key source: note 45 reads 45/127 and opens a closed filter
        {"key onto filter cutoff",
         withNoise({{"flt1_cutoff", 300.0f}}),
         {"KEY", "flt1_cutoff", false, 60.0f},
         45.0f / 127.0f,
         100,
         Measure::brightness,
         0.5,
         0.1},
    };
    const int note = 45;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const double without = measure(c.measure, play(stateFor(c, Variant::withoutRow), note, c.velocity));
        const double with = measure(c.measure, play(stateFor(c, Variant::withRow), note, c.velocity));
        const double knob = measure(c.measure, play(stateFor(c, Variant::knobAtTarget), note, c.velocity));

        EXPECT_NEAR(with, knob, c.tolerance) << "without " << without;
        EXPECT_GE(std::abs(with - without), c.minChange) << "with " << with << ", without " << without;
    }
}
} // namespace
