#include "core/ParameterLayout.h"

void addVirenParameters(ParameterLayout&) {}

void addFxParameters(ParameterLayout&) {}

void addArpSeqParameters(ParameterLayout& layout)
{
    addChoiceParameter(layout, "arp_mode", "ARP MODE", {"OFF", "ARP", "SEQ"}, "OFF");
    addChoiceParameter(layout, "arp_rate", "ARP RATE",
                       {"1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8", "1/8D", "1/4T", "1/4"}, "1/16");
    addFloatParameter(layout, "arp_gate", "ARP GATE", 1.0f, 100.0f, 50.0f, 0.0f);
    addFloatParameter(layout, "arp_swing", "ARP SWING", 0.0f, 100.0f, 0.0f, 0.0f);
    addIntParameter(layout, "arp_length", "ARP LENGTH", 1, 16, 16);
    addChoiceParameter(layout, "arp_pattern", "ARP PATTERN",
                       {"UP", "DOWN", "UP DOWN", "DOWN UP", "AS PLAYED", "RANDOM", "CHORD"}, "UP");
    addIntParameter(layout, "arp_octaves", "ARP OCTAVES", 1, 4, 1);
    addBoolParameter(layout, "arp_hold", "ARP HOLD", false);
    addFloatParameter(layout, "arp_xy_amt", "ARP XY AMOUNT", 0.0f, 100.0f, 100.0f, 0.0f);
    addChoiceParameter(layout, "seq_scale", "SEQ SCALE",
                       {"MINOR", "MAJOR", "DORIAN", "PHRYGIAN", "MIXOLYDIAN", "HARM MINOR", "MEL MINOR", "PHRYG DOM",
                        "PENT MIN", "PENT MAJ", "BLUES", "CHROMATIC"},
                       "MINOR");
    addChoiceParameter(layout, "seq_key_mode", "SEQ ROOT / KEY", {"ROOT", "KEY"}, "ROOT");
    addChoiceParameter(layout, "seq_key", "SEQ KEY", {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"},
                       "C");
    addChoiceParameter(layout, "seq_range", "SEQ RANGE", {"0..+1", "-1..+1", "-1..+2"}, "-1..+1");
    addFloatParameter(layout, "seq_density", "SEQ DENSITY", 0.0f, 100.0f, 75.0f, 0.0f);
}
