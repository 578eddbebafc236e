#include "TableDesign.h"

#include <algorithm>
#include <cmath>

// METAL: struck and plucked metal. Real metal rings at inharmonic partials, which no single cycle
// can hold; these tables place their partials on the cycle's harmonics sparsely and high, so the
// ear hears clang rather than a chord of harmonics.

namespace vfwt
{
namespace
{
Spectrum bell(double t)
{
    // A hum on the played note and the strike an octave above, frequency-modulated at 3.5 times
    // the strike: the sidebands fall on 5, 9, 12, 16, 19 ... times the hum. The index rises from a
    // soft, round tone to the full clang of the strike.
    const double index = lerp(0.3, 5.0, t);
    return fromShape(
        [index](double phase)
        {
            const double x = twoPi * phase;
            return 0.5 * std::sin(x) + std::sin(2.0 * x + index * std::sin(7.0 * x));
        });
}

Spectrum ringAt(int ratio)
{
    // A carrier with a touch of octave, multiplied by a sine at ratio times its frequency, with
    // some of the dry carrier left so the played pitch stays clear.
    return fromShape(
        [ratio](double phase)
        {
            const double x = twoPi * phase;
            const double carrier = std::sin(x) + 0.3 * std::sin(2.0 * x);
            return 0.3 * carrier + carrier * std::sin(ratio * x);
        });
}

Spectrum ringModulation(double t)
{
    // The modulator climbs from 2 to 11 times the carrier; between whole ratios the neighbours blend.
    const double ratio = lerp(2.0, 11.0, t);
    const int lower = std::min((int) std::floor(ratio), 10);
    const double blend = ratio - lower;
    return ringAt(lower) * (1.0 - blend) + ringAt(lower + 1) * blend;
}

Spectrum gong(double t)
{
    // The modes of a large plate (stretched, slightly irregular ratios above a weak hum). Along the
    // table the energy blooms from the lowest modes up into a wide shimmer, as a gong's does after
    // it is struck.
    Random random(0x6046);
    const double centre = lerp(0.0, 24.0, t);
    const double spread = lerp(2.5, 10.0, t);
    Spectrum s;
    s[1] = 0.25;
    for (int mode = 0; mode < 40; ++mode)
    {
        const double ratio = 1.0 + 0.62 * std::pow((double) mode, 1.18) + random.uniform(-0.15, 0.15);
        const double strength = random.uniform(0.4, 1.0);
        const double phase = random.phase();
        const double bloom = std::exp(-std::pow((mode - centre) / spread, 2.0));
        s.addPartial(2.0 * ratio, std::polar(strength * bloom, phase));
    }
    return s;
}

Spectrum wire(double t)
{
    // A plucked stiff wire: partial n rings at n sqrt(1 + B n^2) (relative to the first), so as the
    // stiffness B grows the upper partials stretch away from the harmonic series.
    const double stiffness = 0.003 * t * t;
    constexpr double pluckPosition = 0.13;
    Random random(0x3141);
    Spectrum s;
    for (int n = 1; n <= 96; ++n)
    {
        const double position = n * std::sqrt((1.0 + stiffness * n * n) / (1.0 + stiffness));
        const double amplitude = std::abs(std::sin(pi * n * pluckPosition)) / n * std::exp(-n / 60.0);
        s.addPartial(position, std::polar(amplitude, random.phase()));
    }
    return s;
}
} // namespace

std::vector<TableDesign> metalTables()
{
    return {{"METAL BELL", bell}, {"METAL RING", ringModulation}, {"METAL GONG", gong}, {"METAL WIRE", wire}};
}
} // namespace vfwt
