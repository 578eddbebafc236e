#include "TableDesign.h"

#include <algorithm>
#include <array>
#include <cmath>

// VOCAL: a glottal source through the resonances of a vocal tract. The formants are placed for a
// voice sung near the pitch each table names below; played far from it the voice turns smaller
// or larger, as any formant cycle does.

namespace vfwt
{
namespace
{
/** The first four formant frequencies of a vowel, Hz. */
using Vowel = std::array<double, 4>;
using Bandwidths = std::array<double, 4>;

// Average formants of sung vowels, lower voices and higher voices.
constexpr Vowel lowA{730, 1090, 2440, 3400}, lowE{530, 1840, 2480, 3500}, lowI{270, 2290, 3010, 3600},
    lowO{570, 840, 2410, 3400}, lowU{300, 870, 2240, 3400}, lowNeutral{500, 1500, 2500, 3500};
constexpr Vowel highA{850, 1220, 2810, 3950}, highE{610, 2330, 2990, 4000}, highO{590, 920, 2710, 3900},
    highU{370, 950, 2670, 3900};
constexpr Bandwidths lowBandwidths{80, 100, 120, 150}, highBandwidths{90, 110, 160, 200};

constexpr double lowVoiceHz = 110.0;  // the cycle's fundamental for the lower voices
constexpr double highVoiceHz = 220.0; // and for the higher ones

/** The vowel at t along a path of vowels spaced evenly, formants moving geometrically, each
    vowel held a little before the tract moves on. */
Vowel alongPath(const std::vector<Vowel>& path, double t)
{
    const double x = t * (double) (path.size() - 1);
    const size_t i = std::min((size_t) x, path.size() - 2);
    const double move = smoothstep(0.0, 1.0, x - (double) i);
    Vowel v{};
    for (size_t f = 0; f < v.size(); ++f)
        v[f] = glide(path[i][f], path[i + 1][f], move);
    return v;
}

/** A sung vowel: a glottal source falling by tilt (harmonic k at 1 / k^tilt, pulse-like phases)
    through the gain of four formant resonators in cascade. The voice's harmonics sit on every
    spacing-th harmonic of the cycle, spaced voiceHz apart. The harmonics keep the source's phases
    whatever the vowel, so frames blend without cancelling as the formants move. */
Spectrum voice(const Vowel& vowel, const Bandwidths& bandwidths, double voiceHz, int spacing, double tilt)
{
    Spectrum s;
    for (int m = 1; m * spacing <= maxHarmonic; ++m)
    {
        const double hz = m * voiceHz;
        Complex tract = 1.0;
        for (size_t f = 0; f < vowel.size(); ++f)
            tract *= lowPass2(hz, vowel[f], vowel[f] / bandwidths[f]);
        s[m * spacing] = ((m % 2 == 1) ? 1.0 : -1.0) / std::pow((double) m, tilt) * std::abs(tract);
    }
    return s;
}

Bandwidths widened(const Bandwidths& b, double factor)
{
    return {b[0] * factor, b[1] * factor, b[2] * factor, b[3] * factor};
}

Spectrum aeiou(double t)
{
    return voice(alongPath({lowA, lowE, lowI, lowO, lowU}, t), lowBandwidths, lowVoiceHz, 1, 1.0);
}

Spectrum female(double t)
{
    // A higher voice opening from a soft, covered "oo" through "oh" and "ah" to a bright "eh",
    // its source brightening as it goes.
    const Vowel vowel = alongPath({highU, highO, highA, highE}, t);
    return voice(vowel, highBandwidths, highVoiceHz, 1, lerp(2.0, 1.0, t));
}

Spectrum breath(double t)
{
    // From a voiced "ah" to a whisper: the pulse train gives way to turbulent air through a
    // relaxed, damped tract, with its phases scattered and its low end thinned.
    const Spectrum voiced = voice(alongPath({lowA, lowNeutral}, t), lowBandwidths, lowVoiceHz, 1, 1.0);

    Random random(0xB4EA7);
    Spectrum air;
    const Bandwidths damped = widened(lowBandwidths, 2.5);
    for (int k = 1; k <= maxHarmonic; ++k)
    {
        const double hz = k * lowVoiceHz;
        Complex tract = 1.0;
        for (size_t f = 0; f < lowNeutral.size(); ++f)
            tract *= lowPass2(hz, lowNeutral[f], lowNeutral[f] / damped[f]);
        air[k] = std::polar(random.rayleigh(), random.phase()) * highPass1(hz, 900.0) * std::abs(tract);
    }
    return blendPolar(Spectrum(voiced).normalise(), air.normalise(), t);
}

Spectrum choir(double t)
{
    // Low and high voices an octave apart singing "oo" opening to "ah"; the high section swells in
    // as the vowel opens. Many singers blur the formants and never share a phase.
    const Vowel low = alongPath({lowU, lowO, lowA}, t);
    const Vowel high = alongPath({highU, highO, highA}, t);
    Spectrum s = voice(low, widened(lowBandwidths, 1.6), lowVoiceHz, 1, 1.3).normalise();
    s += voice(high, widened(highBandwidths, 1.6), highVoiceHz, 2, 1.3).normalise() * lerp(0.3, 0.9, t);
    return s.scramblePhases(0xC401, 0.85);
}
} // namespace

std::vector<TableDesign> vocalTables()
{
    return {{"VOCAL AEIOU", aeiou}, {"VOCAL FEMALE", female}, {"VOCAL BREATH", breath}, {"VOCAL CHOIR", choir}};
}
} // namespace vfwt
