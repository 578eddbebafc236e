#pragma once

#include "dsp/LinearRamp.h"
#include "dsp/Saturator.h"
#include "dsp/FilterSettings.h"
#include "dsp/SvfStage.h"

#include <array>

namespace vf::dsp
{
/** The three formant frequencies (Hz) of a cutoff: the knob sweeps the vowels a, e, i, o, u on a
    logarithmic axis from 20 Hz to 20 kHz, interpolating geometrically between neighbours. */
std::array<double, 3> formantFrequencies(float cutoff) noexcept;

/** Output make-up of the formant bank, rising with the resonance as its bands narrow. */
double formantLevelGain(double resonance) noexcept;

/** FORMANT: three parallel band-passes on the vowel formants, the upper two softer. */
struct FormantFilter
{
    void prepare(double newSampleRate) noexcept;
    void reset() noexcept;
    void setup(const FilterSettings& settings) noexcept;
    void update(const FilterSettings& settings, int steps) noexcept;

    float process(float x) noexcept
    {
        const double g1 = g[0].advance();
        const double g2 = g[1].advance();
        const double g3 = g[2].advance();
        const double kNow = k.advance();
        const double in = dsp::driveInput(x, drive.advance());
        const double makeup = gain.advance();

        const double b1 = bands[0].tick(in, g1, kNow).band;
        const double b2 = bands[1].tick(in, g2, kNow).band;
        const double b3 = bands[2].tick(in, g3, kNow).band;
        return static_cast<float>(kNow * (b1 + 0.6 * b2 + 0.4 * b3) * makeup);
    }

    double sampleRate = 48000.0;
    LinearRamp g[3];
    LinearRamp k, drive, gain;
    dsp::SvfStage bands[3];

private:
    struct Targets
    {
        float g[3];
        float k, drive, gain;
    };
    Targets targets(const FilterSettings& settings) const noexcept;
};
} // namespace vf::dsp
