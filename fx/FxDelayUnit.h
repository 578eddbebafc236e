/*
 * Declares the delay's parameter rows, page controls, help lines and descriptor. Where the other
 * descriptors shown pass a factory, this one passes nullptr. The control keys are the row ids
 * without the fx_delay_ prefix. In the shown tables, a # prefix marks a choice row and a ! prefix
 * marks the bool row.
 */
#pragma once

#include "fx/FxUnitDescriptor.h"

namespace vf::synth
{
// The type row names its default, DUAL, by its text.
inline constexpr const char* fxDelayTypes[] = {"DUAL", "TAPE", "MULTI"};
// The help text for MOVE says DRIFT and every entry after it start again with each chord, so this
// order carries meaning. Moving an entry across DRIFT changes which modes that text describes.
inline constexpr const char* fxDelayMoves[] = {"OFF", "RANDOM", "CIRCLE", "SQUARE", "EIGHT", "DRIFT", "ORBIT", "ORBIT CW", "ORBIT CCW", "FOLLOW"};

// clang-format off
inline constexpr FxParameterRow fxDelayRows[] = {
    //           id                      display name                   range           default  centre
    fxChoiceRow ("fx_delay_type",        "FX VIREN DELAY TYPE",         fxDelayTypes, "DUAL"),
    fxBoolRow   ("fx_delay_sync",        "FX VIREN DELAY SYNC",                         true),
    fxChoiceRow ("fx_delay_note",        "FX VIREN DELAY TIME SYNC",    FxChoices::delayNotes, "1/8"),
    fxFloatRow  ("fx_delay_time",        "FX VIREN DELAY TIME",         0.001f, 4,      0.375f,  0.375f).modulated().inSeconds(),
    fxBoolRow   ("fx_delay_link",        "FX VIREN DELAY LINK",                         true),
    fxChoiceRow ("fx_delay_note_r",      "FX VIREN DELAY TIME SYNC R",  FxChoices::delayNotes, "1/8"),
    fxFloatRow  ("fx_delay_time_r",      "FX VIREN DELAY TIME R",       0.001f, 4,      0.375f,  0.375f).modulated().inSeconds(),
    fxChoiceRow ("fx_delay_move",        "FX VIREN DELAY MOVE",         fxDelayMoves, "OFF"),
    fxFloatRow  ("fx_delay_move_speed",  "FX VIREN DELAY MOVE SPEED",   0, 100,         50,      fxLinear).modulated(),
    fxFloatRow  ("fx_delay_move_radius", "FX VIREN DELAY MOVE RADIUS",  0, 100,         70,      fxLinear).modulated(),
    fxBoolRow   ("fx_delay_move_sync",   "FX VIREN DELAY MOVE SYNC",                    false),
    fxChoiceRow ("fx_delay_move_note",   "FX VIREN DELAY MOVE CYCLE",   FxChoices::moveCycles, "2 BARS"),
    fxFloatRow  ("fx_delay_fb",          "FX VIREN DELAY FEEDBACK",     0, 100,         35,      fxLinear).modulatedAfterMixes(),
};
// clang-format on

inline constexpr FxPageControl fxDelayControls[] = {
    {"#type", "TYPE"}, {"!sync", "SYNC"}, {"#note", "TIME"}, {"time", "TIME"}, {"#move", "MOVE"},
    {"move_speed", "SPEED"}, {"move_radius", "RADIUS"}, {"mix", "MIX"}};

// Each entry pairs a full parameter id with an English line and a Japanese line.
inline constexpr FxHelp fxDelayHelp[] = {
    {"fx_delay_mix", "MIX: the echoes' level; 100 is as loud as the sound",
     u8"MIX: エコーの音量。100 で元の音と同じ大きさ"},
    {"fx_delay_move", "MOVE: moves the sound's place, with DELAY OFF too (ON, it swings the echoes as well). DRIFT and below start again with each chord played",
     u8"MOVE: 音の位置を動かす。DELAY がオフでも働く（オンならエコーも揺らす）。DRIFT 以降はコードを弾くたびに最初から"},
    {"fx_delay_move_speed", "M.SPEED: how fast MOVE goes (follows the tempo)",
     u8"M.SPEED: MOVE の速さ（テンポに合わせる）"},
    {"fx_delay_move_sync", "M.SYNC: locks MOVE to the bar. ON, M.SPEED sets one cycle (8 bars to half a bar)",
     u8"M.SYNC: MOVE を小節に合わせる。オンでは M.SPEED が 1 周期の長さ（8 小節〜半小節）になる"},
    {"fx_delay_move_note", "M.SPEED: how long one MOVE cycle takes (it starts on the bar)",
     u8"M.SPEED: MOVE 1 周期の長さ（小節の頭から始まる）"},
    {"fx_delay_move_radius", "M.RADIUS: how far MOVE goes",
     u8"M.RADIUS: MOVE で動く範囲"},
    {"fx_delay_fb", "FEEDBACK: how long the echoes go on; higher repeats longer",
     u8"FEEDBACK: エコーが続く長さ。上げるほど長くくり返す"},
};

// Starts on, fades in and sits in the header section. It carries fxDelayHelp, where the other
// descriptors shown pass an empty help list.
inline constexpr FxUnitDescriptor fxDelayUnit{
    "delay", "VIREN DELAY", "VIREN DLY",
    /* startsOn */ true, /* fadesIn */ true, /* headerSection */ true,
    fxDelayRows,
    fxDelayControls,
    "VIREN DELAY: echoes from the sound's place. MIX sets their level, FEEDBACK how long, MOVE moves them",
    u8"VIREN DELAY: 音の位置から返ってくるエコー。MIX で音量、FEEDBACK で長さ、MOVE で動きを決める",
    fxDelayHelp,
    nullptr};
} // namespace vf::synth
