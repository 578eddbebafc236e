/*
 * Describes the compressor to the rack: its factory, five parameter rows in the order
 * FxCompState::set reads them (mode, down, up, attack, release), its page controls and its
 * descriptor.
 */
#pragma once

#include "fx/FxUnitDescriptor.h"

namespace vf::synth
{
/** Makes one in-line unit of this kind (an FxCompState). */
std::unique_ptr<FxUnit> createFxCompState();

// FxCompState::set treats a mode row value of 0.5 or more as multi-band.
inline constexpr const char* fxCompModes[] = {"SINGLE", "MULTI"};

// clang-format off
inline constexpr FxParameterRow fxCompRows[] = {
    //           id                      display name                   range           default  centre
    fxChoiceRow ("fx_comp_mode",         "FX COMP MODE",                fxCompModes, "MULTI"),
    fxFloatRow  ("fx_comp_down",         "FX COMP DOWN",                0, 100,         50,      fxLinear).modulated(),
    fxFloatRow  ("fx_comp_up",           "FX COMP UP",                  0, 100,         30,      fxLinear).modulated(),
    fxFloatRow  ("fx_comp_attack",       "FX COMP ATTACK",              0.0001f, 0.1f,  0.01f,   0.01f).modulated().inSeconds(),
    fxFloatRow  ("fx_comp_release",      "FX COMP RELEASE",             0.01f, 2,       0.15f,   0.15f).modulated().inSeconds(),
};
// clang-format on

inline constexpr FxPageControl fxCompControls[] = {
    {"#mode", "MODE"}, {"down", "DOWN"}, {"up", "UP"}, {"attack", "ATTACK"}, {"release", "RELEASE"},
    {"mix", "MIX"}};

// Starts off, carries an empty help list and makes its state through createFxCompState. Its
// control keys are the row ids without the fx_comp_ prefix, plus mix, which has no row in this
// table.
inline constexpr FxUnitDescriptor fxCompUnit{
    "comp", "COMP", "COMP",
    /* startsOn */ false, /* fadesIn */ false, /* headerSection */ false,
    fxCompRows,
    fxCompControls,
    "COMP: turns loud parts down (DOWN) and quiet parts up (UP)",
    u8"COMP: 大きい部分を下げ（DOWN）、小さい部分を上げる（UP）",
    {},
    createFxCompState};
} // namespace vf::synth
