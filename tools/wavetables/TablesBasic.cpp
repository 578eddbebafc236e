#include "TableDesign.h"

#include <cmath>

// BASIC: the classic shapes, each opened up along the table by one familiar control.

namespace vfwt
{
namespace
{
Spectrum sineToSaw(double t)
{
    // The sawtooth's harmonics arrive one after another, as if a filter opened: a pure sine at
    // the start, the full sawtooth at the end.
    const double reach = std::pow(2.0, 11.0 * t) - 1.0;
    Spectrum s = sawtooth();
    for (int k = 2; k <= maxHarmonic; ++k)
        s[k] *= reach <= 0.0 ? 0.0 : 1.0 / (1.0 + std::pow((k - 1) / reach, 3.0));
    return s;
}

Spectrum pulseWidthSweep(double t)
{
    return pulse(lerp(0.5, 0.03, t)); // square to a thin 3 % pulse
}

Spectrum hardSyncSweep(double t)
{
    // A sawtooth slave restarted by the master cycle, its frequency rising from the master's to 4.4
    // times it; the ratio rises evenly so the slave's teeth creep rather than jump from frame to
    // frame. The cycle is turned by half a period so the restart lands mid-frame.
    const double ratio = lerp(1.5, 5.5, t);
    return fromShape(
        [ratio](double phase)
        {
            const double master = std::fmod(phase + 0.5, 1.0);
            const double slave = std::fmod(master * ratio, 1.0);
            return 2.0 * slave - 1.0;
        });
}

Spectrum wavefold(double t)
{
    // A sine driven harder and harder into a sine-shaped folder, with a little bias for even
    // harmonics as the fold deepens.
    const double drive = lerp(1.0, 8.0, t);
    const double bias = 0.25 * t;
    return fromShape([drive, bias](double phase)
                     { return std::sin(0.5 * pi * (drive * std::sin(twoPi * phase) + bias)); });
}
} // namespace

std::vector<TableDesign> basicTables()
{
    return {{"BASIC SINE-SAW", sineToSaw},
            {"BASIC PULSE", pulseWidthSweep},
            {"BASIC SYNC", hardSyncSweep},
            {"BASIC FOLD", wavefold}};
}
} // namespace vfwt
