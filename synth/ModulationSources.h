#pragma once

#include <juce_core/juce_core.h>

namespace vf::synth
{
/** The modulation sources by index; the editor and the stored rows share this order. */
namespace modSource
{
constexpr int env2 = 0; // ENV2..ENV6 at 0..4
constexpr int lfo1 = 5; // LFO1..LFO8 at 5..12
constexpr int rnd1 = 13;
constexpr int macro1 = 15;
constexpr int velocity = 19;
constexpr int releaseVelocity = 20;
constexpr int key = 21;
constexpr int modWheel = 22;
constexpr int pitchBend = 23; // the only signed source, -1..1
constexpr int aftertouch = 24;
constexpr int mpeSlide = 25;
constexpr int mpePressure = 26;
constexpr int count = 27;
} // namespace modSource

/** The 27 source names in index order: the texts stored in a row and shown by the editor. */
juce::StringArray modSourceNames();

/** The index of a source name (exact, case-sensitive), or -1. */
int modSourceIndex(const juce::String& name);
} // namespace vf::synth
