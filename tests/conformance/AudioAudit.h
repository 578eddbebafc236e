#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace vf::conformance
{
/** The limiter's ceiling, with room for the last bit of float rounding. */
inline constexpr float outputCeiling = 1.0f + 1.0e-6f;

/** What a validator looks for in rendered audio: samples that are not numbers, infinite or
    subnormal, and the largest magnitude, which the output limiter bounds. Header-only, so the
    real-time session shares it. */
struct AudioAudit
{
    int64_t samples = 0;
    int64_t nans = 0, infinities = 0, subnormals = 0;
    float peak = 0.0f;
    int64_t firstFault = -1; // sample index of the first faulty sample, -1 when none

    void add(const juce::AudioBuffer<float>& buffer, int channels, int numSamples)
    {
        for (int c = 0; c < channels; ++c)
        {
            const float* data = buffer.getReadPointer(c);
            for (int i = 0; i < numSamples; ++i)
            {
                const float x = data[i];
                const bool nan = std::isnan(x), inf = std::isinf(x);
                const bool subnormal = std::fpclassify(x) == FP_SUBNORMAL;
                if ((nan || inf || subnormal) && firstFault < 0)
                    firstFault = samples + i;
                nans += nan ? 1 : 0;
                infinities += inf ? 1 : 0;
                subnormals += subnormal ? 1 : 0;
                if (!nan)
                    peak = std::max(peak, std::abs(x));
            }
        }
        samples += numSamples;
    }

    bool clean(float ceiling = outputCeiling) const
    {
        return nans == 0 && infinities == 0 && subnormals == 0 && peak <= ceiling;
    }

    std::string describe() const
    {
        return std::to_string(samples) + " samples: " + std::to_string(nans) + " NaN, " + std::to_string(infinities) +
               " infinite, " + std::to_string(subnormals) + " subnormal (first at " + std::to_string(firstFault) +
               "), peak " + std::to_string(peak);
    }
};
} // namespace vf::conformance
