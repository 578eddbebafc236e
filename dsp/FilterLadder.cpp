/*
 * Prepares and retunes the ladder. setup and update both store the mode and level flag, which take
 * effect immediately. They then set the cutoff gain, feedback and drive, either jumping or
 * ramping. gTarget keeps the last cutoff's warped gain, so an unchanged cutoff costs no
 * recomputation per control block.
 */
#include "dsp/FilterLadder.h"

#include "dsp/SvfStage.h"

namespace vf::dsp
{
void LadderFilter::prepare(double newSampleRate) noexcept
{
    sampleRate = validFilterRate(newSampleRate);
    reset();
}

void LadderFilter::reset() noexcept
{
    for (auto& state : s)
        state = 0.0;
}

void LadderFilter::storeModes(const FilterSettings& settings) noexcept
{
    mode = settings.mode;
    levelCompensation = settings.levelCompensation;
}

float LadderFilter::gTarget(const FilterSettings& settings) noexcept
{
    const double rate = validFilterRate(sampleRate);
    // The cached cutoff starts as NaN, which compares equal to nothing, so the first call always
    // computes the gain.
    if (!(settings.cutoff == cachedCutoff && rate == cachedRate))
    {
        cachedTarget = static_cast<float>(dsp::warpedGain(settings.cutoff, rate));
        cachedCutoff = settings.cutoff;
        cachedRate = rate;
    }
    return cachedTarget;
}

void LadderFilter::setup(const FilterSettings& settings) noexcept
{
    storeModes(settings);
    g.setNow(gTarget(settings));
    // Resonance 0..1 gives feedback 0..4.1, just past the value of 4 at which a four-pole ladder
    // self-oscillates.
    k.setNow(4.1f * settings.resonance);
    drive.setNow(settings.drive);
}

void LadderFilter::update(const FilterSettings& settings, int steps) noexcept
{
    storeModes(settings);
    g.rampTo(gTarget(settings), steps);
    k.rampTo(4.1f * settings.resonance, steps);
    drive.rampTo(settings.drive, steps);
}
} // namespace vf::dsp
