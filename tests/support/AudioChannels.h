#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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
} // namespace vf::test
