#pragma once

#include <array>

namespace vf::synth
{
/** One scale of the step sequencer: its name (the "seq_scale" choice text), how many notes one
    octave holds, and their semitones above the root in ascending order (unused places are 0). */
struct ScaleDef
{
    const char* name;
    int count;
    std::array<int, 12> intervals;
};

/** The twelve scales, indexed by the "seq_scale" choice. */
inline constexpr std::array<ScaleDef, 12> arpScales{{
    {"MINOR", 7, {0, 2, 3, 5, 7, 8, 10}},
    {"MAJOR", 7, {0, 2, 4, 5, 7, 9, 11}},
    {"DORIAN", 7, {0, 2, 3, 5, 7, 9, 10}},
    {"PHRYGIAN", 7, {0, 1, 3, 5, 7, 8, 10}},
    {"MIXOLYDIAN", 7, {0, 2, 4, 5, 7, 9, 10}},
    {"HARM MINOR", 7, {0, 2, 3, 5, 7, 8, 11}},
    {"MEL MINOR", 7, {0, 2, 3, 5, 7, 9, 11}},
    {"PHRYG DOM", 7, {0, 1, 4, 5, 7, 8, 10}},
    {"PENT MIN", 5, {0, 3, 5, 7, 10}},
    {"PENT MAJ", 5, {0, 2, 4, 7, 9}},
    {"BLUES", 6, {0, 3, 5, 6, 7, 10}},
    {"CHROMATIC", 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
}};

/** Arpeggiator steps per quarter note, indexed by the "arp_rate" choice
    ("1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8", "1/8D", "1/4T", "1/4"). */
inline constexpr std::array<double, 9> arpRateSteps{8.0, 6.0, 4.0, 8.0 / 3.0, 3.0, 2.0, 4.0 / 3.0, 1.5, 1.0};

/** The scale at a "seq_scale" index, clamped into the table. */
const ScaleDef& scaleAt(int scaleIndex) noexcept;

/** Steps per quarter note at an "arp_rate" index, clamped into the table. */
double stepsPerQuarter(int rateIndex) noexcept;

/** The note the given number of scale steps above (negative: below) a base note. In key mode 0
    degree 0 is the base itself; otherwise the walk starts from the scale note (scale rooted at
    key) nearest to the base, a tie going to the note earlier in the scale's order. The result is
    not limited to 0..127. */
int noteForScaleStep(int base, int degree, int scaleIndex, int keyMode, int key) noexcept;

/** The same walk, always from the nearest scale note, a tie going to the note above the base.
    Used when several keys are held, so each key keeps its own place in the scale. */
int noteForScaleStepNearest(int note, int degree, int scaleIndex, int key) noexcept;
} // namespace vf::synth
