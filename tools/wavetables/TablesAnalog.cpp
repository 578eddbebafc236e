#include "TableDesign.h"

#include <cmath>

// ANALOG: the imperfect shapes of capacitor ramps, comparators and filters.

namespace vfwt
{
namespace
{
Spectrum capacitorRamp()
{
    // A capacitor charging through a resistor bends the ramp; the reset sits mid-frame.
    static const Spectrum ramp = fromShape(
        [](double phase)
        {
            constexpr double bend = 1.2;
            const double x = std::fmod(phase + 0.5, 1.0);
            return 2.0 * (1.0 - std::exp(-bend * x)) / (1.0 - std::exp(-bend)) - 1.0;
        });
    return ramp;
}

Spectrum warmSaw(double t)
{
    // A curved ramp behind a gentle two-pole filter opening from muffled to bright; the output
    // coupling tilts the ramp a little, as on a real circuit.
    const double cutoff = glide(3.0, 400.0, t);
    return capacitorRamp().filter([cutoff](double k)
                                  { return lowPass2(k, cutoff, 0.707) * highPass1(k, 0.5) * lowPass1(k, 700.0); });
}

Spectrum analogPwm(double t)
{
    // A comparator's pulse narrowing from square: edges slewed, tops drooping through the coupling
    // capacitor.
    return pulse(lerp(0.5, 0.08, t)).filter([](double k) { return lowPass1(k, 150.0) * highPass1(k, 0.4); });
}

Spectrum triangleToSquare(double t)
{
    // A triangle pushed into a saturating stage until it flattens into a square.
    const double drive = glide(0.3, 30.0, t);
    return fromShape(
               [drive](double phase)
               {
                   const double x = std::fmod(phase + 0.25, 1.0);
                   const double triangle = 1.0 - 4.0 * std::abs(x - 0.5); // zero, rising, at phase 0
                   return std::tanh(drive * triangle) / std::tanh(drive);
               })
        .filter([](double k) { return lowPass1(k, 250.0); });
}

Spectrum resonantSweep(double t)
{
    // A sawtooth through a resonant low-pass whose peak walks up the harmonics. Only the filter's
    // gain is applied: the harmonics keep the sawtooth's phases, so neighbouring frames stay in
    // phase and blend without cancelling as the peak passes.
    const double cutoff = glide(1.5, 120.0, t);
    return sawtooth().filter([cutoff](double k) { return std::abs(lowPass2(k, cutoff, 8.0)); });
}
} // namespace

std::vector<TableDesign> analogTables()
{
    return {{"ANALOG WARM SAW", warmSaw},
            {"ANALOG PWM", analogPwm},
            {"ANALOG TRI-SQUARE", triangleToSquare},
            {"ANALOG RESO", resonantSweep}};
}
} // namespace vfwt
