#pragma once

#include "dsp/LinearRamp.h"
#include "dsp/Saturator.h"
#include "dsp/SvfStage.h"
#include "dsp/FilterSettings.h"

#include <cstdint>
#include <limits>

namespace vf::dsp
{
/** CLEAN: a zero-delay state-variable filter, 12 dB per octave, or two stages in series for the
    24 dB modes (Butterworth at resonance 0, quality 40 at full resonance). */
struct SvfFilter
{
    void prepare(double newSampleRate) noexcept;
    void reset() noexcept;
    void setup(const FilterSettings& s) noexcept;
    void update(const FilterSettings& s, int steps) noexcept;

    float process(float x) noexcept
    {
        const double gNow = g.advance();
        const double k1Now = k1.advance();
        const double k2Now = k2.advance();
        const double in = dsp::driveInput(x, drive.advance());

        const auto s1 = stage1.tick(in, gNow, k1Now);
        switch (mode)
        {
        case FilterMode::Lp24:
            return static_cast<float>(stage2.tick(s1.low, gNow, k2Now).low);
        case FilterMode::Hp12:
            return static_cast<float>(in - k1Now * s1.band - s1.low);
        case FilterMode::Hp24:
        {
            const double high = in - k1Now * s1.band - s1.low;
            const auto s2 = stage2.tick(high, gNow, k2Now);
            return static_cast<float>(high - k2Now * s2.band - s2.low);
        }
        case FilterMode::Bp:
            return static_cast<float>(k1Now * s1.band);
        case FilterMode::Notch:
            return static_cast<float>(in - k1Now * s1.band);
        default:
            return static_cast<float>(s1.low);
        }
    }

    /** Runs a left and a right filter over their buffers in place when neither glides, both
        have the same settings and no drive; returns false, having done nothing, otherwise. The
        result is exactly that of process on each sample. */
    static bool processSteadyPair(SvfFilter& left, SvfFilter& right, float* l, float* r, int n) noexcept;

    /** The same for this filter alone over one buffer. */
    bool processSteadyBlock(float* buffer, int n) noexcept;

    /** Neither gliding nor driven: the settings are fixed for the coming samples. */
    bool isSteady() const noexcept;

    double sampleRate = 48000.0;
    int32_t mode = FilterMode::Lp12;
    LinearRamp g, k1, k2, drive;
    dsp::SvfStage stage1, stage2;

private:
    struct Targets
    {
        float g, k1, k2, drive;
    };
    Targets targets(const FilterSettings& s) noexcept;

    // The last targets' inputs and results: the tangent and the power are redone only when the
    // cutoff, the rate, the resonance or the number of stages moved.
    float cachedCutoff = std::numeric_limits<float>::quiet_NaN();
    double cachedRate = 0.0;
    float cachedG = 0.0f;
    float cachedResonance = std::numeric_limits<float>::quiet_NaN();
    bool cachedTwoStages = false;
    float cachedK1 = 0.0f;
    float cachedK2 = 0.0f;
};
} // namespace vf::dsp
