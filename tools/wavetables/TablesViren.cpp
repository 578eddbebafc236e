#include "TableDesign.h"

#include <cmath>

// VIREN: tables for the instrument's sense of space: distance, air, a halo and echoes.

namespace vfwt
{
namespace
{
Spectrum nearToFar(double t)
{
    // A present, forward tone moving away: air absorbs its top (more the higher the harmonic), an
    // early reflection combs it, its attack smears and its presence fades.
    Spectrum s = sawtooth().normalise() + pulse(0.5).normalise() * 0.4;
    for (int k = 1; k <= maxHarmonic; ++k)
    {
        const double absorption = std::exp(-t * 0.073 * std::pow((double) k, 1.5));
        const Complex reflection = 1.0 + 0.45 * t * std::polar(1.0, -twoPi * k * 0.23);
        const Complex smear = std::polar(1.0, -t * 0.002 * k * k);
        const Complex presence = 1.0 + (1.0 - t) * 0.8 * bandPass2(k, 18.0, 0.9);
        s[k] *= absorption * reflection * smear * presence;
    }
    return s;
}

Spectrum air(double t)
{
    // A soft, rounded tone gathering a breath of air above it, the air band rising as it grows.
    Spectrum core;
    for (int k = 1; k <= maxHarmonic; k += 2)
        core[k] = ((k / 2) % 2 == 0 ? 1.0 : -1.0) / (double) (k * k); // triangle
    core[2] = 0.15;

    const double centre = glide(24.0, 160.0, t);
    Random random(0xA14);
    Spectrum breath;
    for (int k = 1; k <= maxHarmonic; ++k)
        breath[k] = std::polar(random.rayleigh() * std::abs(bandPass2(k, centre, 0.7)), random.phase());
    return core.normalise() + breath.normalise() * lerp(0.05, 0.9, t);
}

Spectrum halo(double t)
{
    // A pure core with a ring of light around it: partials at its octaves and fifths that grow and
    // widen into glowing clusters.
    constexpr int nodes[] = {2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64};
    const double strength = lerp(0.08, 1.0, t);
    const double glow = lerp(0.3, 2.5, t);
    Random random(0x4A10);
    Spectrum s;
    s[1] = 1.0;
    for (int node : nodes)
    {
        const double gain = strength * std::pow((double) node, -0.55);
        for (int k = node - 8; k <= node + 8; ++k)
        {
            const double phase = random.phase(); // drawn for every slot, so the draws never shift
            if (k >= 2)
                s[k] += std::polar(gain * std::exp(-0.5 * std::pow((k - node) / glow, 2.0)), phase);
        }
    }
    return s;
}

Spectrum echo(double t)
{
    // A mellow sawtooth fed back through an echo inside the cycle: the echo shortens and its
    // feedback rises, so the comb's teeth spread apart and sharpen.
    const double delay = glide(0.5, 0.06, t); // in cycles
    const double feedback = lerp(0.35, 0.85, t);
    return sawtooth().filter([delay, feedback](double k)
                             { return lowPass1(k, 60.0) / (1.0 - feedback * std::polar(1.0, -twoPi * k * delay)); });
}
} // namespace

std::vector<TableDesign> virenTables()
{
    return {{"VIREN NEAR-FAR", nearToFar}, {"VIREN AIR", air}, {"VIREN HALO", halo}, {"VIREN ECHO", echo}};
}
} // namespace vfwt
