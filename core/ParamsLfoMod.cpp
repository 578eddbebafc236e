#include "core/ParameterRow.h"

// clang-format off
void addRateParameters(ParameterLayout& layout, const juce::String& idPrefix, const juce::String& namePrefix)
{
    // The free rate is stored as a period: its axis runs backwards so that turning right is faster.
    addParameterRows(layout, idPrefix, namePrefix, {
        //         id        display name  range  default  centre / choices
        boolRow   ("sync",   "SYNC",              true),
        choiceRow ("note",   "RATE SYNC",  noteValueNames(), "1/4"),
        timeRow   ("period", "RATE",              1,       1),
        choiceRow ("voice",  "TRIGGER",    {"VOICE", "GLOBAL"}, "VOICE"),
    });
}

void addLfoParameters(ParameterLayout& layout)
{
    // Every LFO and random source starts with the rate block, then its own rows.
    auto addUnit = [&layout](const juce::String& idPrefix, const juce::String& namePrefix,
                             std::initializer_list<ParameterRow> rows)
    {
        addRateParameters(layout, idPrefix, namePrefix);
        addParameterRows(layout, idPrefix, namePrefix, rows);
    };

    for (int n = 1; n <= 8; ++n)
        addUnit("lfo" + juce::String(n) + "_", "LFO " + juce::String(n) + " ", {
            //         id       display name  range    default  centre / choices
            choiceRow ("mode",  "MODE",       {"LOOP", "ONE SHOT"}, "LOOP"),
            floatRow  ("fade",  "FADE IN",    0, 10,   0,       1),
            floatRow  ("phase", "PHASE",      0, 100,  0,       linear),
        });

    for (int n = 1; n <= 2; ++n)
        addUnit("rnd" + juce::String(n) + "_", "RANDOM " + juce::String(n) + " ", {
            choiceRow ("mode",  "MODE",       {"S&H", "SMOOTH"}, "S&H"),
        });
}

void addMacroModParameters(ParameterLayout& layout)
{
    for (int n = 1; n <= 4; ++n)
        addParameterRows(layout, {
            floatRow ("macro" + juce::String(n), "MACRO " + juce::String(n), 0, 100, 0, linear),
        });

    for (int row = 1; row <= 64; ++row)
        addParameterRows(layout, {
            floatRow ("mod" + modRowNumber(row) + "_amt", "MOD " + modRowNumber(row) + " AMOUNT", -100, 100, 0, linear),
        });
}
// clang-format on
