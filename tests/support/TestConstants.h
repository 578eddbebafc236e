#pragma once

// Numbers many cases share: the sample rate they render at unless they say otherwise, and pi.

#include <juce_core/juce_core.h>

namespace vf::test
{
inline constexpr double fs = 48000.0;
inline constexpr double pi = juce::MathConstants<double>::pi;
inline constexpr double twoPi = juce::MathConstants<double>::twoPi;
} // namespace vf::test
