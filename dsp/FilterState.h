#pragma once

#include "dsp/FilterComb.h"
#include "dsp/FilterFormant.h"
#include "dsp/FilterLadder.h"
#include "dsp/FilterSvf.h"

#include <cstdint>

namespace vf::dsp
{
/** The filter type parameter's models. */
struct FilterModel
{
    enum : int32_t
    {
        None = -1, // nothing selected yet: the next configure sets the model up afresh
        Clean = 0,
        Ladder = 1,
        Comb = 2,
        Formant = 3,
    };
};

/** One channel of one filter: all four models live here for good, and only the selected one
    runs. A voice owns four (two filters, two channels). */
struct FilterState
{
    FilterState() = default;
    FilterState(const FilterState&) = default;
    FilterState(FilterState&&) noexcept = default;
    FilterState& operator=(FilterState&&) noexcept = default;
    /** Copies without allocating (copyFrom): the comb's line keeps its storage. */
    FilterState& operator=(const FilterState& other) noexcept
    {
        if (this != &other)
            copyFrom(other);
        return *this;
    }

    /** Sizes the comb line for the highest rate this channel will ever run at (allocates). */
    void prepareComb(double highestRate) { comb.prepare(highestRate); }

    /** The start of every control block. A new model is set up at `filterRate` from silence with
        no glide; the running model glides to the settings over `steps` samples. Never allocates. */
    void configure(int32_t newModel, const FilterSettings& settings, int steps, double filterRate) noexcept;

    float process(float x) noexcept
    {
        switch (model)
        {
        case FilterModel::Clean:
            return clean.process(x);
        case FilterModel::Ladder:
            return ladder.process(x);
        case FilterModel::Comb:
            return comb.process(x);
        case FilterModel::Formant:
            return formant.process(x);
        default:
            return x;
        }
    }

    /** Becomes a copy of other (a channel of the same voice, sized alike) without allocating. */
    void copyFrom(const FilterState& other) noexcept;

    /** Runs the selected model over a buffer in place. */
    void processBlock(float* buffer, int n) noexcept;

    /** Runs two channels (each with its own state) over a left and a right buffer in place. */
    static void processBlock(FilterState& left, FilterState& right, float* leftBuffer, float* rightBuffer,
                             int n) noexcept;

    SvfFilter clean;
    LadderFilter ladder;
    CombFilter comb;
    FormantFilter formant;
    int32_t model = FilterModel::None;
};
} // namespace vf::dsp
