/*
 * Implements a state-variable filter built from FilterSvfStage. The two stages are chained for
 * Lp24 and Hp24. The cutoff gain and the damping values k1 and k2 are held in linear ramps.
 * targets turns settings into g, k1, k2 and drive; setup jumps to them and update glides to them
 * over a block. processSteadyPair is a fast path for a stereo pair whose two filters hold equal,
 * settled parameters and no drive: it runs both channels' recursions in one loop and writes their
 * states back. When that does not hold, it returns false and changes nothing.
 */
#include "synth/FilterSvf.h"

#include <cmath>
#include <initializer_list>

namespace vf::synth
{
namespace
{
/** The two channels' states of one stage, side by side as lanes [0] and [1]: two independent
    recursions in one loop, which the processor overlaps (and a compiler may run as one vector
    operation); each lane does exactly the arithmetic of FilterSvfStage::tick. */
struct StagePair
{
    // a1, a2 and a3 are shared by both lanes. processSteadyPair checks that both filters hold
    // equal coefficients before it builds a pair.
    double ic1[2], ic2[2], a1, a2, a3;

    StagePair(const FilterSvfStage& l, const FilterSvfStage& r) noexcept :
        ic1{l.ic1eq, r.ic1eq}, ic2{l.ic2eq, r.ic2eq}, a1(l.a1), a2(l.a2), a3(l.a3)
    {
    }

    void store(FilterSvfStage& l, FilterSvfStage& r) const noexcept
    {
        l.ic1eq = ic1[0];
        r.ic1eq = ic1[1];
        l.ic2eq = ic2[0];
        r.ic2eq = ic2[1];
    }

    // Each lane computes band and low from its input. It then replaces each integrator state with
    // twice the new output minus the old state.
    void tick(const double* x, double* band, double* low) noexcept
    {
        for (int c = 0; c < 2; ++c)
        {
            const double e = x[c] - ic2[c];
            band[c] = a1 * ic1[c] + a2 * e;
            low[c] = ic2[c] + a2 * ic1[c] + a3 * e;
            ic1[c] = 2.0 * band[c] - ic1[c];
            ic2[c] = 2.0 * low[c] - ic2[c];
        }
    }
};

/** The steady loop for one mode: Out(in, first stage, second stage, band, low, lane) gives a
    sample's output. */
template <typename Out> void runSteadyPair(StagePair& one, StagePair& two, float* l, float* r, int n, Out out) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const double in[2] = {l[i], r[i]};
        double band[2], low[2];
        one.tick(in, band, low);
        double y[2];
        out(in, band, low, two, y);
        l[i] = static_cast<float>(y[0]);
        r[i] = static_cast<float>(y[1]);
    }
}
} // namespace

bool SvfFilter::processSteadyPair(SvfFilter& left, SvfFilter& right, float* l, float* r, int n) noexcept
{
    // The loop uses one fixed coefficient set for the whole block, so any ramp still gliding
    // disqualifies the pair.
    auto same = [](const LinearRamp& a, const LinearRamp& b)
    { return !a.isGliding() && !b.isGliding() && a.current == b.current; };
    // A drive above 0 also returns false: this loop has no drive stage.
    if (left.mode != right.mode || !same(left.g, right.g) || !same(left.k1, right.k1) || !same(left.k2, right.k2) ||
        !same(left.drive, right.drive) || left.drive.current > 0.0f)
        return false;

    const double g = left.g.current, k1 = left.k1.current, k2 = left.k2.current;
    const bool twoStages = left.mode == FilterMode::Lp24 || left.mode == FilterMode::Hp24;
    // Both filters' stages get the coefficients before the pairs copy them. stage2 only matters in
    // the two-stage modes.
    for (SvfFilter* f : {&left, &right})
    {
        f->stage1.setCoefficients(g, k1);
        if (twoStages)
            f->stage2.setCoefficients(g, k2);
    }
    // The stage states are copied into the pairs here and are only written back after the loop.
    StagePair one(left.stage1, right.stage1), two(left.stage2, right.stage2);

    switch (left.mode)
    {
    case FilterMode::Lp24:
        // The first stage's low output feeds the second stage, and that stage's low output is the
        // result.
        runSteadyPair(one, two, l, r, n,
                      [](const double*, const double*, const double* low, StagePair& second, double* y)
                      {
                          double band2[2];
                          second.tick(low, band2, y);
                      });
        break;
    case FilterMode::Hp12:
        // The high output is the input minus k1 times band, minus low.
        runSteadyPair(one, two, l, r, n,
                      [k1](const double* in, const double* band, const double* low, StagePair&, double* y)
                      {
                          for (int c = 0; c < 2; ++c)
                              y[c] = in[c] - k1 * band[c] - low[c];
                      });
        break;
    case FilterMode::Hp24:
        // The first stage's high output feeds the second stage. That stage's high output, damped
        // by k2, is the result.
        runSteadyPair(one, two, l, r, n,
                      [k1, k2](const double* in, const double* band, const double* low, StagePair& second, double* y)
                      {
                          double high[2], band2[2], low2[2];
                          for (int c = 0; c < 2; ++c)
                              high[c] = in[c] - k1 * band[c] - low[c];
                          second.tick(high, band2, low2);
                          for (int c = 0; c < 2; ++c)
                              y[c] = high[c] - k2 * band2[c] - low2[c];
                      });
        break;
    case FilterMode::Bp:
        // The band output is scaled by k1.
        runSteadyPair(one, two, l, r, n,
                      [k1](const double*, const double* band, const double*, StagePair&, double* y)
                      {
                          for (int c = 0; c < 2; ++c)
                              y[c] = k1 * band[c];
                      });
        break;
    case FilterMode::Notch:
        // The notch output is the input minus k1 times band.
        runSteadyPair(one, two, l, r, n,
                      [k1](const double* in, const double* band, const double*, StagePair&, double* y)
                      {
                          for (int c = 0; c < 2; ++c)
                              y[c] = in[c] - k1 * band[c];
                      });
        break;
    default:
        // Any other mode takes the first stage's low output.
        runSteadyPair(one, two, l, r, n,
                      [](const double*, const double*, const double* low, StagePair&, double* y)
                      {
                          y[0] = low[0];
                          y[1] = low[1];
                      });
        break;
    }
    one.store(left.stage1, right.stage1);
    // In single-stage modes stage2 keeps its previous state.
    if (twoStages)
        two.store(left.stage2, right.stage2);
    return true;
}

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
        // At r = 0, k2 = 1 / 1.30656 ≈ 0.765, a Q of 1.3066. At r = 1, 1.30656 × 30.6147 ≈ 40, so
        // k2 ≈ 0.025, a Q of 40. k1 stays fixed.
        t.k2 = static_cast<float>(1.0 / (1.30656296 * std::pow(30.61467470346779, r)));
    }
    else
    {
        // Single-stage modes: r = 0 gives k ≈ 1.414 (Q 0.7071), and r = 1 gives 0.7071 × 56.5685 ≈
        // 40, so k ≈ 0.025. k1 and k2 hold the same value.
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
    // The mode switches at once, while g, k1, k2 and drive glide over steps samples. setup differs
    // only in jumping.
    mode = s.mode;
    g.rampTo(t.g, steps);
    k1.rampTo(t.k1, steps);
    k2.rampTo(t.k2, steps);
    drive.rampTo(t.drive, steps);
}
} // namespace vf::synth
