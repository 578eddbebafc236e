#include "synth/FilterSvf.h"

#include <cmath>

namespace vf::synth
{
void SvfFilter::prepare(double newSampleRate) noexcept
{
    sampleRate = validFilterRate(newSampleRate);
    reset();
}

void SvfFilter::reset() noexcept
{
    stage1.reset();
    stage2.reset();
}

SvfFilter::Targets SvfFilter::targets(const FilterSettings& s) const noexcept
{
    Targets t{};
    t.g = static_cast<float>(warpedGain(s.cutoff, sampleRate));
    const double r = s.resonance;
    if (s.mode == FilterMode::Lp24 || s.mode == FilterMode::Hp24)
    {
        // Butterworth pair (Q 0.5412 and 1.3066); resonance raises the second stage to Q 40.
        t.k1 = 1.847759f;
        t.k2 = static_cast<float>(1.0 / (1.30656296 * std::pow(30.61467470346779, r)));
    }
    else
    {
        t.k1 = t.k2 = static_cast<float>(1.0 / (0.70710678 * std::pow(56.5685425898476, r)));
    }
    t.drive = s.drive;
    return t;
}

void SvfFilter::setup(const FilterSettings& s) noexcept
{
    const auto t = targets(s);
    mode = s.mode;
    g.setNow(t.g);
    k1.setNow(t.k1);
    k2.setNow(t.k2);
    drive.setNow(t.drive);
}

void SvfFilter::update(const FilterSettings& s, int steps) noexcept
{
    const auto t = targets(s);
    mode = s.mode;
    g.rampTo(t.g, steps);
    k1.rampTo(t.k1, steps);
    k2.rampTo(t.k2, steps);
    drive.rampTo(t.drive, steps);
}
} // namespace vf::synth
