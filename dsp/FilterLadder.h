#pragma once

#include "dsp/LinearRamp.h"
#include "dsp/Saturator.h"
#include "dsp/FilterSettings.h"

#include <cstdint>
#include <limits>

namespace vf::dsp
{
/** LADDER: four one-pole stages with a zero-delay feedback path that saturates at its input. */
struct LadderFilter
{
    void prepare(double newSampleRate) noexcept;
    void reset() noexcept;
    void setup(const FilterSettings& settings) noexcept;
    void update(const FilterSettings& settings, int steps) noexcept;

    float process(float x) noexcept
    {
        const double gNow = g.advance();
        const double kNow = k.advance();
        const double in = dsp::driveInput(x, drive.advance());

        if (gNow != cachedG || kNow != cachedK)
        {
            cachedG = gNow;
            cachedK = kNow;
            G = gNow / (1.0 + gNow);
            feedbackNorm = 1.0 / (1.0 + kNow * G * G * G * G);
        }
        const double oneMinusG = 1.0 - G;
        const double S =
            G * G * G * oneMinusG * s[0] + G * G * oneMinusG * s[1] + G * oneMinusG * s[2] + oneMinusG * s[3];
        const double u = in - kNow * (G * G * G * G * in + S) * feedbackNorm;
        const double a = dsp::tanhPade(u);

        double y[4];
        double stageIn = a;
        for (int i = 0; i < 4; ++i)
        {
            const double v = (stageIn - s[i]) * G;
            y[i] = v + s[i];
            s[i] = y[i] + v;
            stageIn = y[i];
        }

        const double makeup = levelCompensation ? kNow + 1.0 : 1.0;
        switch (mode)
        {
        case FilterMode::Lp12:
            return static_cast<float>(y[1] * makeup);
        case FilterMode::Hp12:
            return static_cast<float>(a - 2.0 * y[0] + y[1]);
        case FilterMode::Hp24:
            return static_cast<float>(a - 4.0 * y[0] + 6.0 * y[1] - 4.0 * y[2] + y[3]);
        case FilterMode::Bp:
        case FilterMode::Notch: // the ladder has no notch: it answers with its band-pass
            return static_cast<float>(2.0 * (y[0] - y[1]));
        default:
            return static_cast<float>(y[3] * makeup);
        }
    }

    double sampleRate = 48000.0;
    int32_t mode = FilterMode::Lp24;
    LinearRamp g, k, drive;
    bool levelCompensation = true;
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    // Coefficient cache (consistent from the start: g = 0 gives G = 0).
    double cachedG = 0.0;
    double cachedK = 0.0;
    double G = 0.0;
    double feedbackNorm = 1.0;

private:
    void storeModes(const FilterSettings& settings) noexcept;
    float gTarget(const FilterSettings& settings) noexcept;

    // The last cutoff and rate gTarget saw and its tangent: redone only when one of them moved.
    float cachedCutoff = std::numeric_limits<float>::quiet_NaN();
    double cachedRate = 0.0;
    float cachedTarget = 0.0f;
};
} // namespace vf::dsp
