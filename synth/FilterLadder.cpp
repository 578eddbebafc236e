/*
 * Turns filter settings into the ladder's three per-sample parameters, each held in a linear ramp:
 * setup makes them jump and update makes them glide over a block. prepare fixes the rate through
 * validFilterRate and clears every state value.
 */
#include "synth/FilterLadder.h"

#include "synth/FilterSvfStage.h"

namespace vf::synth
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

float LadderFilter::gTarget(const FilterSettings& settings) const noexcept
{
    return static_cast<float>(warpedGain(settings.cutoff, validFilterRate(sampleRate)));
}

void LadderFilter::setup(const FilterSettings& settings) noexcept
{
    storeModes(settings);
    // Used when this model is first selected, so g, k and drive start at their targets. k is 4.1
    // times the resonance: a resonance of 0.5 gives 2.05.
    g.setNow(gTarget(settings));
    k.setNow(4.1f * settings.resonance);
    drive.setNow(settings.drive);
}

void LadderFilter::update(const FilterSettings& settings, int steps) noexcept
{
    // Mode and level compensation switch at once. Only g, k and drive glide, landing exactly on
    // their targets after steps samples.
    storeModes(settings);
    g.rampTo(gTarget(settings), steps);
    k.rampTo(4.1f * settings.resonance, steps);
    drive.rampTo(settings.drive, steps);
}
} // namespace vf::synth
