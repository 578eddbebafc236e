#pragma once

#include "fx/FxUnit.h"

#include "dsp/LinearRamp.h"

#include <cstdint>

namespace vf::synth
{
/** What the rack hands the equaliser every control block. */
struct EqSettings
{
    float lowGain = 0.0f; // dB
    float midGain = 0.0f;
    float highGain = 0.0f;
    float lowFreq = 100.0f; // Hz
    float midFreq = 1000.0f;
    float highFreq = 8000.0f;
    float midWidth = 0.5f; // 0..1
    float lowCut = 20.0f;  // Hz
    float highCut = 20000.0f;
};

/** One second-order band: its coefficients b0, b1, b2, a1, a2 (each gliding on its own ramp)
    and the states of both channels. */
struct EqBand
{
    bool active = false;
    dsp::LinearRampOf<double> coef[5];
    double z1L = 0.0, z1R = 0.0, z2L = 0.0, z2R = 0.0;

    void clearStates() noexcept { z1L = z1R = z2L = z2R = 0.0; }
    bool isGliding() const noexcept;
};

/** Five bands in series: low shelf, mid peak, high shelf, low cut, high cut. A band at 0 dB or a
    cut at the end of its range is off and costs nothing. */
struct FxEqState final : FxUnit
{
    static constexpr int numBands = 5;
    enum BandIndex
    {
        lowShelf,
        midPeak,
        highShelf,
        lowCut,
        highCut
    };

    double sampleRate = 48000.0;
    EqBand band[numBands];
    bool settingsApplied = false;

    void prepare(double rate) noexcept override;
    void reset() noexcept override;
    /** Once per control block: designs every band; changed coefficients glide over 32 samples. */
    void setBands(const EqSettings& settings) noexcept;
    void process(float* left, float* right, int n) noexcept override;
    /** Its settings from the plain values of its parameter rows, in row order. */
    void set(const float* rowValues) noexcept override;
    bool settled() const noexcept override;
};

/** The band's on flag and, when on, its coefficients b0, b1, b2, a1, a2 normalised by a0. */
bool designEqBand(const FxEqState& state, int bandIndex, const EqSettings& settings, double (&coef)[5]) noexcept;
} // namespace vf::synth
