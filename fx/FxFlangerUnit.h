#pragma once

#include "fx/FxUnitDescriptor.h"

namespace vf::synth
{
/** Makes one in-line unit of this kind (an FxFlangerState). */
std::unique_ptr<FxUnit> createFxFlangerState();

// clang-format off
inline constexpr FxParameterRow fxFlangerRows[] = {
    //           id                      display name                   range           default  centre
    fxTimeRow   ("fx_flanger_period",    "FX FLANGER RATE",                             4,       1).modulated(),
    fxFloatRow  ("fx_flanger_depth",     "FX FLANGER DEPTH",            0, 100,         50,      fxLinear).modulated(),
    fxFloatRow  ("fx_flanger_fb",        "FX FLANGER FEEDBACK",         -100, 100,      40,      fxLinear).modulated().signedText(),
};
// clang-format on

inline constexpr FxPageControl fxFlangerControls[] = {
    {"period", "RATE"}, {"depth", "DEPTH"}, {"fb", "FEEDBACK"}, {"mix", "MIX"}};

inline constexpr FxUnitDescriptor fxFlangerUnit{
    "flanger", "FLANGER", "FLANGER",
    /* startsOn */ false, /* fadesIn */ true, /* headerSection */ false,
    fxFlangerRows,
    fxFlangerControls,
    "FLANGER: a sweeping metallic swirl; FEEDBACK makes it stronger",
    u8"FLANGER: うねる金属的な響き。FEEDBACK で強くなる",
    {},
    createFxFlangerState};
} // namespace vf::synth
