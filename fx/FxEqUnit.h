/*
 * Describes the equaliser to the rack: its factory, nine rows in the order FxEqState::set reads
 * them, its page controls and its descriptor. The cut rows default to the ends of their ranges, 20
 * Hz and 20 kHz, and designEqBand's 20.5 Hz and 19.9 kHz tests treat those values as off. The
 * gains default to 0 dB, which also switches those bands off, so by default no band runs.
 */
#pragma once

#include "fx/FxUnitDescriptor.h"

namespace vf::synth
{
/** Makes one in-line unit of this kind (an FxEqState). */
std::unique_ptr<FxUnit> createFxEqState();

// clang-format off
inline constexpr FxParameterRow fxEqRows[] = {
    //           id                      display name                   range           default  centre
    fxFloatRow  ("fx_eq_low_gain",       "FX EQ LOW GAIN",              -18, 18,        0,       fxLinear).modulated(),
    fxFloatRow  ("fx_eq_mid_gain",       "FX EQ MID GAIN",              -18, 18,        0,       fxLinear).modulated(),
    fxFloatRow  ("fx_eq_high_gain",      "FX EQ HIGH GAIN",             -18, 18,        0,       fxLinear).modulated(),
    fxFloatRow  ("fx_eq_low_freq",       "FX EQ LOW FREQ",              20, 20000,      100,     1000).modulated(),
    fxFloatRow  ("fx_eq_mid_freq",       "FX EQ MID FREQ",              20, 20000,      1000,    1000).modulated(),
    fxFloatRow  ("fx_eq_high_freq",      "FX EQ HIGH FREQ",             20, 20000,      8000,    1000).modulated(),
    fxFloatRow  ("fx_eq_mid_width",      "FX EQ MID WIDTH",             0, 100,         50,      fxLinear).modulated(),
    fxFloatRow  ("fx_eq_lowcut",         "FX EQ LOW CUT",               20, 1000,       20,      140).modulated().cutOffAtMinimum(),
    fxFloatRow  ("fx_eq_highcut",        "FX EQ HIGH CUT",              1000, 20000,    20000,   4500).modulated().cutOffAtMaximum(),
};
// clang-format on

inline constexpr FxPageControl fxEqControls[] = {
    {"low_gain", "LOW"}, {"mid_gain", "MID"}, {"high_gain", "HIGH"}, {"low_freq", "LOW FREQ"},
    {"mid_freq", "MID FREQ"}, {"high_freq", "HIGH FREQ"}, {"mid_width", "WIDTH"}, {"lowcut", "LOW CUT"},
    {"highcut", "HIGH CUT"}, {"mix", "MIX"}};

// Starts off, does not fade in, carries no help list and makes its state through createFxEqState.
inline constexpr FxUnitDescriptor fxEqUnit{
    "eq", "EQ", "EQ",
    /* startsOn */ false, /* fadesIn */ false, /* headerSection */ false,
    fxEqRows,
    fxEqControls,
    "EQ: low / mid / high levels and the low / high cuts",
    u8"EQ: 低域・中域・高域の音量と、低域・高域のカット",
    {},
    createFxEqState};
} // namespace vf::synth
