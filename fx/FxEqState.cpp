/*
 * Runs up to five second-order filters in series on a stereo signal. set copies the rows into
 * EqSettings for setBands. For each band, setBands asks designEqBand for an on flag and
 * coefficients, then jumps to them, glides to them over a control block, or switches the band off.
 * process runs each active band over the whole block in turn and steps its coefficient ramps once
 * per sample while they glide. reset freezes every glide and switches every band off, so the next
 * setBands starts each band without a glide.
 */
#include "fx/FxEqState.h"

#include "fx/FxEqUnit.h"

#include "dsp/EngineSizes.h"
#include "fx/Biquad.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vf::synth
{
namespace
{
double designFrequency(const FxEqState& state, float f) noexcept
{
    // Clamps to the range 10 Hz .. 0.45·rate; at 48 kHz the top is 21.6 kHz.
    return f < 10.0f ? 10.0 : std::min(0.45 * state.sampleRate, static_cast<double>(f));
}

void normalise(double b0, double b1, double b2, double a0, double a1, double a2, double (&c)[5]) noexcept
{
    c[0] = b0 / a0;
    c[1] = b1 / a0;
    c[2] = b2 / a0;
    c[3] = a1 / a0;
    c[4] = a2 / a0;
}
} // namespace

bool designEqBand(const FxEqState& state, int bandIndex, const EqSettings& s, double (&c)[5]) noexcept
{
    const auto angle = [&state](float f)
    { return juce::MathConstants<double>::twoPi * designFrequency(state, f) / state.sampleRate; };

    switch (bandIndex)
    {
    case FxEqState::lowCut:
        // The negated test also treats NaN as off. At the row minimum of 20 Hz, the cut stays off.
        if (!(s.lowCut > 20.5f))
            return false;
        designButterworthHighPass(angle(s.lowCut), c);
        return true;
    case FxEqState::highCut:
        // At the row maximum of 20000 Hz, the cut stays off.
        if (!(s.highCut < 19900.0f))
            return false;
        designButterworthLowPass(angle(s.highCut), c);
        return true;
    default:
        break;
    }

    const float gain = bandIndex == FxEqState::lowShelf  ? s.lowGain
                       : bandIndex == FxEqState::midPeak ? s.midGain
                                                         : s.highGain;
    // Exactly 0 dB switches the band off instead of designing a flat filter.
    if (gain == 0.0f)
        return false;

    const float freq = bandIndex == FxEqState::lowShelf  ? s.lowFreq
                       : bandIndex == FxEqState::midPeak ? s.midFreq
                                                         : s.highFreq;
    // A is the square root of the linear gain; for example, +12 dB gives A ≈ 1.995.
    const double A = std::pow(10.0, static_cast<double>(gain) / 40.0);
    const double w = angle(freq);
    const double cw = std::cos(w);
    const double sw = std::sin(w);

    if (bandIndex == FxEqState::midPeak)
    {
        // Width 0 gives a Q of 4, width 0.5 gives about 1.10 and width 1 gives 0.3, so larger
        // widths make a broader peak.
        const double q = 4.0 * std::pow(0.075, static_cast<double>(juce::jlimit(0.0f, 1.0f, s.midWidth)));
        const double alpha = sw / (2.0 * q);
        // At the centre frequency, the gain is A·A, which is the full gain in dB.
        normalise(1.0 + alpha * A, -2.0 * cw, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * cw, 1.0 - alpha / A, c);
        return true;
    }

    // Shelf slope 1.
    const double alpha = sw * std::sqrt(2.0) / 2.0;
    const double r = 2.0 * std::sqrt(A) * alpha;
    if (bandIndex == FxEqState::lowShelf)
        normalise(A * ((A + 1.0) - (A - 1.0) * cw + r), 2.0 * A * ((A - 1.0) - (A + 1.0) * cw),
                  A * ((A + 1.0) - (A - 1.0) * cw - r), (A + 1.0) + (A - 1.0) * cw + r,
                  -2.0 * ((A - 1.0) + (A + 1.0) * cw), (A + 1.0) + (A - 1.0) * cw - r, c);
    else
        normalise(A * ((A + 1.0) + (A - 1.0) * cw + r), -2.0 * A * ((A - 1.0) + (A + 1.0) * cw),
                  A * ((A + 1.0) + (A - 1.0) * cw - r), (A + 1.0) - (A - 1.0) * cw + r,
                  2.0 * ((A - 1.0) - (A + 1.0) * cw), (A + 1.0) - (A - 1.0) * cw - r, c);
    return true;
}

bool EqBand::isGliding() const noexcept
{
    return std::any_of(std::begin(coef), std::end(coef), [](const auto& c) { return c.isGliding(); });
}

void FxEqState::prepare(double rate) noexcept
{
    sampleRate = rate;
    reset();
}

void FxEqState::reset() noexcept
{
    for (auto& b : band)
    {
        b.active = false;
        for (auto& c : b.coef)
            c.setNow(c.current);
        b.clearStates();
    }
    settingsApplied = false;
}

void FxEqState::setBands(const EqSettings& settings) noexcept
{
    for (int i = 0; i < numBands; ++i)
    {
        auto& b = band[i];
        double designed[5];
        if (designEqBand(*this, i, settings, designed))
        {
            // A band that is already on glides to the new design. A band just switched on, or any
            // band on the first design after a reset, jumps straight to it.
            if (b.active && settingsApplied)
            {
                // The same design again lets a running glide go on to its end.
                if (std::equal(designed, designed + 5, std::begin(b.coef),
                               [](double d, const dsp::LinearRampOf<double>& c) { return d == c.target; }))
                    continue;
                for (int k = 0; k < 5; ++k)
                    b.coef[k].rampTo(designed[k], dsp::sizes::controlBlock);
            }
            else
            {
                for (int k = 0; k < 5; ++k)
                    b.coef[k].setNow(designed[k]);
                b.active = true;
            }
        }
        else if (b.active)
        {
            // Switching off freezes the ramps and clears the states, so a band that comes back on
            // starts from silence.
            b.active = false;
            for (auto& c : b.coef)
                c.setNow(c.current);
            b.clearStates();
        }
    }
    settingsApplied = true;
}

void FxEqState::process(float* left, float* right, int n) noexcept
{
    for (auto& b : band)
    {
        if (!b.active)
            continue;
        double c[5];
        for (int k = 0; k < 5; ++k)
            c[k] = b.coef[k].current;
        // While gliding, the coefficients step once per sample, after that sample. Once every ramp
        // has reached its target, c keeps the final values.
        bool gliding = b.isGliding();
        for (int i = 0; i < n; ++i)
        {
            left[i] = static_cast<float>(runBiquad(c, b.z1L, b.z2L, left[i]));
            right[i] = static_cast<float>(runBiquad(c, b.z1R, b.z2R, right[i]));
            if (gliding)
            {
                for (int k = 0; k < 5; ++k)
                    c[k] = b.coef[k].advance();
                gliding = b.isGliding();
            }
        }
    }
}

void FxEqState::set(const float* rowValues) noexcept
{
    EqSettings e;
    e.lowGain = rowValues[0];
    e.midGain = rowValues[1];
    e.highGain = rowValues[2];
    e.lowFreq = rowValues[3];
    e.midFreq = rowValues[4];
    e.highFreq = rowValues[5];
    // The width row runs 0..100 and becomes 0..1. Gains in dB and frequencies in Hz pass through
    // as they are.
    e.midWidth = rowValues[6] / 100.0f;
    e.lowCut = rowValues[7];
    e.highCut = rowValues[8];
    setBands(e);
}

bool FxEqState::settled() const noexcept
{
    return settingsApplied; // the same design again leaves every band's glide running on
}

std::unique_ptr<FxUnit> createFxEqState()
{
    return std::make_unique<FxEqState>();
}
} // namespace vf::synth
