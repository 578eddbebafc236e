#pragma once

#include "fx/FxUnit.h"

#include "dsp/Decimator2x.h"
#include "dsp/HalfBandFilter.h"

#include "dsp/LinearRamp.h"

#include <cstdint>

namespace vf::synth
{
/** One channel of the drive: the rate changers around the shaper, the DC blocker, the tone
    low-pass and the RECTIFY shaper's memory. */
struct DriveChannel
{
    dsp::HalfBandFilter<8> upTo2x;
    dsp::HalfBandFilter<5> upTo4x;
    dsp::HalfBandFilter<5> downTo2x;
    dsp::Decimator2x downTo1x;
    float dcIn = 0.0f, dcOut = 0.0f;
    float toneLow = 0.0f;
    double rectifyIn = 0.0, rectifyIntegral = 0.0;

    void reset() noexcept;
};

/** The drive: SOFT, HARD, FUZZ or RECTIFY with up to 36 dB into the curve and the matching
    make-up, shaped at four times the rate, then DC-blocked and tilted around 1 kHz. Until it
    first runs with an amount above 0 it leaves the signal untouched. */
struct FxDriveState final : FxUnit
{
    enum Type
    {
        soft,
        hard,
        fuzz,
        rectify
    };

    double sampleRate = 48000.0;
    int32_t type = soft;
    dsp::LinearRamp amount{0.3f}, tone{0.5f};
    bool settingsApplied = false;
    bool engaged = false;
    DriveChannel channel[2];
    float toneCoef = 0.12f;

    void prepare(double rate) noexcept override;
    void reset() noexcept override;
    void setParameters(int32_t newType, float newAmount, float newTone) noexcept;
    void process(float* left, float* right, int n) noexcept override;
    /** Its settings from the plain values of its parameter rows, in row order. */
    void set(const float* rowValues) noexcept override;
    bool settled() const noexcept override;

private:
    float processSample(DriveChannel& c, float x, float gain, float makeUp) const noexcept;
    float shape(DriveChannel& c, float u) const noexcept;
};
} // namespace vf::synth
