/*
 * Maps the cutoff knob to three vowel formant frequencies and maps the resonance to a shared
 * damping and a make-up gain. It then sets these on the formant bank's ramps, either at once in
 * setup or gliding in update. targets does the conversion for both paths, so setup and update
 * always aim at the same values. prepare resets the three band stages, so each new rate starts
 * from silence.
 */
#include "dsp/FilterFormant.h"

#include <algorithm>
#include <cmath>

namespace vf::dsp
{
namespace
{
// Formant frequencies (Hz) of the vowels a, e, i, o, u.
constexpr double vowels[5][3] = {
    {730.0, 1090.0, 2440.0}, {530.0, 1840.0, 2480.0}, {270.0, 2290.0, 3010.0},
    {570.0, 840.0, 2410.0},  {300.0, 870.0, 2240.0},
};
} // namespace

std::array<double, 3> formantFrequencies(float cutoff) noexcept
{
    const double c = cutoff >= 20.0f ? std::min(static_cast<double>(cutoff), 20000.0) : 20.0; // also a NaN
    // p runs from 0 to 4 over three decades: 20 Hz gives 0 (a), about 632 Hz gives 2 (i), and 20
    // kHz gives 4 (u).
    const double p = std::clamp(std::log(c / 20.0) / std::log(1000.0), 0.0, 1.0) * 4.0;
    // The row is capped at 3 so that row + 1 stays inside the table. At p = 4 this gives row 3 and
    // t = 1, which is exactly u.
    const int row = std::min(static_cast<int>(p), 3);
    const double t = std::clamp(p - row, 0.0, 1.0);
    std::array<double, 3> f{};
    for (size_t i = 0; i < 3; ++i)
        f[i] = std::exp((1.0 - t) * std::log(vowels[row][i]) + t * std::log(vowels[row + 1][i]));
    return f;
}

double formantLevelGain(double resonance) noexcept
{
    // Resonance 0 gives 17.6 dB, about 7.6 times; resonance 1 gives 29.6 dB, about 30.2 times.
    return std::pow(10.0, (12.0 * resonance + 17.6) / 20.0);
}

void FormantFilter::prepare(double newSampleRate) noexcept
{
    sampleRate = validFilterRate(newSampleRate);
    reset();
}

void FormantFilter::reset() noexcept
{
    for (auto& band : bands)
        band.reset();
}

FormantFilter::Targets FormantFilter::targets(const FilterSettings& settings) const noexcept
{
    Targets t{};
    const auto f = formantFrequencies(settings.cutoff);
    const double top = std::max(10.0, 0.45 * sampleRate);
    for (size_t i = 0; i < 3; ++i)
        t.g[i] = static_cast<float>(std::tan(3.141592653589793 * std::clamp(f[i], 10.0, top) / sampleRate));
    const double r = std::clamp(static_cast<double>(settings.resonance), 0.0, 1.0);
    // At resonance 0.5, 5 * 4^0.5 = 10, so k = 0.1. process also scales the summed bands by k.
    t.k = static_cast<float>(1.0 / (5.0 * std::pow(4.0, r))); // quality 5 to 20
    // Without level compensation the make-up stays at 1.
    t.gain = settings.levelCompensation ? static_cast<float>(formantLevelGain(r)) : 1.0f;
    t.drive = settings.drive;
    return t;
}

void FormantFilter::setup(const FilterSettings& settings) noexcept
{
    const auto t = targets(settings);
    for (size_t i = 0; i < 3; ++i)
        g[i].setNow(t.g[i]);
    k.setNow(t.k);
    drive.setNow(t.drive);
    gain.setNow(t.gain);
}

void FormantFilter::update(const FilterSettings& settings, int steps) noexcept
{
    const auto t = targets(settings);
    for (size_t i = 0; i < 3; ++i)
        g[i].rampTo(t.g[i], steps);
    k.rampTo(t.k, steps);
    drive.rampTo(t.drive, steps);
    gain.rampTo(t.gain, steps);
}
} // namespace vf::dsp
