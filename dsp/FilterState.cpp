#include "dsp/FilterState.h"

namespace vf::dsp
{
namespace
{
template <typename Model> void runInPlace(Model& m, float* buffer, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        buffer[i] = m.process(buffer[i]);
}

/** Both channels in one loop: each channel's recursion is a chain of dependent operations, and
    two independent chains side by side keep the processor busy while each waits on itself. */
/** Calls run with the member pointer of the selected model; nothing when none is selected. */
template <typename Run> void withModel(int32_t model, Run run) noexcept
{
    switch (model)
    {
    case FilterModel::Clean:
        run(&FilterState::clean);
        break;
    case FilterModel::Ladder:
        run(&FilterState::ladder);
        break;
    case FilterModel::Comb:
        run(&FilterState::comb);
        break;
    case FilterModel::Formant:
        run(&FilterState::formant);
        break;
    default:
        break;
    }
}

template <typename Model> void runPairInPlace(Model& left, Model& right, float* l, float* r, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        l[i] = left.process(l[i]);
        r[i] = right.process(r[i]);
    }
}
} // namespace

void FilterState::configure(int32_t newModel, const FilterSettings& settings, int steps, double filterRate) noexcept
{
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

void FilterState::copyFrom(const FilterState& other) noexcept
{
    model = other.model;
    clean = other.clean;
    ladder = other.ladder;
    formant = other.formant;
    // Only a running comb's line holds anything a later sample reads.
    if (model == FilterModel::Comb)
        comb.copyFrom(other.comb);
}

void FilterState::processBlock(float* buffer, int n) noexcept
{
    if (model == FilterModel::Clean && clean.processSteadyBlock(buffer, n))
        return;
    withModel(model, [&](auto member) { runInPlace(this->*member, buffer, n); });
}

void FilterState::processBlock(FilterState& left, FilterState& right, float* leftBuffer, float* rightBuffer,
                               int n) noexcept
{
    if (left.model != right.model)
    {
        left.processBlock(leftBuffer, n);
        right.processBlock(rightBuffer, n);
        return;
    }
    if (left.model == FilterModel::Clean &&
        SvfFilter::processSteadyPair(left.clean, right.clean, leftBuffer, rightBuffer, n))
        return;
    withModel(left.model,
              [&](auto member) { runPairInPlace(left.*member, right.*member, leftBuffer, rightBuffer, n); });
}
} // namespace vf::dsp
