#include "core/ParameterRow.h"

// clang-format off
void addVirenParameters(ParameterLayout& layout)
{
    addParameterRows(layout, {
        //        id               display name     range       default  centre
        boolRow  ("viren_on",      "VIREN",                     false),
        floatRow ("viren_x",       "VIREN X",       -100, 100,  0,       linear),
        floatRow ("viren_y",       "VIREN Y",       0, 100,     30,      linear),
        floatRow ("unison_spread", "UNISON SPREAD", 0, 100,     50,      linear),
        floatRow ("space",         "SPACE",         0, 100,     30,      linear),
    });
}

void addFxParameters(ParameterLayout& layout)
{
    // The slots' own switch and mix. Only the VIREN delay and the reverb start on, mixed in at 25.
    const std::pair<const char*, const char*> slots[] = {
        {"drive", "DRIVE"}, {"chorus", "CHORUS"}, {"flanger", "FLANGER"}, {"phaser", "PHASER"}, {"eq", "EQ"},
        {"comp", "COMP"},   {"filter", "FILTER"}, {"delay", "VIREN DELAY"}, {"reverb", "REVERB"},
    };
    for (const auto& [word, nameWord] : slots)
    {
        const bool sendSlot = juce::String(word) == "delay" || juce::String(word) == "reverb";
        addParameterRows(layout, juce::String("fx_") + word + "_", juce::String("FX ") + nameWord + " ", {
            boolRow  ("on",  "ON",           sendSlot),
            floatRow ("mix", "MIX", 0, 100,  sendSlot ? 25 : 100, linear),
        });
    }

    addParameterRows(layout, {
        //         id                      display name                   range           default  centre / choices
        choiceRow ("fx_drive_type",        "FX DRIVE TYPE",               {"SOFT", "HARD", "FUZZ", "RECTIFY"}, "SOFT"),
        floatRow  ("fx_drive_amt",         "FX DRIVE AMOUNT",             0, 100,         30,      linear),
        floatRow  ("fx_drive_tone",        "FX DRIVE TONE",               0, 100,         50,      linear),
        intRow    ("fx_chorus_voices",     "FX CHORUS VOICES",            2, 8,           4),
        timeRow   ("fx_chorus_period",     "FX CHORUS RATE",                              2,       1),
        floatRow  ("fx_chorus_depth",      "FX CHORUS DEPTH",             0, 100,         40,      linear),
        floatRow  ("fx_chorus_width",      "FX CHORUS WIDTH",             0, 100,         80,      linear),
        timeRow   ("fx_flanger_period",    "FX FLANGER RATE",                             4,       1),
        floatRow  ("fx_flanger_depth",     "FX FLANGER DEPTH",            0, 100,         50,      linear),
        floatRow  ("fx_flanger_fb",        "FX FLANGER FEEDBACK",         -100, 100,      40,      linear),
        choiceRow ("fx_phaser_stages",     "FX PHASER STAGES",            {"2", "4", "6", "8", "12"}, "4"),
        timeRow   ("fx_phaser_period",     "FX PHASER RATE",                              3,       1),
        floatRow  ("fx_phaser_depth",      "FX PHASER DEPTH",             0, 100,         50,      linear),
        floatRow  ("fx_phaser_fb",         "FX PHASER FEEDBACK",          -100, 100,      30,      linear),
        floatRow  ("fx_eq_low_gain",       "FX EQ LOW GAIN",              -18, 18,        0,       linear),
        floatRow  ("fx_eq_mid_gain",       "FX EQ MID GAIN",              -18, 18,        0,       linear),
        floatRow  ("fx_eq_high_gain",      "FX EQ HIGH GAIN",             -18, 18,        0,       linear),
        floatRow  ("fx_eq_low_freq",       "FX EQ LOW FREQ",              20, 20000,      100,     1000),
        floatRow  ("fx_eq_mid_freq",       "FX EQ MID FREQ",              20, 20000,      1000,    1000),
        floatRow  ("fx_eq_high_freq",      "FX EQ HIGH FREQ",             20, 20000,      8000,    1000),
        floatRow  ("fx_eq_mid_width",      "FX EQ MID WIDTH",             0, 100,         50,      linear),
        floatRow  ("fx_eq_lowcut",         "FX EQ LOW CUT",               20, 1000,       20,      140),
        floatRow  ("fx_eq_highcut",        "FX EQ HIGH CUT",              1000, 20000,    20000,   4500),
        choiceRow ("fx_comp_mode",         "FX COMP MODE",                {"SINGLE", "MULTI"}, "MULTI"),
        floatRow  ("fx_comp_down",         "FX COMP DOWN",                0, 100,         50,      linear),
        floatRow  ("fx_comp_up",           "FX COMP UP",                  0, 100,         30,      linear),
        floatRow  ("fx_comp_attack",       "FX COMP ATTACK",              0.0001f, 0.1f,  0.01f,   0.01f),
        floatRow  ("fx_comp_release",      "FX COMP RELEASE",             0.01f, 2,       0.15f,   0.15f),
        choiceRow ("fx_filter_type",       "FX FILTER TYPE",              filterTypeChoices, "CLEAN"),
        choiceRow ("fx_filter_mode",       "FX FILTER MODE",              filterModeChoices, "LP24"),
        choiceRow ("fx_filter_comb_pol",   "FX FILTER POLARITY",          polarityChoices,   "+"),
        floatRow  ("fx_filter_cutoff",     "FX FILTER CUTOFF",            20, 20000,      2000,    1000),
        floatRow  ("fx_filter_reso",       "FX FILTER RESO",              0, 100,         0,       linear),
        floatRow  ("fx_filter_drive",      "FX FILTER DRIVE",             0, 100,         0,       linear),
        choiceRow ("fx_delay_type",        "FX VIREN DELAY TYPE",         {"DUAL", "TAPE", "MULTI"}, "DUAL"),
        boolRow   ("fx_delay_sync",        "FX VIREN DELAY SYNC",                         true),
        choiceRow ("fx_delay_note",        "FX VIREN DELAY TIME SYNC",    delayNoteNames(), "1/8"),
        floatRow  ("fx_delay_time",        "FX VIREN DELAY TIME",         0.001f, 4,      0.375f,  0.375f),
        boolRow   ("fx_delay_link",        "FX VIREN DELAY LINK",                         true),
        choiceRow ("fx_delay_note_r",      "FX VIREN DELAY TIME SYNC R",  delayNoteNames(), "1/8"),
        floatRow  ("fx_delay_time_r",      "FX VIREN DELAY TIME R",       0.001f, 4,      0.375f,  0.375f),
        choiceRow ("fx_delay_move",        "FX VIREN DELAY MOVE",         {"OFF", "RANDOM", "CIRCLE", "SQUARE", "EIGHT",
                                                                           "DRIFT", "ORBIT", "ORBIT CW", "ORBIT CCW",
                                                                           "FOLLOW"}, "OFF"),
        floatRow  ("fx_delay_move_speed",  "FX VIREN DELAY MOVE SPEED",   0, 100,         50,      linear),
        floatRow  ("fx_delay_move_radius", "FX VIREN DELAY MOVE RADIUS",  0, 100,         70,      linear),
        boolRow   ("fx_delay_move_sync",   "FX VIREN DELAY MOVE SYNC",                    false),
        choiceRow ("fx_delay_move_note",   "FX VIREN DELAY MOVE CYCLE",   moveCycleNames(), "2 BARS"),
        floatRow  ("fx_delay_fb",          "FX VIREN DELAY FEEDBACK",     0, 100,         35,      linear),
        floatRow  ("fx_reverb_size",       "FX REVERB SIZE",              0, 100,         50,      linear),
        floatRow  ("fx_reverb_decay",      "FX REVERB DECAY",             0.3f, 20,       2,       2),
        floatRow  ("fx_reverb_damp",       "FX REVERB DAMP",              0, 100,         40,      linear),
        floatRow  ("fx_reverb_predelay",   "FX REVERB PREDELAY",          0, 0.2f,        0.01f,   0.02f),
    });
}

