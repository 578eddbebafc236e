#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vf::test
{
/** Integrated loudness in LUFS after ITU-R BS.1770: every channel K-weighted (the high shelf and
    the high-pass of the recommendation, designed for the given rate), mean squares over blocks of
    400 ms that start every 100 ms, channels summed with weight 1 (left and right), then the
    blocks above the absolute gate of -70 LUFS, and of those the blocks above the relative gate
    10 LU under their own loudness, averaged. -infinity when no block passes (silence, or less
    than 400 ms of audio). */
double integratedLoudness(const juce::AudioBuffer<float>& audio, double sampleRate);
} // namespace vf::test
