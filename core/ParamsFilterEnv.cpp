/*
 * Adds the two filters' rows, the two rows shared by both filters, and the six envelopes' rows to
 * the parameter layout. Every row comes from the helpers in core/ParameterRow.h, and the loops
 * only vary the prefixes and a few defaults.
 */
#include "core/ParameterRow.h"

// clang-format off
void addFilterParameters(ParameterLayout& layout)
{
    // Two identical filter blocks with the prefixes "flt1_" and "flt2_". n sets both the id prefix
    // and the display-name prefix, so each unit's ids stay distinct.
    for (int n = 1; n <= 2; ++n)
    {
        // Only filter 1 starts switched on, and its cutoff defaults to 8000 against filter 2's
        // 1000. Both keep 1000 as the centre.
        const bool first = n == 1;

        addParameterRows(layout, "flt" + juce::String(n) + "_", "FILTER " + juce::String(n) + " ", {
            //         id          display name  range        default               centre / choices
            boolRow   ("on",       "ON",                      first),
            choiceRow ("type",     "TYPE",       filterTypeChoices, "CLEAN"),
            choiceRow ("mode",     "MODE",       filterModeChoices, "LP24"),
            choiceRow ("comb_pol", "POLARITY",   polarityChoices,   "+"),
            floatRow  ("cutoff",   "CUTOFF",     20, 20000,   first ? 8000 : 1000,  1000),
            floatRow  ("reso",     "RESO",       0, 100,      0,                    linear),
            floatRow  ("drive",    "DRIVE",      0, 100,      0,                    linear),
            floatRow  ("keytrk",   "KEY TRK",    0, 100,      0,                    linear),
            floatRow  ("env_amt",  "ENV AMT",    -100, 100,   0,                    linear),
        });
    }

    // Routing and blend belong to neither filter, so they go through the overload that takes no
    // prefix.
    addParameterRows(layout, {
        choiceRow ("flt_route", "FILTER ROUTING", {"SERIAL", "PARALLEL"}, "SERIAL"),
        floatRow  ("flt_blend", "FILTER BLEND",   0, 100,   50,   linear),
    });
}

void addEnvParameters(ParameterLayout& layout)
{
    // Six envelopes with the prefixes "env1_" to "env6_". Each gets the same nine rows, and only
    // the decay, sustain and release defaults depend on amp.
    for (int n = 1; n <= 6; ++n)
    {
        // Envelope 1 shapes the amplitude and holds while the key is down; the others fall to 0.
        const bool amp = n == 1;

        // Decay and release have a floor of 0.001, while delay, attack and hold may reach 0. The
        // three curve rows are bipolar and centred on 0.
        addParameterRows(layout, "env" + juce::String(n) + "_", "ENV " + juce::String(n) + " ", {
            //        id         display name  range         default                centre
            floatRow ("delay",   "DELAY",      0, 10,        0,                     1),
            floatRow ("attack",  "ATTACK",     0, 20,        0.002f,                2),
            floatRow ("hold",    "HOLD",       0, 10,        0,                     1),
            floatRow ("decay",   "DECAY",      0.001f, 20,   amp ? 0.3f : 0.5f,     0.3f),
            floatRow ("sustain", "SUSTAIN",    0, 100,       amp ? 100.0f : 0.0f,   linear),
            floatRow ("release", "RELEASE",    0.001f, 20,   amp ? 0.2f : 0.3f,     0.3f),
            floatRow ("curve_a", "CURVE A",    -100, 100,    0,                     linear),
            floatRow ("curve_d", "CURVE D",    -100, 100,    0,                     linear),
            floatRow ("curve_r", "CURVE R",    -100, 100,    0,                     linear),
        });
    }
}
// clang-format on
