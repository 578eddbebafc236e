#include "TableDesign.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// TEXTURE: cycles made of noise, grains, smears and steps. The random draws are seeded, and each
// table draws the same values for every frame, so its frames differ only by the morph.

namespace vfwt
{
namespace
{
Spectrum noiseCycle(double t)
{
    // One cycle of noise whose colour moves from a dark rumble to a bright hiss.
    const double tilt = lerp(-1.6, 0.2, t);
    Random random(0x7015E);
    Spectrum s;
    for (int k = 1; k <= maxHarmonic; ++k)
        s[k] = std::polar(random.rayleigh() * std::pow((double) k, tilt), random.phase()) * lowPass1(k, 700.0);
    return s;
}

Spectrum grains(double t)
{
    // Short windowed bursts at fixed places in the cycle: one broad grain at first, then up to
    // sixteen ever shorter ones, each at its own pitch, over a faint fundamental.
    struct Grain
    {
        double centre, harmonic, amplitude;
    };
    static const std::vector<Grain> cloud = []
    {
        Random random(0x62A1);
        std::vector<Grain> g;
        for (int i = 0; i < 16; ++i)
            g.push_back({random.uniform(), glide(6.0, 60.0, random.uniform()), random.uniform(0.5, 1.0)});
        return g;
    }();

    const double count = lerp(1.0, 16.0, t);
    const double width = glide(0.35, 0.04, t);
    return fromShape(
        [count, width](double phase)
        {
            double y = 0.15 * std::sin(twoPi * phase);
            for (size_t i = 0; i < cloud.size(); ++i)
            {
                const double presence = std::clamp(count - (double) i, 0.0, 1.0);
                const double d = std::remainder(phase - cloud[i].centre, 1.0); // wrapped to -0.5..0.5
                if (presence > 0.0 && std::abs(d) < 0.5 * width)
                {
                    const double window = 0.5 + 0.5 * std::cos(twoPi * d / width);
                    y += presence * cloud[i].amplitude * window * std::sin(twoPi * cloud[i].harmonic * d);
                }
            }
            return y;
        });
}

Spectrum blur(double t)
{
    // A sharp, characterful tone (a sawtooth with every third harmonic hollowed and a resonant
    // peak) smeared: its harmonics' levels run into each other, its phases scatter and its top
    // softens, until only a diffuse glow of it is left.
    Spectrum sharp = sawtooth();
    for (int k = 1; k <= maxHarmonic; ++k)
        sharp[k] *= (k % 3 == 0 ? 0.1 : 1.0) * (1.0 + 2.0 * bandPass2(k, 12.0, 3.0));

    const double sigma = 8.0 * t;
    const int radius = (int) std::ceil(3.0 * sigma);
    Spectrum s;
    for (int k = 1; k <= maxHarmonic; ++k)
    {
        double sum = 0.0, weights = 0.0;
        for (int j = std::max(1, k - radius); j <= std::min(maxHarmonic, k + radius); ++j)
        {
            const double w = sigma > 0.0 ? std::exp(-0.5 * std::pow((j - k) / sigma, 2.0)) : 1.0;
            sum += w * std::abs(sharp[j]);
            weights += w;
        }
        s[k] = std::polar(sum / weights, std::arg(sharp[k])) * lowPass1(k, glide(400.0, 20.0, t));
    }
    return s.scramblePhases(0xB1E, t);
}

Spectrum steps(double t)
{
    // A fixed random contour held in steps centred on the cycle start: three coarse steps at first,
    // then more and more, revealing the contour's detail. Neighbouring step counts blend.
    static const std::vector<std::array<double, 2>> contour = []
    {
        Random random(0x57E9);
        std::vector<std::array<double, 2>> c;
        for (int m = 1; m <= 12; ++m)
            c.push_back({random.uniform(0.3, 1.0) / m, random.phase()});
        return c;
    }();
    auto heldAt = [](int stepsPerCycle)
    {
        return fromShape(
            [stepsPerCycle](double phase)
            {
                const double held = std::floor(phase * stepsPerCycle + 0.5) / stepsPerCycle;
                double y = 0.0;
                for (size_t m = 0; m < contour.size(); ++m)
                    y += contour[m][0] * std::sin(twoPi * (double) (m + 1) * held + contour[m][1]);
                return y;
            });
    };

    const double count = glide(3.0, 32.0, t);
    const int fewer = std::min((int) std::floor(count), 31);
    const double blend = count - fewer;
    return heldAt(fewer) * (1.0 - blend) + heldAt(fewer + 1) * blend;
}
} // namespace

std::vector<TableDesign> textureTables()
{
    return {{"TEXTURE NOISE CYCLE", noiseCycle},
            {"TEXTURE GRAIN", grains},
            {"TEXTURE BLUR", blur},
            {"TEXTURE STEPS", steps}};
}
} // namespace vfwt
