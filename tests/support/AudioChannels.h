#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vf::test
{
/** A render as plain sample vectors, one per channel. */
using Channels = std::vector<std::vector<float>>;

/** The first two channels of a buffer (a host renders a stereo pair). */
inline Channels stereoChannels(const juce::AudioBuffer<float>& audio)
{
    Channels out;
    for (int ch = 0; ch < 2; ++ch)
        out.emplace_back(audio.getReadPointer(ch), audio.getReadPointer(ch) + audio.getNumSamples());
    return out;
}

/** Whether every sample of every channel is a finite number. */
inline bool allFinite(const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int n = 0; n < audio.getNumSamples(); ++n)
            if (!std::isfinite(audio.getSample(c, n)))
                return false;
    return true;
}

/** The largest step between neighbouring samples of y[first..last). */
inline float largestStep(const std::vector<float>& y, size_t first, size_t last)
{
    float step = 0.0f;
    for (size_t n = first + 1; n < last; ++n)
        step = std::max(step, std::abs(y[n] - y[n - 1]));
    return step;
}
} // namespace vf::test
