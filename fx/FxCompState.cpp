/*
 * Compresses a stereo signal with one gain per band, shared by both channels. prepare designs the
 * crossover biquads for the sample rate and calls reset. set turns the parameter rows into
 * CompSettings for setParameters, which resets on a mode change and derives the attack and release
 * coefficients. process splits each sample into one band or three, follows each band's linked peak
 * in dB with a one-pole smoother, takes the gain from compGainDb and sums the bands back. The
 * smoothed levels, the primeLevels flag and the crossover states carry over from block to block.
 */
#include "fx/FxCompState.h"

#include "fx/FxCompUnit.h"

#include "fx/Biquad.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vf::synth
{
// Both biquads share one coefficient set, but each keeps its own state for each channel, so
// channel must be 0 or 1.
double CrossoverSection::process(int channel, double x) noexcept
{
    const double y = runBiquad(coef, z1[0][channel], z2[0][channel], x);
    return runBiquad(coef, z1[1][channel], z2[1][channel], y);
}

void CrossoverSection::clear() noexcept
{
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 2; ++c)
            z1[b][c] = z2[b][c] = 0.0;
}

// Example with down 0.5: the ratio is 5.5, so a level of -9 dB gives 11/5.5 - 20 + 9 = -9 dB of
// gain. With up 0.3 the ratio is 1.9, so -59 dB gives -10 - 40 + 59 = +9 dB, capped at 18. Levels
// from -40 to -20 dB, and levels at or below -80 dB, get 0 dB.
float compGainDb(float levelDb, const CompSettings& s) noexcept
{
    if (levelDb > -20.0f)
        return (levelDb + 20.0f) / (9.0f * s.down + 1.0f) - 20.0f - levelDb;
    if (levelDb > -80.0f && levelDb < -40.0f)
        return std::min(18.0f, (levelDb + 40.0f) / (3.0f * s.up + 1.0f) - 40.0f - levelDb);
    return 0.0f;
}

void FxCompState::prepare(double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    const auto angle = [this](double f) { return juce::MathConstants<double>::twoPi * f / sampleRate; };
    designButterworthLowPass(angle(200.0), section[lowPass200].coef);
    designButterworthHighPass(angle(200.0), section[highPass200].coef);
    designButterworthLowPass(angle(2500.0), section[midLowPass2500].coef);
    designButterworthHighPass(angle(2500.0), section[highHighPass2500].coef);
    designButterworthLowPass(angle(2500.0), section[lowPhaseLowPass2500].coef);
    designButterworthHighPass(angle(2500.0), section[lowPhaseHighPass2500].coef);
    reset();
}

void FxCompState::reset() noexcept
{
    for (auto& s : section)
        s.clear();
    std::fill(std::begin(level), std::end(level), -120.0);
    primeLevels = true;
}

void FxCompState::setParameters(const CompSettings& newSettings) noexcept
{
    if (newSettings.multiBand != modeApplied)
    {
        modeApplied = newSettings.multiBand;
        reset();
    }
    settings = newSettings;
    // A one-pole coefficient, exp(-1/(T·rate)), with T held at 0.1 ms or more for attack and 1 ms
    // or more for release. For example, 10 ms at 48 kHz gives about 0.9979.
    attackCoef = std::exp(-1.0 / (std::max(settings.attackMs / 1000.0, 0.0001) * sampleRate));
    releaseCoef = std::exp(-1.0 / (std::max(settings.releaseMs / 1000.0, 0.001) * sampleRate));
}

void FxCompState::process(float* left, float* right, int n) noexcept
{
    if (n <= 0)
        return;

    // After a reset the levels start from this block's peak, not from -120 dB.
    if (primeLevels)
    {
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
            peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
        // The 1e-9 keeps log10 finite, so a silent block primes every level at -180 dB.
        std::fill(std::begin(level), std::end(level), 20.0 * std::log10(peak + 1e-9));
        primeLevels = false;
    }

    const int bands = modeApplied ? 3 : 1;
    for (int i = 0; i < n; ++i)
    {
        double band[2][3]; // [channel][band]
        const double in[2] = {left[i], right[i]};
        for (int c = 0; c < 2; ++c)
        {
            if (!modeApplied)
            {
                band[c][0] = in[c];
                continue;
            }
            const double lo = section[lowPass200].process(c, in[c]);
            const double hi = section[highPass200].process(c, in[c]);
            // The low band passes the 2.5 kHz split as well, so all three share its phase.
            band[c][0] = section[lowPhaseLowPass2500].process(c, lo) + section[lowPhaseHighPass2500].process(c, lo);
            band[c][1] = section[midLowPass2500].process(c, hi);
            band[c][2] = section[highHighPass2500].process(c, hi);
        }

        double sumL = 0.0, sumR = 0.0;
        for (int j = 0; j < bands; ++j)
        {
            const double peak = std::max(std::abs(band[0][j]), std::abs(band[1][j]));
            const double instant = 20.0 * std::log10(peak + 1e-9);
            // A rising level takes the attack coefficient and a falling level takes the release
            // coefficient. Each sample, the level closes the fraction 1 - c of its gap to the
            // instant value.
            const double c = level[j] < instant ? attackCoef : releaseCoef;
            level[j] = (level[j] - instant) * c + instant;
            // One gain for both channels: the image stays where it is.
            const double gain = std::pow(10.0, compGainDb(static_cast<float>(level[j]), settings) / 20.0);
            sumL += gain * band[0][j];
            sumR += gain * band[1][j];
        }
        left[i] = static_cast<float>(sumL);
        right[i] = static_cast<float>(sumR);
    }
}

void FxCompState::set(const float* rowValues) noexcept
{
    CompSettings c;
    c.multiBand = rowValues[0] >= 0.5f;
    c.down = rowValues[1] / 100.0f;
    c.up = rowValues[2] / 100.0f;
    c.attackMs = rowValues[3] * 1000.0f;
    c.releaseMs = rowValues[4] * 1000.0f;
    setParameters(c);
}

bool FxCompState::settled() const noexcept
{
    return true; // its coefficients follow from the settings alone
}

std::unique_ptr<FxUnit> createFxCompState()
{
    return std::make_unique<FxCompState>();
}
} // namespace vf::synth
