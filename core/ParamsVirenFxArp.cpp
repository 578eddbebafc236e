/*
 * Adds the Viren XY rows, the effect units' rows and the arpeggiator and sequencer rows to the
 * parameter layout. The effect part is driven by data: each unit in vf::synth::fxUnits gets a slot
 * switch and mix. Then each of its FxParameterRow descriptions is turned into a ParameterRow by
 * parameterRow, which calls choiceTexts to resolve shared choice lists. A new effect row is
 * therefore described in the unit tables and needs no change here.
 */
#include "core/ParameterRow.h"
#include "fx/FxUnits.h"

// clang-format off
void addVirenParameters(ParameterLayout& layout)
{
    // Five rows with no prefix. VIREN X is the only bipolar one, running -100..100 around 0, and
    // the switch starts off.
    addParameterRows(layout, {
        //        id               display name     range       default  centre
        boolRow  ("viren_on",      "VIREN",                     false),
        floatRow ("viren_x",       "VIREN X",       -100, 100,  0,       linear),
        floatRow ("viren_y",       "VIREN Y",       0, 100,     30,      linear),
        floatRow ("unison_spread", "UNISON SPREAD", 0, 100,     50,      linear),
        floatRow ("space",         "SPACE",         0, 100,     30,      linear),
    });
}

// clang-format on
namespace
{
// Turns a unit row's choice list into texts. A named shared list returns that list, so effect rows
// offer the same choices as the filter and delay rows. FxChoices::own breaks out to use the row's
// own strings.
juce::StringArray choiceTexts(const vf::synth::FxParameterRow& row)
{
    using vf::synth::FxChoices;
    switch (row.choiceList)
    {
    case FxChoices::filterTypes:
        return filterTypeChoices;
    case FxChoices::filterModes:
        return filterModeChoices;
    case FxChoices::polarities:
        return polarityChoices;
    case FxChoices::delayNotes:
        return delayNoteNames();
    case FxChoices::moveCycles:
        return moveCycleNames();
    case FxChoices::own:
        break;
    }
    // Reached for own lists and for any value the switch does not name. Each entry of row.choices
    // becomes one text in order, so a choice's index is its position there.
    juce::StringArray texts;
    for (const char* text : row.choices)
        texts.add(text);
    return texts;
}

// Picks the row helper that matches the description's kind. floating, and any kind the switch does
// not name, falls through to floatRow with the full range and centre.
ParameterRow parameterRow(const vf::synth::FxParameterRow& row)
{
    using Kind = vf::synth::FxParameterRow::Kind;
    switch (row.kind)
    {
    case Kind::time:
        // A time row takes only its default and centre, so the description's minimum and maximum
        // are not passed.
        return timeRow(row.id, row.name, row.defaultValue, row.centre);
    case Kind::integer:
        // The casts truncate toward zero, so a range of 0.0..15.9 becomes 0..15.
        return intRow(row.id, row.name, (int) row.minimum, (int) row.maximum, (int) row.defaultValue);
    case Kind::boolean:
        // Any nonzero default starts the switch on.
        return boolRow(row.id, row.name, row.defaultValue != 0.0f);
    case Kind::choice:
        // The default choice is given by its text, defaultText, not by defaultValue.
        return choiceRow(row.id, row.name, choiceTexts(row), row.defaultText);
    case Kind::floating:
        break;
    }
    return floatRow(row.id, row.name, row.minimum, row.maximum, row.defaultValue, row.centre);
}
} // namespace

// Adds every slot's on and mix rows first, so all units' switch and mix pairs come before any
// unit's own rows in the layout. A unit that starts off has its mix default to 100.
void addFxParameters(ParameterLayout& layout)
{
    // The slots' own switch and mix; a unit that starts on is mixed in at 25.
    for (const auto* unit : vf::synth::fxUnits)
        addParameterRows(layout, juce::String("fx_") + unit->key + "_", juce::String("FX ") + unit->name + " ",
                         {
                             boolRow("on", "ON", unit->startsOn),
                             floatRow("mix", "MIX", 0, 100, unit->startsOn ? 25.0f : 100.0f, linear),
                         });

    // Then every unit's rows, unit by unit in slot order.
    for (const auto* unit : vf::synth::fxUnits)
        for (const auto& row : unit->rows)
            addParameterRows(layout, {parameterRow(row)});
}

// clang-format off
void addArpSeqParameters(ParameterLayout& layout)
{
    // Rows with no prefix. arp_length defaults to its maximum of 16, and arp_gate starts at 1
    // rather than 0. The choice texts' order is each parameter's index order, so inserting a text
    // shifts the indices after it.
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
