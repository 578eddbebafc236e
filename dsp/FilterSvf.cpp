/*
 * Provides the state-variable filter's steady fast path and turns settings into its coefficients.
 * When no ramp is gliding and drive is zero, processSteady loads one or two channels' stage states
 * into StageLanes and sets the stage coefficients once. It then runs a per-mode loop over the
 * whole block and writes the states back. Otherwise the callers fall back to per-sample process.
 * targets caches the warped gain and the damping values, so setup and update redo the math only
 * when cutoff, rate, resonance or stage count change.
 */
#include "dsp/FilterSvf.h"

#include <cmath>

namespace vf::dsp
{
namespace
{
/** The states of one stage for one channel (Lanes 1) or a left and a right one side by side
    (Lanes 2): two independent recursions in one loop, which the processor overlaps (and a
    compiler may run as one vector operation). Each lane does exactly the arithmetic of
    dsp::SvfStage::tick. */
template <int Lanes> struct StageLanes
{
    static constexpr int lanes = Lanes;
    // All lanes share one set of coefficients, taken from the first stage, because the callers
    // group only filters whose coefficients are equal.
    double ic1[Lanes], ic2[Lanes], a1, a2, a3;

    explicit StageLanes(dsp::SvfStage* const* stages) noexcept : a1(stages[0]->a1), a2(stages[0]->a2), a3(stages[0]->a3)
    {
        for (int c = 0; c < Lanes; ++c)
        {
            ic1[c] = stages[c]->ic1eq;
            ic2[c] = stages[c]->ic2eq;
        }
    }

    // store must run after the block. Without it, the stages would keep their pre-block state, and
    // the next sample would repeat the block's start.
    void store(dsp::SvfStage* const* stages) const noexcept
    {
        for (int c = 0; c < Lanes; ++c)
        {
            stages[c]->ic1eq = ic1[c];
            stages[c]->ic2eq = ic2[c];
        }
    }

    void tick(const double* x, double* band, double* low) noexcept
    {
        for (int c = 0; c < Lanes; ++c)
        {
            // e is the input minus the low state. band and low are weighted sums of e and the
            // states. Each state then becomes twice its output minus its old value.
            const double e = x[c] - ic2[c];
            band[c] = a1 * ic1[c] + a2 * e;
            low[c] = ic2[c] + a2 * ic1[c] + a3 * e;
            ic1[c] = 2.0 * band[c] - ic1[c];
            ic2[c] = 2.0 * low[c] - ic2[c];
        }
    }
};

/** The steady loop for one mode: out(in, band, low, second stage, y) gives a sample's output. */
template <int Lanes, typename Out>
void runSteady(StageLanes<Lanes>& one, StageLanes<Lanes>& two, float* const* buffers, int n, Out out) noexcept
{
    // For each sample, this reads every lane's input, ticks the first stage, lets the mode's
    // lambda build y, and writes y back in place as float.
    for (int i = 0; i < n; ++i)
    {
        double in[Lanes], band[Lanes], low[Lanes], y[Lanes];
        for (int c = 0; c < Lanes; ++c)
            in[c] = buffers[c][i];
        one.tick(in, band, low);
        out(in, band, low, two, y);
        for (int c = 0; c < Lanes; ++c)
            buffers[c][i] = static_cast<float>(y[c]);
    }
}

/** Runs filters with the same settings, none gliding and without drive, over their buffers in
    place, exactly as process on each sample. */
template <int Lanes> void processSteady(SvfFilter* const* filters, float* const* buffers, int n) noexcept
{
    const SvfFilter& first = *filters[0];
    // Current values are used because isSteady guarantees that no ramp moves during the block.
    const double g = first.g.current, k1 = first.k1.current, k2 = first.k2.current;
    const int32_t mode = first.mode;
    // Only the 24 dB modes use the second stage. Every other mode leaves its coefficients and
    // state untouched.
    const bool twoStages = mode == FilterMode::Lp24 || mode == FilterMode::Hp24;
    dsp::SvfStage* firstStages[Lanes];
    dsp::SvfStage* secondStages[Lanes];
    for (int c = 0; c < Lanes; ++c)
    {
        firstStages[c] = &filters[c]->stage1;
        secondStages[c] = &filters[c]->stage2;
        // Coefficients are set on the real stages before the lanes are built, so StageLanes copies
        // fresh a1, a2 and a3.
        firstStages[c]->setCoefficients(g, k1);
        if (twoStages)
            secondStages[c]->setCoefficients(g, k2);
    }
    using Stages = StageLanes<Lanes>;
    Stages one(firstStages), two(secondStages);

    switch (mode)
    {
    case FilterMode::Lp24:
        // Lp24 feeds the first stage's low into the second stage and outputs the second stage's
        // low; the second band output is discarded.
        runSteady(one, two, buffers, n,
                  [](const double*, const double*, const double* low, Stages& second, double* y)
                  {
                      double band2[Lanes];
                      second.tick(low, band2, y);
                  });
        break;
    case FilterMode::Hp12:
        // The high-pass is the input minus k1 times band minus low.
        runSteady(one, two, buffers, n,
                  [k1](const double* in, const double* band, const double* low, Stages&, double* y)
                  {
                      for (int c = 0; c < Lanes; ++c)
                          y[c] = in[c] - k1 * band[c] - low[c];
                  });
        break;
    case FilterMode::Hp24:
        // Hp24 cascades two such high-passes, the second using damping k2.
        runSteady(one, two, buffers, n,
                  [k1, k2](const double* in, const double* band, const double* low, Stages& second, double* y)
                  {
                      double high[Lanes], band2[Lanes], low2[Lanes];
                      for (int c = 0; c < Lanes; ++c)
                          high[c] = in[c] - k1 * band[c] - low[c];
                      second.tick(high, band2, low2);
                      for (int c = 0; c < Lanes; ++c)
                          y[c] = high[c] - k2 * band2[c] - low2[c];
                  });
        break;
    case FilterMode::Bp:
        // Bp outputs the band output scaled by k1; Notch subtracts that same product from the
        // input.
        runSteady(one, two, buffers, n,
                  [k1](const double*, const double* band, const double*, Stages&, double* y)
                  {
                      for (int c = 0; c < Lanes; ++c)
                          y[c] = k1 * band[c];
                  });
        break;
    case FilterMode::Notch:
        runSteady(one, two, buffers, n,
                  [k1](const double* in, const double* band, const double*, Stages&, double* y)
                  {
                      for (int c = 0; c < Lanes; ++c)
                          y[c] = in[c] - k1 * band[c];
                  });
        break;
    // Lp12 and any mode not listed take the first stage's low.
    default:
        runSteady(one, two, buffers, n,
                  [](const double*, const double*, const double* low, Stages&, double* y)
                  {
                      for (int c = 0; c < Lanes; ++c)
                          y[c] = low[c];
                  });
        break;
    }
    // States return to the stages only after the whole block. The second stage is written back
    // only when it ran.
    one.store(firstStages);
    if (twoStages)
        two.store(secondStages);
}

} // namespace

bool SvfFilter::isSteady() const noexcept
{
    // The steady loop applies no drive, so any positive drive sends the block to the per-sample
    // path.
    return !g.isGliding() && !k1.isGliding() && !k2.isGliding() && !drive.isGliding() && drive.current <= 0.0f;
}

bool SvfFilter::processSteadyPair(SvfFilter& left, SvfFilter& right, float* l, float* r, int n) noexcept
{
    // Both channels must be steady and share their mode and every current coefficient, since the
    // lanes take their coefficients from the left filter alone. On false the caller runs each
    // channel separately.
    if (!left.isSteady() || !right.isSteady() || left.mode != right.mode || left.g.current != right.g.current ||
        left.k1.current != right.k1.current || left.k2.current != right.k2.current ||
        left.drive.current != right.drive.current)
        return false;
    SvfFilter* const filters[2] = {&left, &right};
    float* const buffers[2] = {l, r};
    processSteady<2>(filters, buffers, n);
    return true;
}

bool SvfFilter::processSteadyBlock(float* buffer, int n) noexcept
{
    // false tells the caller to run process per sample instead.
    if (!isSteady())
        return false;
    SvfFilter* const filters[1] = {this};
    float* const buffers[1] = {buffer};
    processSteady<1>(filters, buffers, n);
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

SvfFilter::Targets SvfFilter::targets(const FilterSettings& s) noexcept
{
    // The warped gain is recomputed only when the cutoff or the rate has moved since the last
    // call.
    if (!(s.cutoff == cachedCutoff && sampleRate == cachedRate))
    {
        cachedG = static_cast<float>(dsp::warpedGain(s.cutoff, sampleRate));
        cachedCutoff = s.cutoff;
        cachedRate = sampleRate;
    }
    const bool twoStages = s.mode == FilterMode::Lp24 || s.mode == FilterMode::Hp24;
    // Damping depends on both the resonance and the stage count. A switch between 12 and 24 dB
    // modes therefore recomputes it even when the resonance is unchanged.
    if (!(s.resonance == cachedResonance && twoStages == cachedTwoStages))
    {
        const double r = s.resonance;
        if (twoStages)
        {
            // Butterworth pair (Q 0.5412 and 1.3066); resonance raises the second stage to Q 40.
            cachedK1 = 1.847759f;
            // k2 is 1/Q: resonance 0 gives Q 1.3066, and resonance 1 gives 1.30656 * 30.6147,
            // about 40.
            cachedK2 = static_cast<float>(1.0 / (1.30656296 * std::pow(30.61467470346779, r)));
        }
        else
        {
            // With one stage, Q runs from 0.7071 at resonance 0 to 0.7071 * 56.5685 = 40 at
            // resonance 1, and k2 simply mirrors k1.
            cachedK1 = cachedK2 = static_cast<float>(1.0 / (0.70710678 * std::pow(56.5685425898476, r)));
        }
        cachedResonance = s.resonance;
        cachedTwoStages = twoStages;
    }
    return {cachedG, cachedK1, cachedK2, s.drive};
}

void SvfFilter::setup(const FilterSettings& s) noexcept
{
    const auto t = targets(s);
    // The mode switches at once; only the coefficients and the drive glide.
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
} // namespace vf::dsp
