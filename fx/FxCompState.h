#pragma once

#include "fx/FxUnit.h"

namespace vf::synth
{
/** What the rack hands the compressor every control block. */
struct CompSettings
{
    bool multiBand = true;
    float down = 0.5f; // 0..1: ratio 1:1 to 10:1 above -20 dB
    float up = 0.3f;   // 0..1: ratio 1:1 to 4:1 below -40 dB
    float attackMs = 10.0f;
    float releaseMs = 150.0f;
};

/** One fourth-order Linkwitz-Riley low- or high-pass: two equal Butterworth biquads in series,
    with the states of both channels. */
struct CrossoverSection
{
    double coef[5] = {};
    double z1[2][2] = {}; // [biquad][channel]
    double z2[2][2] = {};

    double process(int channel, double x) noexcept;
    void clear() noexcept;
};

/** The stereo-linked compressor: downward above -20 dB, upward between -80 and -40 dB, on the
    whole signal or on three bands split at 200 Hz and 2.5 kHz. No look-ahead, no make-up. */
struct FxCompState final : FxUnit
{
    enum SectionIndex
    {
        lowPass200,
        highPass200,
        midLowPass2500,
        highHighPass2500,
        lowPhaseLowPass2500,
        lowPhaseHighPass2500,
        numSections
    };

    double sampleRate = 48000.0;
    CompSettings settings;
    bool modeApplied = true;
    CrossoverSection section[numSections];
    double level[3] = {-120.0, -120.0, -120.0};
    double attackCoef = 0.0;
    double releaseCoef = 0.0;
    bool primeLevels = true;

    void prepare(double rate) noexcept override;
    void reset() noexcept override;
    void setParameters(const CompSettings& newSettings) noexcept;
    void process(float* left, float* right, int n) noexcept override;
    /** Its settings from the plain values of its parameter rows, in row order. */
    void set(const float* rowValues) noexcept override;
    bool settled() const noexcept override;
};

/** The static curve: the gain in dB for a smoothed level in dB. */
float compGainDb(float levelDb, const CompSettings& settings) noexcept;
} // namespace vf::synth
