/*
 * Describes the phaser to the rack: its factory, four parameter rows in the order
 * FxPhaserState::set reads them, its page controls, and the descriptor.
 */
#pragma once

#include "fx/FxUnitDescriptor.h"

namespace vf::synth
{
/** Makes one in-line unit of this kind (an FxPhaserState). */
std::unique_ptr<FxUnit> createFxPhaserState();

// These are labels only. FxPhaserState::set maps each index to a stage count in its own table, so
// the two lists must stay aligned.
inline constexpr const char* fxPhaserStages[] = {"2", "4", "6", "8", "12"};

// clang-format off
inline constexpr FxParameterRow fxPhaserRows[] = {
    //           id                      display name                   range           default  centre
    fxChoiceRow ("fx_phaser_stages",     "FX PHASER STAGES",            fxPhaserStages, "4"),
    fxTimeRow   ("fx_phaser_period",     "FX PHASER RATE",                              3,       1).modulated(),
    fxFloatRow  ("fx_phaser_depth",      "FX PHASER DEPTH",             0, 100,         50,      fxLinear).modulated(),
    fxFloatRow  ("fx_phaser_fb",         "FX PHASER FEEDBACK",          -100, 100,      30,      fxLinear).modulated().signedText(),
};
// clang-format on

inline constexpr FxPageControl fxPhaserControls[] = {
    {"#stages", "STAGES"}, {"period", "RATE"}, {"depth", "DEPTH"}, {"fb", "FEEDBACK"}, {"mix", "MIX"}};

// Because fadesIn is true, a slot switched on also ramps its input over the rack's 10 ms fade, on
// top of its mix ramp.
inline constexpr FxUnitDescriptor fxPhaserUnit{
    "phaser", "PHASER", "PHASER",
    /* startsOn */ false, /* fadesIn */ true, /* headerSection */ false,
    fxPhaserRows,
    fxPhaserControls,
    "PHASER: a smooth turning sweep",
    u8"PHASER: なめらかに回るようなうねり",
    {},
    createFxPhaserState};
} // namespace vf::synth
