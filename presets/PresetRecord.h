#pragma once

#include "records/ParamValueMap.h"

#include <juce_core/juce_core.h>

#include <vector>

/** One preset: what a preset file stores of a sound. */
struct PresetRecord
{
    juce::String name;        // never empty in a record that was read
    juce::String category;    // a standard or user category, or empty
    juce::String description; // empty when absent
    ParamValueMap params;     // plain values, in each parameter's own units
    juce::String extraXml;    // the EXTRA element on one line, no declaration; empty: the defaults
};

/** The records of one file or pack. isPack mirrors the document's "pack" attribute; nothing
    else in the system sets or reads it. */
struct PresetPack
{
    std::vector<PresetRecord> presets;
    bool isPack = false;
};
