#include "EngineProbe.h"
#include "support/TestConstants.h"

#include "synth/MipTable.h"
#include "synth/WavetableBank.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Warps bend a copy's phase, so a copy may run through its wave faster than its note: what it reads
// must still hold no harmonic above the Nyquist frequency there. A saw played through the whole
// voice (oversampling and decimation as a note gets them, filters and effects off) must keep what
// folds back well under its harmonics.

namespace
{
using namespace vf::synth;

using vf::test::fs;
constexpr int fftOrder = 15;
constexpr int fftSize = 1 << fftOrder;

std::shared_ptr<const MipTable> sawTable()
{
    WavetableData saw;
    saw.name = "TEST SAW";
    saw.frames = 2;
    for (int f = 0; f < saw.frames; ++f)
        for (int j = 0; j < saw.frameSize; ++j)
            saw.samples.push_back(1.0f - 2.0f * (float) j / (float) saw.frameSize);
    return MipTable::build(saw, fs);
}

/** Energy at the bins away from every harmonic of f (DC included) over the energy at the
    harmonics, in dB, under a 4-term Blackman-Harris window (sidelobes below -92 dB). */
double inharmonicDb(const std::vector<float>& x, double f)
{
    std::vector<float> data(2 * fftSize, 0.0f);
    for (int n = 0; n < fftSize; ++n)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * n / fftSize;
        const double win = 0.35875 - 0.48829 * std::cos(w) + 0.14128 * std::cos(2 * w) - 0.01168 * std::cos(3 * w);
        data[(size_t) n] = (float) (x[(size_t) n] * win);
    }
    juce::dsp::FFT fft(fftOrder);
    fft.performFrequencyOnlyForwardTransform(data.data(), true);
    const double binHz = fs / fftSize;
    constexpr double mainLobe = 5.0; // bins either side of a harmonic that belong to it
    double harmonic = 0.0, other = 0.0;
    for (int b = 0; b <= fftSize / 2; ++b)
    {
        const double hz = b * binHz;
        const double k = std::round(hz / f);
        const double e = (double) data[(size_t) b] * data[(size_t) b];
        (std::abs(hz - k * f) <= mainLobe * binHz ? harmonic : other) += e;
    }
    return 10.0 * std::log10(std::max(other, 1.0e-30) / harmonic);
}

struct WarpCase
{
    const char* name;
    int type;
    float amount;    // 0..100
    double bound[3]; // dB at notes 84, 96 and 108
};

std::vector<float> renderSaw(const MipTable& table, const WarpCase& c, int note)
{
    vf::test::EngineRig rig;
    rig.engine->setMipTables(&table, &table, &table);
    rig.set("flt1_on", 0.0f);
    rig.set("fx_delay_on", 0.0f);
    rig.set("fx_reverb_on", 0.0f);
    rig.set("osca_level", 50.0f);
    rig.set("osca_warp1_type", (float) c.type);
    rig.set("osca_warp1_amt", c.amount);
    if (c.type == 5 || c.type == 6)
    {
        rig.set("oscb_on", 1.0f); // the source, at the same note, unheard
        rig.set("oscb_level", 0.0f);
    }
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
    rig.render(4800, midi); // past the attack
    juce::AudioBuffer<float> buffer(2, fftSize);
    juce::MidiBuffer none;
    rig.engine->render(buffer, none);
    return {buffer.getReadPointer(0), buffer.getReadPointer(0) + fftSize};
}

