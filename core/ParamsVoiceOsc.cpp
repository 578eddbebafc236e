/*
 * Adds the voice-wide rows, the three wavetable oscillators' rows, and the sub and noise rows to
 * the parameter layout. The oscillators share one row list, driven by a small table of id mark,
 * name mark and warp sources. That table makes each oscillator's warp source list name only the
 * other two. Every audio source's route comes from routeChoices and defaults to "FILTER 1".
 */
#include "core/ParameterRow.h"

// clang-format off
void addVoiceParameters(ParameterLayout& layout)
{
    // voices defaults to its maximum of 32, and out runs from -24 to 6 around 0. Glide's centre of
    // 0.5 lies near the low end of 0..5.
    addParameterRows(layout, {
        //         id            display name  range        default   centre / choices
        floatRow  ("out",        "OUT",        -24, 6,      0,        linear),
        intRow    ("voices",     "VOICES",     1, 32,       32),
        choiceRow ("play_mode",  "MODE",       {"POLY", "MONO", "LEGATO"}, "POLY"),
        floatRow  ("glide",      "GLIDE",      0, 5,        0,        0.5f),
        intRow    ("bend_range", "BEND",       0, 24,       2),
        boolRow   ("mpe",        "MPE",                     false),
        intRow    ("mpe_bend",   "MPE BEND",   0, 96,       48),
        choiceRow ("quality",    "QUALITY",    {"ECO", "NORMAL", "HIGH"}, "NORMAL"),
    });
}

void addOscParameters(ParameterLayout& layout)
{
    // Shared by all three oscillators, and the warp list by both warp slots. Each list's order is
    // its choice index order.
    const juce::StringArray stackChoices{"NONE", "OCTAVE", "FIFTH", "CHORD"};
    const juce::StringArray warpChoices{"OFF", "BEND", "SYNC", "PWM", "MIRROR", "FM", "RM"};

    // A warp's source is one of the other two oscillators; it starts on the next one round.
    struct Oscillator
    {
        // Lower-case mark inside the id prefix, so "a" gives "osca_".
        const char* idMark;
        // Upper-case mark inside the name prefix, so "A" gives "OSC A ".
        const char* nameMark;
        // The other two oscillators, in index order, as the warp source choices.
        juce::StringArray sources;
        // Must be one of sources. A defaults to B (index 0), B to C (index 1) and C to A (index
        // 0).
        const char* defaultSource;
    };
    const Oscillator oscillators[] = {
        {"a", "A", {"B", "C"}, "B"},
        {"b", "B", {"A", "C"}, "C"},
        {"c", "C", {"A", "B"}, "A"},
    };

    for (const auto& osc : oscillators)
    {
        // The address comparison marks OSC A, the only oscillator that starts on. It works because
        // osc is a reference into the array, not a copy.
        const bool first = &osc == &oscillators[0];
        const auto& sources = osc.sources;

        // Both warp slots share one source list and one default source.
        addParameterRows(layout, juce::String("osc") + osc.idMark + "_", juce::String("OSC ") + osc.nameMark + " ", {
            //         id            display name      range       default  centre / choices
            boolRow   ("on",         "ON",                         first),
            floatRow  ("pos",        "WT POSITION",    0, 100,     0,       linear),
            intRow    ("oct",        "OCT",            -3, 3,      0),
            intRow    ("semi",       "SEMI",           -12, 12,    0),
            floatRow  ("fine",       "FINE",           -100, 100,  0,       linear),
            floatRow  ("level",      "LEVEL",          0, 100,     70,      linear),
            floatRow  ("pan",        "PAN",            -100, 100,  0,       linear),
            floatRow  ("phase",      "PHASE",          0, 100,     0,       linear),
            boolRow   ("phase_rand", "RANDOM PHASE",               true),
            intRow    ("unison",     "UNISON",         1, 16,      1),
            floatRow  ("detune",     "DETUNE",         0, 100,     25,      linear),
            floatRow  ("blend",      "BLEND",          0, 100,     50,      linear),
            choiceRow ("stack",      "STACK",          stackChoices, "NONE"),
            choiceRow ("warp1_type", "WARP 1",         warpChoices,  "OFF"),
            choiceRow ("warp2_type", "WARP 2",         warpChoices,  "OFF"),
            floatRow  ("warp1_amt",  "WARP 1 AMOUNT",  0, 100,     0,       linear),
            floatRow  ("warp2_amt",  "WARP 2 AMOUNT",  0, 100,     0,       linear),
            choiceRow ("warp1_src",  "WARP 1 SOURCE",  sources,    osc.defaultSource),
            choiceRow ("warp2_src",  "WARP 2 SOURCE",  sources,    osc.defaultSource),
            choiceRow ("dest",       "ROUTE",          routeChoices, "FILTER 1"),
        });
    }
}

void addSubNoiseParameters(ParameterLayout& layout)
{
    // Rows with no prefix. The sub and noise switches both start false, and both routes default to
    // "FILTER 1".
    addParameterRows(layout, {
        //         id             display name    range     default  centre / choices
        boolRow   ("sub_on",      "SUB ON",                 false),
        boolRow   ("noise_on",    "NOISE ON",               false),
        choiceRow ("sub_shape",   "SUB SHAPE",    {"SINE", "TRIANGLE"}, "SINE"),
        choiceRow ("noise_type",  "NOISE TYPE",   {"WHITE", "PINK", "COLORED"}, "WHITE"),
        floatRow  ("noise_tone",  "NOISE TONE",   0, 100,   50,      linear),
        floatRow  ("sub_level",   "SUB LEVEL",    0, 100,   50,      linear),
        floatRow  ("noise_level", "NOISE LEVEL",  0, 100,   50,      linear),
        choiceRow ("sub_dest",    "SUB ROUTE",    routeChoices, "FILTER 1"),
        choiceRow ("noise_dest",  "NOISE ROUTE",  routeChoices, "FILTER 1"),
    });
}
// clang-format on
