/*
 * Holds one filter of each model and routes configuration and audio to whichever model is
 * selected. On a model change, configure prepares the new filter at the given rate and sets it
 * straight to the settings. With the same model, configure makes the parameters glide over steps
 * samples. processBlock then filters a buffer in place, one sample at a time. The stereo form runs
 * two independent states one after the other.
 */
#include "synth/FilterState.h"

namespace vf::synth
{
namespace
{
template <typename Model> void runInPlace(Model& m, float* buffer, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        buffer[i] = m.process(buffer[i]);
}
} // namespace

void FilterState::configure(int32_t newModel, const FilterSettings& settings, int steps, double filterRate) noexcept
{
    // A changed model returns without an update. The new filter starts on its targets instead of
    // gliding from values the other model left behind.
    if (newModel != model)
    {
        model = newModel;
        switch (model)
        {
        case FilterModel::Clean:
            clean.prepare(filterRate);
            clean.setup(settings);
            break;
        case FilterModel::Ladder:
            ladder.prepare(filterRate);
            ladder.setup(settings);
            break;
        case FilterModel::Comb:
            // The line was sized up front for the highest rate: only the rate changes here.
            comb.setSampleRate(filterRate);
            comb.reset();
            comb.setup(settings);
            break;
        case FilterModel::Formant:
            formant.prepare(filterRate);
            formant.setup(settings);
            break;
        // An unknown model value is stored but prepares nothing.
        default:
            break;
        }
        return;
    }

    switch (model)
    {
    case FilterModel::Clean:
        clean.update(settings, steps);
        break;
    case FilterModel::Ladder:
        ladder.update(settings, steps);
        break;
    case FilterModel::Comb:
        comb.update(settings, steps);
        break;
    case FilterModel::Formant:
        formant.update(settings, steps);
        break;
    default:
        break;
    }
}

void FilterState::processBlock(float* buffer, int n) noexcept
{
    switch (model)
    {
    case FilterModel::Clean:
        runInPlace(clean, buffer, n);
        break;
    case FilterModel::Ladder:
        runInPlace(ladder, buffer, n);
        break;
    case FilterModel::Comb:
        runInPlace(comb, buffer, n);
        break;
    case FilterModel::Formant:
        runInPlace(formant, buffer, n);
        break;
    // An unknown model leaves the buffer unfiltered.
    default:
        break;
    }
}

// The channels share no work: each state filters its own buffer in turn.
void FilterState::processBlock(FilterState& left, FilterState& right, float* leftBuffer, float* rightBuffer,
                               int n) noexcept
{
    left.processBlock(leftBuffer, n);
    right.processBlock(rightBuffer, n);
}
} // namespace vf::synth
