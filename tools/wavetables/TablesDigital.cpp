#include "TableDesign.h"

#include <cmath>

// DIGITAL: what a processor does to a sine: crushing it, frequency-modulating it, bending its phase.

namespace vfwt
{
namespace
{
Spectrum crushedSine(int stepsPerCycle, double halfLevels)
{
    return fromShape(
        [stepsPerCycle, halfLevels](double phase)
        {
            // Steps centred on the cycle start, so the frame wraps in the middle of a step.
            const double held = std::floor(phase * stepsPerCycle + 0.5) / stepsPerCycle;
            const double x = std::sin(twoPi * held);
            return std::round(x * halfLevels) / halfLevels; // mid-tread: silence stays silent
        });
}

Spectrum bitReduction(double t)
{
    // Word length falls from 8 bits to 1.5 (three levels) while the sample rate falls from 96 to 12 steps a
    // cycle; neighbouring step counts are blended so the staircase changes gradually.
    const double halfLevels = std::pow(2.0, lerp(8.0, 1.5, t) - 1.0);
    const double steps = glide(96.0, 12.0, t);
    const int fewer = (int) std::floor(steps);
    const double blend = steps - fewer;
    return crushedSine(fewer, halfLevels) * (1.0 - blend) + crushedSine(fewer + 1, halfLevels) * blend;
}

Spectrum frequencyModulation(double ratio, double maxIndex, double t)
{
    // A sine carrier phase-modulated by a sine at ratio times its frequency, the index rising from 0.
    const double index = maxIndex * t;
    return fromShape([ratio, index](double phase)
                     { return std::sin(twoPi * phase + index * std::sin(twoPi * ratio * phase)); });
}

Spectrum phaseDistortion(double t)
{
    // A cosine read through a two-segment phase: the first half-cycle squeezed into a shrinking
    // knee turns the cosine towards a bright, saw-like edge.
    const double knee = glide(0.5, 0.01, t);
    return fromShape(
        [knee](double phase)
        {
            const double bent = phase < knee ? 0.5 * phase / knee : 0.5 + 0.5 * (phase - knee) / (1.0 - knee);
            return -std::cos(twoPi * bent);
        });
}
} // namespace

std::vector<TableDesign> digitalTables()
{
    return {{"DIGITAL BITS", bitReduction},
            {"DIGITAL FM 2:1", [](double t) { return frequencyModulation(2.0, 6.0, t); }},
            {"DIGITAL FM 3:1", [](double t) { return frequencyModulation(3.0, 7.0, t); }},
            {"DIGITAL PHASE DIST", phaseDistortion}};
}
} // namespace vfwt
