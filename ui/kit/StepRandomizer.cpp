#include "ui/kit/StepRandomizer.h"

#include "arp/ArpEngine.h"
#include "arp/ArpScales.h"

#include <algorithm>

namespace vf::ui
{
namespace
{
/** The 32-bit xorshift generator that all musical randomness shares. Every draw is one step;
    its number is the top 24 bits of the new state, so it lies in [0, 1). */
class Xorshift32
{
public:
    explicit Xorshift32(uint32_t seed) noexcept : state(seed == 0 ? 0x6D2B79F5u : seed) {}

    uint32_t step() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    double draw() noexcept { return (double) (step() >> 8) * (1.0 / 16777216.0); }

private:
    uint32_t state;
};

/** Downbeats weigh most, then the other even steps, then the off-beats. */
double stepWeight(int i) noexcept
{
    if (i % 4 == 0)
        return 1.8;
    return i % 2 == 0 ? 1.0 : 0.55;
}

/** A move of the running degree by a small interval or, rarely, a leap of three or four scale
    steps, folded back into lo..hi by reflection at the bounds. */
int moveDegree(Xorshift32& rng, int d, int lo, int hi) noexcept
{
    const double r = rng.draw();
    int interval = 0;
    if (r < 0.15)
        interval = 0;
    else if (r < 0.45)
        interval = 1;
    else if (r < 0.75)
        interval = -1;
    else if (r < 0.85)
        interval = 2;
    else if (r < 0.93)
        interval = -2;
    else
    {
        const double r4 = rng.draw();
        const int leap = 3 + (int) (rng.step() & 1u);
        interval = r4 < 0.5 ? leap : -leap;
    }

    d += interval;
    for (;;) // lo < hi always (a scale has at least five notes), so the reflection settles
    {
        while (d < lo)
            d = 2 * lo - d;
        if (d <= hi)
            break;
        d = 2 * hi - d;
    }
    return std::max(d, lo);
}
} // namespace

void randomizeSequence(StepArray& steps, uint32_t seed, int scaleIndex, int range, float density)
{
    using namespace vf::synth;
    Xorshift32 rng(seed);

    const int n = scaleAt(std::clamp(scaleIndex, 0, 11)).count;
    range = std::clamp(range, 0, 2);
    const int lo = range == 0 ? 0 : std::max(-7, -range * n);
    const int hi = range == 0 ? n - 1 : std::min(14, range * n);
    const double dens = density > 0.0f ? std::min((double) density, 1.0) : 0.0; // NaN counts as 0

    int d = 0;
    bool canTie = false;
    for (int i = 0; i < ExtraState::numSteps; ++i)
    {
        ArpStep& s = steps[(size_t) i];
        const double w = stepWeight(i);

        if (i >= 9 && rng.draw() < 0.7) // the second half echoes the first
        {
            const ArpStep& from = steps[(size_t) i - 8];
            s.gate = from.gate;
            s.vel = from.vel;
            s.deg = from.deg;
            s.oct = 0;
            if (from.gate == gatePlay)
                d = from.deg;
            canTie = from.gate != gateRest;
            continue;
        }

        const bool play = i == 0 || rng.draw() < std::min(w * dens, 1.0);
        if (!play)
        {
            s.gate = canTie && rng.draw() < 0.35 ? gateTie : gateRest;
            s.vel = 0.75f;
            s.oct = 0;
            s.deg = d;
            canTie = s.gate == gateTie;
            continue;
        }

        s.gate = gatePlay;
        s.oct = 0;
        s.vel = rng.draw() < 0.1 + 0.3 * w / 1.8 ? 1.0f : 0.75f;
        if (i == 0)
            d = 0;
        else if (i == 8 && rng.draw() < 0.45)
            d = 0; // back to the root half-way
        else
            d = moveDegree(rng, d, lo, hi);
        s.deg = d;
        canTie = true;
    }
}

void randomizeXyPattern(StepArray& steps, uint32_t seed)
{
    Xorshift32 rng(seed);
    const uint32_t style = rng.step() % 3u;

    for (int i = 0; i < ExtraState::numSteps; ++i)
    {
        double x = 0.0, y = 0.0;
        if (style == 0) // ping-pong: alternating sides, little depth
        {
            const double r1 = rng.draw();
            const double r2 = rng.draw();
            x = (0.4 + 0.6 * r1) * (i % 2 == 0 ? -1.0 : 1.0);
            y = (r2 - 0.5) * 0.2;
        }
        else if (style == 1) // sweep: near to far and back, twice, around the middle
        {
            const double t = (i % 8) * 0.125;
            y = (t < 0.5 ? 2.0 * t : 2.0 - 2.0 * t) * 0.8 - 0.2;
            x = (rng.draw() - 0.5) * 0.3;
        }
        else // scatter
        {
            const double r1 = rng.draw();
            const double r2 = rng.draw();
            x = 2.0 * r1 - 1.0;
            y = 1.2 * r2 - 0.4;
        }
        steps[(size_t) i].x = (float) std::clamp(x, -1.0, 1.0);
        steps[(size_t) i].y = (float) std::clamp(y, -1.0, 1.0);
    }
}
} // namespace vf::ui