TEST(WarpAliasing, EveryWarpKeepsWhatFoldsBackUnderTheHarmonics)
{
    // Each copy reads the level for its warp's top speed, the jumps and corners of a lone shaping
    // warp are smoothed, and a warped oscillator runs at twice, four or eight times the rate (by the note
    // times that speed), where what the smoothing leaves folds back from far enough up for the
    // decimator to take it. PWM near 100 % at high notes passes its first half within a few
    // samples even then: the copy holds that half's mean, so both its ends are smoothed steps (98 %
    // and 100 % cover a half within one sample, within one to four, and beyond). FM from a saw,
    // whose phase jumps with the saw's edge (by up to 4 cycles at 100 %), runs at eight times the
    // rate on these notes.
    constexpr double req = -60.0;
    const WarpCase cases[] = {
        {"OFF", 0, 0.0f, {req, req, req}},      {"BEND", 1, 100.0f, {req, req, req}},
        {"BEND", 1, 40.0f, {req, req, req}},    {"BEND", 1, 5.0f, {req, req, req}},
        {"SYNC", 2, 40.0f, {req, req, req}},    {"SYNC", 2, 10.0f, {req, req, req}},
        {"PWM", 3, 100.0f, {req, req, req}},    {"PWM", 3, 98.0f, {req, req, req}},
        {"PWM", 3, 50.0f, {req, req, req}},     {"PWM", 3, 10.0f, {req, req, req}},
        {"MIRROR", 4, 100.0f, {req, req, req}}, {"MIRROR", 4, 50.0f, {req, req, req}},
        {"MIRROR", 4, 10.0f, {req, req, req}},  {"FM", 5, 100.0f, {req, req, req}},
        {"FM", 5, 30.0f, {req, req, req}},      {"FM", 5, 5.0f, {req, req, req}},
        {"RM", 6, 100.0f, {req, req, req}},     {"RM", 6, 50.0f, {req, req, req}},
    };
    const auto table = sawTable();
    for (const WarpCase& c : cases)
        for (int n = 0; n < 3; ++n)
        {
            const int note = 84 + 12 * n;
            const double f = 440.0 * std::exp2((note - 69) / 12.0);
            const double db = inharmonicDb(renderSaw(*table, c, note), f);
            EXPECT_LT(db, c.bound[n]) << c.name << " " << c.amount << " at note " << note;
        }
}

TEST(WarpAliasing, SyncKeepsWhatFoldsBackUnderTheHarmonicsAtEachTurnOfItsRate)
{
    // SYNC runs at twice the rate until the note times its speed passes 6 % of the rate, where
    // what folds back nears -60 dB; at four times the rate above that, and at eight times from
    // 30 %: past about 40 % the synced wave leaves the output's band, the note grows quiet and at
    // four times the rate what folds back reaches 46 to 57 dB under what is left. The highest
    // note of each amount still at twice (four times) the rate, the lowest at four (eight) times,
    // a low note, and notes that would fold back above -60 dB a rate lower.
    struct Case
    {
        float amount;
        int note;
    };
    const Case cases[] = {{10.0f, 48},  {10.0f, 92},  {10.0f, 93},  {30.0f, 48},  {30.0f, 81},
                          {30.0f, 82},  {30.0f, 90},  {70.0f, 48},  {70.0f, 70},  {70.0f, 71},
                          {70.0f, 84},  {100.0f, 65}, {100.0f, 66}, {60.0f, 100}, {60.0f, 101},
                          {60.0f, 108}, {70.0f, 106}, {70.0f, 108}, {90.0f, 104}, {90.0f, 108}};
    const auto table = sawTable();
    for (const Case& c : cases)
    {
        const double f = 440.0 * std::exp2((c.note - 69) / 12.0);
        const double db = inharmonicDb(renderSaw(*table, {"SYNC", 2, c.amount, {}}, c.note), f);
        EXPECT_LT(db, -60.0) << c.amount << " at note " << c.note;
    }
}

TEST(WarpAliasing, FmTurnsToEightTimesTheRateWhereThatKeepsWhatFoldsBackUnderTheHarmonics)
{
    // FM from a saw at the same note: from the turn to eight times the rate on, what folds back
    // stays under -60 dB (notes at or just past each amount's turn, and two further up). Under
    // the turn a bright source's edge sweeps the carrier past every rate the voice runs at: those
    // notes' bounds hold what they reach, so that it cannot grow unnoticed.
    struct Case
    {
        float amount;
        int note;
        double bound;
    };
    const Case cases[] = {{5.0f, 71, -60.0},  {5.0f, 76, -60.0},   {20.0f, 78, -60.0},  {30.0f, 81, -60.0},
                          {50.0f, 82, -60.0}, {100.0f, 83, -60.0}, {100.0f, 90, -60.0}, {5.0f, 70, -55.0},
                          {30.0f, 79, -10.0}, {50.0f, 72, -20.0},  {100.0f, 82, -22.0}};
    const auto table = sawTable();
    for (const Case& c : cases)
    {
        const double f = 440.0 * std::exp2((c.note - 69) / 12.0);
        const double db = inharmonicDb(renderSaw(*table, {"FM", 5, c.amount, {}}, c.note), f);
        EXPECT_LT(db, c.bound) << c.amount << " at note " << c.note;
    }
}
} // namespace
