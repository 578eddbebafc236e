/*
 * Describes the whole-sound filter to the rack: the factory for its in-line unit, its six
 * parameter rows (three choices and three modulated floats), its page controls, and the descriptor
 * that joins them with its help texts. FxFilterState::set reads plain values in the rows' order,
 * so reordering the rows changes what each index means there.
 */
#pragma once

#include "fx/FxUnitDescriptor.h"

namespace vf::synth
{
/** Makes one in-line unit of this kind (an FxFilterState). */
std::unique_ptr<FxUnit> createFxFilterState();

// clang-format off
inline constexpr FxParameterRow fxFilterRows[] = {
    //           id                      display name                   range           default  centre
    fxChoiceRow ("fx_filter_type",       "FX FILTER TYPE",              FxChoices::filterTypes, "CLEAN"),
    fxChoiceRow ("fx_filter_mode",       "FX FILTER MODE",              FxChoices::filterModes, "LP24"),
    fxChoiceRow ("fx_filter_comb_pol",   "FX FILTER POLARITY",          FxChoices::polarities,  "+"),
    fxFloatRow  ("fx_filter_cutoff",     "FX FILTER CUTOFF",            20, 20000,      2000,    1000).modulated(),
    fxFloatRow  ("fx_filter_reso",       "FX FILTER RESO",              0, 100,         0,       fxLinear).modulated(),
    fxFloatRow  ("fx_filter_drive",      "FX FILTER DRIVE",             0, 100,         0,       fxLinear).modulated(),
};
// clang-format on

inline constexpr FxPageControl fxFilterControls[] = {
    {"#type", "TYPE"}, {"#mode", "MODE"}, {"#comb_pol", "POLARITY"}, {"cutoff", "CUTOFF"}, {"reso", "RESO"},
    {"drive", "DRIVE"}, {"mix", "MIX"}};

// With fadesIn false, switching the slot on starts no input fade in FxRack::updateMixes, so the
// filter comes in on its mix ramp alone.
inline constexpr FxUnitDescriptor fxFilterUnit{
    "filter", "FILTER", "FILTER",
    /* startsOn */ false, /* fadesIn */ false, /* headerSection */ false,
    fxFilterRows,
    fxFilterControls,
    "FILTER: a filter on the whole sound",
    u8"FILTER: 音全体にかけるフィルター",
    {},
    createFxFilterState};
} // namespace vf::synth