void addArpSeqParameters(ParameterLayout& layout)
{
    addParameterRows(layout, {
        //         id              display name      range     default  centre / choices
        choiceRow ("arp_mode",     "ARP MODE",       {"OFF", "ARP", "SEQ"}, "OFF"),
        choiceRow ("arp_rate",     "ARP RATE",       {"1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8", "1/8D", "1/4T",
                                                      "1/4"}, "1/16"),
        floatRow  ("arp_gate",     "ARP GATE",       1, 100,   50,      linear),
        floatRow  ("arp_swing",    "ARP SWING",      0, 100,   0,       linear),
        intRow    ("arp_length",   "ARP LENGTH",     1, 16,    16),
        choiceRow ("arp_pattern",  "ARP PATTERN",    {"UP", "DOWN", "UP DOWN", "DOWN UP", "AS PLAYED", "RANDOM",
                                                      "CHORD"}, "UP"),
        intRow    ("arp_octaves",  "ARP OCTAVES",    1, 4,     1),
        boolRow   ("arp_hold",     "ARP HOLD",                 false),
        floatRow  ("arp_xy_amt",   "ARP XY AMOUNT",  0, 100,   100,     linear),
        // The scale order is the arpeggiator's scale table order.
        choiceRow ("seq_scale",    "SEQ SCALE",      {"MINOR", "MAJOR", "DORIAN", "PHRYGIAN", "MIXOLYDIAN",
                                                      "HARM MINOR", "MEL MINOR", "PHRYG DOM", "PENT MIN", "PENT MAJ",
                                                      "BLUES", "CHROMATIC"}, "MINOR"),
        choiceRow ("seq_key_mode", "SEQ ROOT / KEY", {"ROOT", "KEY"}, "ROOT"),
        choiceRow ("seq_key",      "SEQ KEY",        {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#",
                                                      "B"}, "C"),
        choiceRow ("seq_range",    "SEQ RANGE",      {"0..+1", "-1..+1", "-1..+2"}, "-1..+1"),
        floatRow  ("seq_density",  "SEQ DENSITY",    0, 100,   75,      linear),
    });
}
// clang-format on
