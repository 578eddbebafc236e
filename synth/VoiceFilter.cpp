#include "synth/VoiceFilter.h"

#include "synth/SynthEngine.h"

#include <algorithm>
#include <cmath>

namespace vf::synth
{
FilterSettings voiceFilterSettings(const FilterParams& f, float keyOctaves) noexcept
{
    FilterSettings s;
    s.mode = f.mode;
    s.negativePolarity = f.combPolarity;
    s.cutoff = f.cutoff * std::exp2(keyOctaves * f.keyTrack);
    s.resonance = f.reso;
    s.drive = f.drive;
    s.levelCompensation = f.levelFlag;
    return s;
}

void SynthEngine::processVoiceFilter(const VoiceFilterContext& context, int filter, float* left, float* right) noexcept
{
    const FilterParams& f = context.params.filter[filter];
    FilterState& stateLeft = context.filters[filter][0];
    FilterState& stateRight = context.filters[filter][1];

    // A new type starts its model from silence at once; a running model glides to the new
    // settings across one control block at the filter rate.
    if (f.type != stateLeft.model || context.blockStart)
    {
        const FilterSettings settings = voiceFilterSettings(f, context.keyOctaves);
        const int steps = controlBlock * context.factor;
        const double rate = validFilterRate(context.filterRate);
        stateLeft.configure(f.type, settings, steps, rate);
        stateRight.configure(f.type, settings, steps, rate);
    }

    FilterState::processBlock(stateLeft, stateRight, left, right, context.count * context.factor);
}

void upsampleToFilterRate(HalfBandFilter<8> (&first)[2], HalfBandFilter<5> (&second)[2], const float* inLeft,
                          const float* inRight, float* outLeft, float* outRight, int count, int factor) noexcept
{
    // The two channels run side by side: their allpass chains are independent of each other.
    if (factor == 2)
    {
        for (int n = 0; n < count; ++n)
        {
            first[0].upsample(inLeft[n], outLeft[2 * n], outLeft[2 * n + 1]);
            first[1].upsample(inRight[n], outRight[2 * n], outRight[2 * n + 1]);
        }
    }
    else if (factor == 4)
    {
        for (int n = 0; n < count; ++n)
        {
            float l0, l1, r0, r1;
            first[0].upsample(inLeft[n], l0, l1);
            first[1].upsample(inRight[n], r0, r1);
            second[0].upsample(l0, outLeft[4 * n], outLeft[4 * n + 1]);
            second[1].upsample(r0, outRight[4 * n], outRight[4 * n + 1]);
            second[0].upsample(l1, outLeft[4 * n + 2], outLeft[4 * n + 3]);
            second[1].upsample(r1, outRight[4 * n + 2], outRight[4 * n + 3]);
        }
    }
    else
    {
        std::copy_n(inLeft, count, outLeft);
        std::copy_n(inRight, count, outRight);
    }
}

void decimateFromFilterRate(HalfBandFilter<5>& halfBandLeft, HalfBandFilter<5>& halfBandRight,
                            Decimator2x& decimatorLeft, Decimator2x& decimatorRight, float* left, float* right,
                            float* outLeft, float* outRight, int count, int factor) noexcept
{
    if (factor == 4)
    {
        // Each output sample is written after both of its inputs were read: in place is safe.
        halfBandDecimate(halfBandLeft, halfBandRight, left, right, left, right, 2 * count);
        Decimator2x::processBlock(decimatorLeft, decimatorRight, left, right, outLeft, outRight, count);
    }
    else if (factor == 2)
    {
        Decimator2x::processBlock(decimatorLeft, decimatorRight, left, right, outLeft, outRight, count);
    }
    else
    {
        std::copy_n(left, count, outLeft);
        std::copy_n(right, count, outRight);
    }
}
} // namespace vf::synth
