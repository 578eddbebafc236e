#pragma once

#include "presets/PresetRecord.h"

#include <juce_core/juce_core.h>

class VirenFluxProcessor;

namespace vf::harness
{
/** The factory pack built into the module, read once with the module's own preset code; empty
    when it does not read. */
const PresetPack& factoryPack();

/** The pack index of the factory preset with exactly this name; -1 when there is none. */
int findFactoryPreset(const juce::String& name);

/** The host state of an instance that has just loaded factory preset `index` of the pack, for
    HostedPlugin::restoreState: an in-process processor applies the preset as the preset bank
    would and writes its state blob, wrapped as JUCE's VST3 hosting keeps a component's state.
    Keep JUCE initialised while calling. */
juce::MemoryBlock factoryPresetState(int index);

/** The host state of an instance that has just loaded the preset file `file` (one preset, read
    with the module's own preset code) as the bank loads a user preset; empty when the file does
    not read. Keep JUCE initialised while calling. */
juce::MemoryBlock presetFileState(const juce::File& file);

/** Writes the sound of a host state (as HostedPlugin::saveState gives it) as a preset file, as the
    editor's "Export current..." does: an in-process processor takes the state and its preset bank
    exports it. False when nothing was written. Keep JUCE initialised while calling. */
bool exportPresetFile(const juce::MemoryBlock& hostState, const juce::File& file);

/** The host state of an instance holding what this in-process processor holds: its state blob
    wrapped as JUCE's VST3 hosting keeps a component's state, for HostedPlugin::restoreState. */
juce::MemoryBlock hostStateOf(VirenFluxProcessor& processor);

/** The plug-in's own state blob inside a host state saved by JUCE's VST3 hosting: the first
    9 + N bytes of the component state (the wrapper appends its own trailer behind them); empty
    when the host state holds no component state. */
juce::MemoryBlock pluginBlob(const juce::MemoryBlock& hostState);
} // namespace vf::harness
