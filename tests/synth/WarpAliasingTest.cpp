#include "EngineProbe.h"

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

constexpr double fs = 48000.0;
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
    // The plain read and RM stay far below -60 dB. The warps that bend the phase with a corner (a
    // sudden change of speed: BEND at the cycle start, PWM and MIRROR at their turns) or a jump
    // (SYNC, MIRROR at the cycle start, FM from a saw) have partials that fall off slowly from
    // there. Reading the level for the warp's top speed takes away what the speed-up adds, and the
    // corners of a lone BEND, PWM or MIRROR are smoothed; the bounds below hold what remains, so
    // that it cannot grow unnoticed. SYNC runs at four times the rate with its jump smoothed, FM and
    // RM at twice.
    const WarpCase cases[] = {
        {"OFF", 0, 0.0f, {-60, -60, -60}},      {"BEND", 1, 100.0f, {-29, -23, -9}},
        {"BEND", 1, 40.0f, {-30, -30, -22}},    {"SYNC", 2, 40.0f, {-56, -53, -54}},
        {"PWM", 3, 100.0f, {-12, -11, -10}},    {"PWM", 3, 50.0f, {-27, -28, -26}},
        {"MIRROR", 4, 100.0f, {-22, -20, -19}}, {"MIRROR", 4, 50.0f, {-29, -27, -25}},
        {"FM", 5, 100.0f, {-16, -13, -7}},      {"FM", 5, 30.0f, {-11, -11, -33}},
        {"RM", 6, 100.0f, {-60, -60, -60}},     {"RM", 6, 50.0f, {-60, -60, -60}},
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
} // namespace
