#pragma once

#include "fx/FxUnitDescriptor.h"

namespace vf::synth
{
/** Makes one in-line unit of this kind (an FxChorusState). */
std::unique_ptr<FxUnit> createFxChorusState();

// clang-format off
inline constexpr FxParameterRow fxChorusRows[] = {
    //           id                      display name                   range           default  centre
    fxIntRow    ("fx_chorus_voices",     "FX CHORUS VOICES",            2, 8,           4),
    fxTimeRow   ("fx_chorus_period",     "FX CHORUS RATE",                              2,       1).modulated(),
    fxFloatRow  ("fx_chorus_depth",      "FX CHORUS DEPTH",             0, 100,         40,      fxLinear).modulated(),
    fxFloatRow  ("fx_chorus_width",      "FX CHORUS WIDTH",             0, 100,         80,      fxLinear).modulated(),
};
// clang-format on

inline constexpr FxPageControl fxChorusControls[] = {
    {"voices", "VOICES"}, {"period", "RATE"}, {"depth", "DEPTH"}, {"width", "WIDTH"}, {"mix", "MIX"}};

inline constexpr FxUnitDescriptor fxChorusUnit{
    "chorus", "CHORUS", "CHORUS",
    /* startsOn */ false, /* fadesIn */ true, /* headerSection */ false,
    fxChorusRows,
    fxChorusControls,
    "CHORUS: stacks and wobbles the sound to thicken it",
    u8"CHORUS: 音を重ねて揺らし、厚みを出す",
    {},
    createFxChorusState};
} // namespace vf::synth
