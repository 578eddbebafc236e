#include "arp/ArpScales.h"

#include <cmath>
#include <cstdlib>

namespace vf::synth
{
namespace
{
// Octave of a scale index on an n-note scale, rounding toward minus infinity, so negative
// degrees fall into the octave below.
int floorDiv(int x, int n) noexcept
{
    return (int) std::floor((double) x / (double) n);
}

int pitchClass(int note) noexcept
{
    return ((note % 12) + 12) % 12;
}

// Moves `degree` scale steps from the scale note at index `anchor`, which lies `offset`
// semitones from base.
int walkFrom(int base, int offset, int anchor, int degree, const ScaleDef& scale) noexcept
{
    const int n = scale.count;
    const int octave = floorDiv(degree + anchor, n);
    const int index = degree + anchor - n * octave;
    return base + offset + scale.intervals[(size_t) index] - scale.intervals[(size_t) anchor] + 12 * octave;
}

// The scale note nearest to base, as a scale index and its signed distance from base (-6..5:
// a tritone counts as below). On equal distance the earlier index wins, or with preferUp the
// note above the base.
int walkFromNearest(int base, int degree, const ScaleDef& scale, int key, bool preferUp) noexcept
{
    const int pc = pitchClass(base);
    const int root = pitchClass(key);
    int anchor = -1, anchorOffset = 0;
    for (int i = 0; i < scale.count; ++i)
    {
        const int d = (((scale.intervals[(size_t) i] + root) % 12) - pc + 18) % 12 - 6;
        const bool closer = std::abs(d) < std::abs(anchorOffset);
        const bool upwardTie = preferUp && std::abs(d) == std::abs(anchorOffset) && d > anchorOffset;
        if (anchor < 0 || closer || upwardTie)
        {
            anchor = i;
            anchorOffset = d;
        }
    }
    return walkFrom(base, anchorOffset, anchor, degree, scale);
}
} // namespace

const ScaleDef& scaleAt(int scaleIndex) noexcept
{
    const int last = (int) arpScales.size() - 1;
    return arpScales[(size_t) (scaleIndex < 0 ? 0 : scaleIndex > last ? last : scaleIndex)];
}

double stepsPerQuarter(int rateIndex) noexcept
{
    const int last = (int) arpRateSteps.size() - 1;
    return arpRateSteps[(size_t) (rateIndex < 0 ? 0 : rateIndex > last ? last : rateIndex)];
}

int noteForScaleStep(int base, int degree, int scaleIndex, int keyMode, int key) noexcept
{
    const ScaleDef& scale = scaleAt(scaleIndex);
    if (keyMode == 0)
        return walkFrom(base, 0, 0, degree, scale);
    return walkFromNearest(base, degree, scale, key, false);
}

int noteForScaleStepNearest(int note, int degree, int scaleIndex, int key) noexcept
{
    return walkFromNearest(note, degree, scaleAt(scaleIndex), key, true);
}
} // namespace vf::synth
