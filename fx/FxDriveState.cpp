/*
 * Distorts a stereo signal at four times the rate. set scales the rows for setParameters: its
 * first call after a reset jumps amount and tone to their targets, and later calls glide them over
 * one control block. process turns the amount into up to 36 dB of gain with a make-up of
 * 1/sqrt(gain). processSample then takes each sample through two upsampling stages, the chosen
 * shape, two downsampling stages, a DC blocker and the tone tilt. Until the unit has once run with
 * the amount above 0 or a glide under way, process leaves the buffers untouched.
 */
#include "fx/FxDriveState.h"

#include "dsp/Truncation.h"
#include "fx/FxDriveUnit.h"

#include "dsp/EngineSizes.h"
#include "dsp/Saturator.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace vf::synth
{
namespace
{
// The antiderivative of |tanh v|: sign(v) log cosh v, written to stay exact for large |v|.
double rectifyIntegral(double v) noexcept
{
    const double a = std::abs(v);
    // log cosh a equals a + log(1 + e^-2a) - ln 2. This form cannot overflow the way cosh would,
    // and at v = 0 it gives exactly 0.
    const double logCosh = std::log1p(std::exp(-2.0 * a)) + a - 0.6931471805599453;
    return v < 0.0 ? -logCosh : logCosh;
}
} // namespace

void DriveChannel::reset() noexcept
{
    upTo2x.reset();
    upTo4x.reset();
    downTo2x.reset();
    downTo1x.reset();
    dcIn = dcOut = toneLow = 0.0f;
    rectifyIn = rectifyIntegral = 0.0;
}

void FxDriveState::prepare(double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    // A one-pole low-pass at 1 kHz: 1 - exp(-2π·1000/rate), which is about 0.123 at 48 kHz.
    toneCoef = static_cast<float>(1.0 - std::exp(-6283.185307179586 / sampleRate));
    reset();
}

void FxDriveState::reset() noexcept
{
    for (auto& c : channel)
        c.reset();
    // The settings stay where they are; the next ones are taken without a glide.
    amount.setNow(amount.current);
    tone.setNow(tone.current);
    // Both flags are cleared. The next setParameters jumps instead of gliding, and process
    // bypasses again until the amount rises above 0.
    settingsApplied = false;
    engaged = false;
}

void FxDriveState::setParameters(int32_t newType, float newAmount, float newTone) noexcept
{
    type = juce::jlimit<int32_t>(soft, rectify, newType);
    const float amountTarget = juce::jlimit(0.0f, 1.0f, newAmount);
    const float toneTarget = juce::jlimit(0.0f, 1.0f, newTone);

    if (!settingsApplied)
    {
        amount.setNow(amountTarget);
        tone.setNow(toneTarget);
        settingsApplied = true;
        return;
    }
    amount.rampTo(amountTarget, dsp::sizes::controlBlock);
    tone.rampTo(toneTarget, dsp::sizes::controlBlock);
}

float FxDriveState::shape(DriveChannel& c, float u) const noexcept
{
    switch (type)
    {
    case hard:
        return juce::jlimit(-1.0f, 1.0f, u);
    case fuzz:
        // The 0.3 offset makes the curve lopsided. Subtracting tanh(0.3) keeps an input of 0 at an
        // output of 0.
        return dsp::tanhPade(u + 0.3f) - dsp::tanhPade(0.3f);
    case rectify:
    {
        // Anti-derivative form: the mean of |tanh| over the step from the previous input, which
        // keeps the folded curve's edges from aliasing; nearly equal inputs take the midpoint.
        const double v = u;
        const double integral = rectifyIntegral(v);
        const double delta = v - c.rectifyIn;
        // Example: stepping from a previous input of 0 to 1, y is log cosh 1 ≈ 0.434, the mean of
        // |tanh| over that step.
        const double y = std::abs(delta) > 1e-4 ? (integral - c.rectifyIntegral) / delta
                                                : std::abs(dsp::tanhPade((v + c.rectifyIn) / 2.0));
        // This memory belongs to the channel and advances once for each of the four oversampled
        // points, so shape must see them in order.
        c.rectifyIn = v;
        c.rectifyIntegral = integral;
        return static_cast<float>(y);
    }
    default:
        return dsp::tanhPade(u);
    }
}

float FxDriveState::processSample(DriveChannel& c, float x, float gain, float makeUp) const noexcept
{
    float up2[2], up4[4];
    c.upTo2x.upsample(x, up2[0], up2[1]);
    c.upTo4x.upsample(up2[0], up4[0], up4[1]);
    c.upTo4x.upsample(up2[1], up4[2], up4[3]);

    float shaped[4];
    for (int k = 0; k < 4; ++k)
        shaped[k] = shape(c, gain * up4[k]) * makeUp;

    const float first2x = c.downTo2x.decimate(shaped[0], shaped[1]);
    const float second2x = c.downTo2x.decimate(shaped[2], shaped[3]);
    // The first half-rate output only feeds the decimator's state; the second one becomes the
    // output sample.
    c.downTo1x.processSample(first2x);
    const auto w = static_cast<float>(c.downTo1x.processSample(second2x));

    const float blocked = w - c.dcIn + 0.9995f * c.dcOut;
    c.dcIn = w;
    c.dcOut = blocked;

    c.toneLow += (blocked - c.toneLow) * toneCoef;
    // Tone 0 keeps only the low part, 0.5 passes the signal unchanged, and 1 adds the high part
    // twice.
    return c.toneLow + (blocked - c.toneLow) * 2.0f * tone.current;
}

void FxDriveState::process(float* left, float* right, int n) noexcept
{
    // Idle at amount 0: an exact bypass until the drive has once been driven.
    if (!engaged && amount.current <= 0.0f && !amount.isGliding() && !tone.isGliding())
        return;
    engaged = true;

    // -1 is never a clamped amount, so gain and make-up are always computed on the first sample.
    float gainAmount = -1.0f;
    float gain = 1.0f, makeUp = 1.0f;
    for (int i = 0; i < n; ++i)
    {
        if (amount.current != gainAmount)
        {
            gainAmount = amount.current;
            // Amount 1 gives ×63.1 (36 dB) with a make-up of ×0.126 (-18 dB). Amount 0.3 gives
            // ×3.47 with ×0.537.
            gain = static_cast<float>(std::pow(10.0, gainAmount * 36.0 / 20.0));
            makeUp = 1.0f / std::sqrt(gain);
        }
        left[i] = processSample(channel[0], left[i], gain, makeUp);
        right[i] = processSample(channel[1], right[i], gain, makeUp);
        amount.advance();
        tone.advance();
    }
}

void FxDriveState::set(const float* rowValues) noexcept
{
    setParameters(dsp::truncateToInt(rowValues[0]), rowValues[1] / 100.0f, rowValues[2] / 100.0f);
}

bool FxDriveState::settled() const noexcept
{
    return settingsApplied && !amount.isGliding() && !tone.isGliding();
}

std::unique_ptr<FxUnit> createFxDriveState()
{
    return std::make_unique<FxDriveState>();
}
} // namespace vf::synth
