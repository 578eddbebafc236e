#pragma once

#include "dsp/LinearRamp.h"
#include "dsp/Saturator.h"
#include "dsp/FilterSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vf::dsp
{
/** COMB: a tuned feedback comb on a cubic-interpolated delay line. Positive polarity rings at
    every multiple of the cutoff; negative polarity at its odd multiples only, with half the delay,
    so the perceived pitch stays at the cutoff. */
struct CombFilter
{
    /** Sizes the line for this rate (allocates: never on the audio path) and clears it. */
    void prepare(double newSampleRate);

    /** Changes the rate without resizing the line: a switch to COMB on the audio path. */
    void setSampleRate(double newSampleRate) noexcept;

    /** Clears every sample of the line and the write position. */
    void reset() noexcept;

    void setup(const FilterSettings& settings) noexcept;
    void update(const FilterSettings& settings, int steps) noexcept;

    /** Becomes a copy of other, whose line has the same size, without allocating. */
    void copyFrom(const CombFilter& other) noexcept;

    float process(float x) noexcept
    {
        if (line.empty())
            return x;
        const double d = delay.advance();
        const float fb = feedback.advance();
        const float dr = drive.advance();

        const int mask = static_cast<int>(line.size()) - 1;
        const double r = static_cast<double>(writeIndex) - d;
        const double whole = std::floor(r);
        const int i = static_cast<int>(whole);
        const float t = static_cast<float>(r - whole);
        const float p0 = line[static_cast<size_t>((i - 1) & mask)];
        const float p1 = line[static_cast<size_t>(i & mask)];
        const float p2 = line[static_cast<size_t>((i + 1) & mask)];
        const float p3 = line[static_cast<size_t>((i + 2) & mask)];
        const float c1 = 0.5f * (p2 - p0);
        const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const float c3 = 1.5f * (p1 - p2) + 0.5f * (p3 - p0);
        const float y = dsp::driveInput(((c3 * t + c2) * t + c1) * t + p1, dr);

        const float w = x + fb * y;
        line[static_cast<size_t>(writeIndex)] = w;
        writeIndex = (writeIndex + 1) & mask;

        if (fb != scaledFeedback)
        {
            scaledFeedback = fb;
            outputScale = std::sqrt(std::max(0.0f, 1.0f - fb * fb));
        }
        return outputScale * w;
    }

    double sampleRate = 48000.0;
    bool negativePolarity = false;
    LinearRamp delay, feedback, drive;
    std::vector<float> line;
    int32_t writeIndex = 0;

private:
    float feedbackTarget(const FilterSettings& settings) const noexcept;
    // Output scale cache, so a settled comb takes no square root per sample.
    float scaledFeedback = 0.0f;
    float outputScale = 1.0f;
};

/** The comb's delay in samples for these settings, held inside its line. */
float combDelaySamples(const CombFilter& comb, const FilterSettings& settings) noexcept;
} // namespace vf::dsp
