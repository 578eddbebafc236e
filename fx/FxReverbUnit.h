/*
 * Describes the reverb as a send unit: four modulatable rows (size and damping in percent, decay
 * and pre-delay shown as seconds), the controls of its part of the FX page and its help texts.
 */
#pragma once

#include "fx/FxUnitDescriptor.h"

namespace vf::synth
{
// clang-format off
inline constexpr FxParameterRow fxReverbRows[] = {
    //           id                      display name                   range           default  centre
    fxFloatRow  ("fx_reverb_size",       "FX REVERB SIZE",              0, 100,         50,      fxLinear).modulated(),
    fxFloatRow  ("fx_reverb_decay",      "FX REVERB DECAY",             0.3f, 20,       2,       2).modulated().inSeconds(),
    fxFloatRow  ("fx_reverb_damp",       "FX REVERB DAMP",              0, 100,         40,      fxLinear).modulated(),
    fxFloatRow  ("fx_reverb_predelay",   "FX REVERB PREDELAY",          0, 0.2f,        0.01f,   0.02f).modulated().inSeconds(),
};
// clang-format on

inline constexpr FxPageControl fxReverbControls[] = {
    {"size", "SIZE"}, {"decay", "DECAY"}, {"damp", "DAMP"}, {"predelay", "PRE-DLY"}, {"mix", "MIX"}};

// It starts on and fades in and has no header section. The empty ownHelp means every row takes the
// unit's help, and the null create leaves the running to the rack's frame.
inline constexpr FxUnitDescriptor fxReverbUnit{
    "reverb", "REVERB", "REVERB",
    /* startsOn */ true, /* fadesIn */ true, /* headerSection */ false,
    fxReverbRows,
    fxReverbControls,
    "REVERB: the room. The farther a sound sits, the more of it",
    u8"REVERB: 部屋の響き。音が遠いほど多くかかる",
    {},
    nullptr};
} // namespace vf::synth
