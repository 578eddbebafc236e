#pragma once

#include "dsp/EngineSizes.h"
#include "records/LfoPoint.h"
#include "records/NoteRecords.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** One row of the modulation list. Its amount is the parameter "modNN_amt". */
struct ModRow
{
    juce::String src;     // source name; empty (or unknown) means no source
    juce::String dst;     // destination parameter id; empty means none
    bool bipolar = false; // source read as -1..1 instead of 0..1
    float curve = 0.0f;   // response bend, -1..1; 0 is linear
    bool on = true;
};

/** The part of a sound that no host parameter carries. A plain value: copyable and movable. */
struct ExtraState
{
    static constexpr int numOscillators = 3;
    static constexpr int numLfos = vf::dsp::sizes::numLfos;
    static constexpr int numModRows = 64;
    static constexpr int numFxSlots = 9;
    static constexpr int numMacros = 4;
    static constexpr int numSteps = numArpSteps;

    ExtraState();

    std::array<juce::String, numOscillators> oscTable;              // "" stands for the oscillator's default table
    std::array<std::vector<vf::synth::LfoPoint>, numLfos> lfoCurve; // drawn shapes of LFO 1..8
    std::array<ModRow, numModRows> mod;
    std::array<int, numFxSlots> fxOrder; // a permutation of 0..8, first to last
    std::array<juce::String, numMacros> macroName;
    std::array<ArpStep, numSteps> step;
    bool legacyFilterLevel = false; // voice filters without output level compensation

    /** The default shape of every LFO: a triangle from 0 up to 1 at the middle and back. */
    static std::vector<vf::synth::LfoPoint> defaultLfoCurve();

    /** Field-by-field equality with no tolerance: floats compare as float32 (a NaN equals
        nothing), strings by code point. The preset bank's modified flag rests on it. */
    bool operator==(const ExtraState& other) const;
    bool operator!=(const ExtraState& other) const { return !(*this == other); }

    /** True when all sixteen steps of the two tables are equal, floats compared exactly. */
    static bool stepsEqual(const std::array<ArpStep, numSteps>& a, const std::array<ArpStep, numSteps>& b);
};
