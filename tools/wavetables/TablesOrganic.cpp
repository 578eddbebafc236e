#include "TableDesign.h"

#include <algorithm>
#include <array>
#include <cmath>

// ORGANIC: organs, reeds and strings, the instruments whose tone comes from air and friction.

namespace vfwt
{
namespace
{
// Drawbars from 8' up, as harmonics of the played note: 8', 4', 2 2/3', 2', 1 3/5', 1 1/3', 1'.
constexpr std::array<int, 7> drawbarHarmonic{1, 2, 3, 4, 5, 6, 8};
using Registration = std::array<double, 7>; // drawbar settings, 0 (in) to 8 (fully out)

// From a lone flute stop to full organ.
constexpr std::array<Registration, 8> registrations{{
    {8, 0, 0, 0, 0, 0, 0},
    {8, 4, 0, 0, 0, 0, 0},
    {8, 8, 4, 0, 0, 0, 0},
    {8, 8, 8, 0, 0, 0, 0},
    {8, 6, 8, 6, 0, 0, 0},
    {8, 8, 8, 8, 4, 2, 0},
    {8, 8, 8, 8, 6, 6, 4},
    {8, 8, 8, 8, 8, 8, 8},
}};

double drawbarGain(double setting)
{
    // Each step is 3 dB; below the first step the stop fades out linearly.
    const double firstStep = std::pow(10.0, -7.0 * 3.0 / 20.0);
    return setting >= 1.0 ? std::pow(10.0, -(8.0 - setting) * 3.0 / 20.0) : setting * firstStep;
}

Spectrum drawbar(double t)
{
    const double x = t * (registrations.size() - 1);
    const size_t i = std::min((size_t) x, registrations.size() - 2);
    Random phases(0xD4A3);
    Spectrum s;
    for (size_t bar = 0; bar < drawbarHarmonic.size(); ++bar)
    {
        const double setting = lerp(registrations[i][bar], registrations[i + 1][bar], x - (double) i);
        s[drawbarHarmonic[bar]] += std::polar(drawbarGain(setting), phases.phase()); // free-running tonewheels
    }
    return s;
}

Spectrum reed(double t)
{
    // A beating reed: at first covered and hollow (odd harmonics, steep fall), then opening to a
    // bright, nasal buzz with the even harmonics filled in.
    const double fall = lerp(1.9, 0.95, t);
    const double evens = lerp(0.12, 0.85, t);
    const double nasal = lerp(0.0, 2.5, t);
    Spectrum s;
    for (int k = 1; k <= maxHarmonic; ++k)
        s[k] = ((k % 2 == 1) ? 1.0 : -evens) / std::pow((double) k, fall) * (1.0 + nasal * bandPass2(k, 7.0, 1.5));
    return s;
}

Spectrum bellows(double t)
{
    // A free reed under rising bellows pressure: soft and airy at first, then bright and buzzing,
    // the hiss of the air under the tone.
    const double cutoff = glide(2.5, 60.0, t);
    Spectrum tone = pulse(0.32).filter([cutoff](double k) { return lowPass2(k, cutoff, 0.8); }).normalise();

    Random random(0xBE11);
    Spectrum air;
    for (int k = 1; k <= maxHarmonic; ++k)
        air[k] = std::polar(random.rayleigh(), random.phase()) * highPass1(k, 12.0) * lowPass1(k, 200.0);
    return tone + air.normalise() * lerp(0.15, 0.05, t);
}

Spectrum bowedString(double t)
{
    // Helmholtz motion bowed ever closer to the bridge: sul tasto (bow far from the bridge,
    // harmonics thinned in notches) to sul ponticello (glassy and bright), through a violin-like
    // body with its air and wood resonances and bridge hill. Placed for a string near 196 Hz.
    constexpr double stringHz = 196.0;
    struct Resonance
    {
        double hz, q, gain;
    };
    constexpr std::array<Resonance, 5> body{
        {{290, 12, 1.0}, {440, 10, 0.8}, {700, 6, 0.5}, {2500, 1.8, 1.4}, {3300, 3, 0.8}}};

    const double bowPosition = glide(0.22, 0.025, t);
    Spectrum s = sawtooth();
    for (int k = 1; k <= maxHarmonic; ++k)
    {
        const double x = pi * k * bowPosition;
        const double hz = k * stringHz;
        Complex response = 0.35;
        for (const auto& r : body)
            response += r.gain * bandPass2(hz, r.hz, r.q);
        s[k] *= std::sin(x) / x * response * lowPass1(hz, 6000.0);
    }
    return s;
}
} // namespace

std::vector<TableDesign> organicTables()
{
    return {{"ORGANIC DRAWBAR", drawbar},
            {"ORGANIC REED", reed},
            {"ORGANIC BELLOWS", bellows},
            {"ORGANIC STRING", bowedString}};
}
} // namespace vfwt
