/*
 * Turns a unison spread into pan gains and prepares a voice's bus sets for one chunk. route runs
 * first: it decides which set (sides, placed, or both during a crossfade) is filled, marks the
 * buses some enabled source feeds, and zeroes those; addCentred then accumulates into them.
 */
#include "synth/VoiceBus.h"

#include "synth/EngineParams.h"
#include "synth/Voice.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace vf::synth
{
SidePan::SidePan(float spread) noexcept
{
    const double quarterPi = juce::MathConstants<double>::pi / 4.0;
    // Spread 0.5 gives a = pi/8, so side A sends about 0.924 left and 0.383 right.
    const double a = ((double) juce::jlimit(-1.0f, 1.0f, -spread) + 1.0) * quarterPi;
    const double b = ((double) juce::jlimit(-1.0f, 1.0f, spread) + 1.0) * quarterPi;
    leftOfA = (float) std::cos(a);
    rightOfA = (float) std::sin(a);
    leftOfB = (float) std::cos(b);
    rightOfB = (float) std::sin(b);
}

void VoiceBuses::route(const Voice& voice, const EngineParams& p, int count) noexcept
{
    const bool fading = voice.sectionFade > 0;
    // During a crossfade the outgoing and incoming sections may read different sets, so both can
    // be needed.
    needSides = !voice.section.placed || (fading && !voice.incomingSection.placed);
    needPlaced = voice.section.placed || (fading && voice.incomingSection.placed);
    for (const auto& osc : p.osc)
        if (osc.on)
            used[osc.dest] = true;
    if (p.subOn)
        used[p.subDest] = true;
    if (p.noiseOn)
        used[p.noiseDest] = true;
    if (needSides)
        clearUsed(base, used, count);
    if (needPlaced)
        clearUsed(placed, used, count);
}

void VoiceBuses::addCentred(int bus, const SidePan& pan, int count) noexcept
{
    if (needSides)
        for (int i = 0; i < count; ++i)
        {
            const float half = source[i] * 0.5f;
            base[bus][0][i] += half;
            base[bus][1][i] += half;
        }
    if (needPlaced)
    {
        // Averaging both sides' gains centres the source; at spread 0 each channel gets about
        // 0.707.
        const float toLeft = 0.5f * (pan.leftOfA + pan.leftOfB);
        const float toRight = 0.5f * (pan.rightOfA + pan.rightOfB);
        for (int i = 0; i < count; ++i)
        {
            placed[bus][0][i] += source[i] * toLeft;
            placed[bus][1][i] += source[i] * toRight;
        }
    }
}
} // namespace vf::synth
