#include "synth/Unison.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vf::synth
{
namespace
{
constexpr double unisonFadeSeconds = 0.005;
}

float unisonStackOffset(int stack, int copy) noexcept
{
    static constexpr float chord[4] = {0.0f, 4.0f, 7.0f, 12.0f};
    switch (stack)
    {
    case 1:
        return copy % 2 == 1 ? 12.0f : 0.0f;
    case 2:
        return copy % 2 == 1 ? 7.0f : 0.0f;
    case 3:
        return chord[copy % 4];
    default:
        return 0.0f;
    }
}

void updateUnison(OscillatorState& s, const OscParams& o, const MipTable& table, int note, double rate,
                  double bandwidth, double holdAbove) noexcept
{
    const int n = juce::jlimit(1, OscillatorState::maxUnison, o.unison);
    if (s.unisonValid && s.unisonRate == rate && s.unisonBandwidth == bandwidth && s.unisonHoldAbove == holdAbove &&
        s.unisonPitch == o.pitch && s.unisonDetune == s.curDetune && s.unisonBlend == o.blend && s.unisonCount == n &&
        s.unisonStack == o.stack && s.unisonTableSerial == table.serial)
        return;

    // A new table may free the old one's levels: copies still fading out from it stop.
    if (s.unisonTableSerial != table.serial)
        s.fadeRemaining = 0;
    // The count changed under a sounding note: the copies so far fade out beside the new ones.
    else if (s.unisonValid && s.unisonCount != n && s.unisonCount > 0)
    {
        s.fadeCount = s.unisonCount;
        for (int i = 0; i < s.fadeCount; ++i)
        {
            s.fadePhase[i] = s.unisonPhase[i];
            s.fadeInc[i] = s.unisonInc[i];
            s.fadeGain[i] = s.unisonGain[i];
            s.fadePending[i] = s.pendingStep[i];
            s.fadeSide[i] = s.unisonSide[i];
            s.fadeMip[i] = s.unisonMip[i];
            s.pendingStep[i] = 0.0f;
        }
        s.fadeLength = std::max(1, (int) std::lround(unisonFadeSeconds * rate));
        s.fadeRemaining = s.fadeLength;
    }

    s.unisonValid = true;
    s.unisonRate = rate;
    s.unisonBandwidth = bandwidth;
    s.unisonHoldAbove = holdAbove;
    s.unisonPitch = o.pitch;
    s.unisonDetune = s.curDetune;
    s.unisonBlend = o.blend;
    s.unisonCount = n;
    s.unisonStack = o.stack;
    s.unisonTableSerial = table.serial;

    const float spread = std::pow(std::max(0.0f, s.curDetune), 1.5f); // semitones
    double sumSquares = 0.0;
    for (int i = 0; i < n; ++i)
    {
        float u = 0.0f;
        float offset = o.pitch;
        if (n > 1)
        {
            u = 2.0f * (float) i / (float) (n - 1) - 1.0f;
            offset += u * spread + unisonStackOffset(o.stack, i);
        }
        const double f = 440.0 * std::exp2(((double) note + (double) offset - 69.0) / 12.0);
        s.unisonInc[i] = (uint32_t) (uint64_t) std::llround(f / rate * 4294967296.0);
        const bool held = holdAbove > 0.0 && f / rate > holdAbove;
        s.unisonMip[i] = &table.levels[(size_t) table.levelIndex(held ? f : f * bandwidth)];
        if (n == 1)
        {
            s.unisonGain[i] = 1.0f;
            s.unisonSide[i] = -1;
        }
        else
        {
            s.unisonGain[i] = 1.0f - std::abs(u) * (1.0f - o.blend);
            s.unisonSide[i] = i % 2;
        }
        sumSquares += (double) s.unisonGain[i] * (double) s.unisonGain[i];
    }
    if (n == 1)
        return;

    // Two copies both sit at the outer edge, so blend 0 would silence both: they share the power
    // equally instead, as the law does at any other blend. No normalisation may divide by zero.
    if (n == 2 || sumSquares <= 0.0)
    {
        const float equal = (float) (1.0 / std::sqrt((double) n));
        std::fill_n(s.unisonGain, n, equal);
        return;
    }
    const float norm = (float) (1.0 / std::sqrt(sumSquares));
    for (int i = 0; i < n; ++i)
        s.unisonGain[i] *= norm;
}
} // namespace vf::synth
