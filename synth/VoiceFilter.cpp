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

void upsampleToFilterRate(HalfBandFilter<8>& first, HalfBandFilter<5>& second, const float* in, float* out, int count,
                          int factor) noexcept
{
    if (factor == 2)
    {
        for (int n = 0; n < count; ++n)
            first.upsample(in[n], out[2 * n], out[2 * n + 1]);
    }
    else if (factor == 4)
    {
        for (int n = 0; n < count; ++n)
        {
            float y0, y1;
            first.upsample(in[n], y0, y1);
            second.upsample(y0, out[4 * n], out[4 * n + 1]);
            second.upsample(y1, out[4 * n + 2], out[4 * n + 3]);
        }
    }
    else
    {
        std::copy_n(in, count, out);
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
