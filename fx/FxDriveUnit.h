#pragma once

#include "fx/FxUnitDescriptor.h"

namespace vf::synth
{
/** Makes one in-line unit of this kind (an FxDriveState). */
std::unique_ptr<FxUnit> createFxDriveState();

inline constexpr const char* fxDriveTypes[] = {"SOFT", "HARD", "FUZZ", "RECTIFY"};

// clang-format off
inline constexpr FxParameterRow fxDriveRows[] = {
    //           id                      display name                   range           default  centre
    fxChoiceRow ("fx_drive_type",        "FX DRIVE TYPE",               fxDriveTypes, "SOFT"),
    fxFloatRow  ("fx_drive_amt",         "FX DRIVE AMOUNT",             0, 100,         30,      fxLinear).modulated(),
    fxFloatRow  ("fx_drive_tone",        "FX DRIVE TONE",               0, 100,         50,      fxLinear).modulated(),
};
// clang-format on

inline constexpr FxPageControl fxDriveControls[] = {
    {"#type", "TYPE"}, {"amt", "AMOUNT"}, {"tone", "TONE"}, {"mix", "MIX"}};

inline constexpr FxUnitDescriptor fxDriveUnit{
    "drive", "DRIVE", "DRIVE",
    /* startsOn */ false, /* fadesIn */ false, /* headerSection */ false,
    fxDriveRows,
    fxDriveControls,
    "DRIVE: distortion. TYPE sets its kind, TONE its brightness",
    u8"DRIVE: 歪み。TYPE で種類、TONE で明るさを決める",
    {},
    createFxDriveState};
} // namespace vf::synth
