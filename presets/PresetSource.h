#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ombrivale
{
/** The abstract preset source that the preset bar and browser talk to: one flat list of presets,
    factory presets first, then user presets; -1 stands for no current preset. Every operation
    runs on the message thread. */
class PresetSource
{
public:
    virtual ~PresetSource() = default;

    virtual int getNumPresets() = 0;
    virtual int getNumFactoryPresets() = 0;
    virtual int getCurrentIndex() = 0;
    /** Empty for an index out of range. */
    virtual juce::String getPresetName(int index) = 0;
    /** The name to show for the current preset, also when it is not in the list. */
    virtual juce::String getCurrentPresetName() = 0;
    virtual bool isFactoryPreset(int index) = 0;
    /** Step through the navigation order, wrapping at both ends. */
    virtual void loadPrevious() = 0;
    virtual void loadNext() = 0;
    /** Makes the entry current and applies it; an index out of range does nothing. */
    virtual void loadPreset(int index) = 0;
    virtual bool saveUserPreset(const juce::String& name) = 0;
    /** Deletes the current preset when it is a user preset; afterwards none is current. */
    virtual bool deleteCurrentUserPreset() = 0;
    /** Whether the sound differs from the current preset. */
    virtual bool isModified() = 0;
    virtual bool canSaveUserPresets() = 0;
    virtual bool supportsFileImportExport() = 0;
    virtual bool exportCurrentToFile(const juce::File& file) = 0;
    virtual bool importFromFile(const juce::File& file) = 0;
    virtual juce::String getFileWildcard() = 0;
    virtual bool canExportCurrent() = 0;
    virtual bool showEditionTag() = 0;
    /** The menu group of a factory preset; empty for user presets and ungrouped ones. */
    virtual juce::String getFactoryGroupName(int index) = 0;
    virtual bool canDeleteFactoryGroup(const juce::String& group) = 0;
    virtual bool deleteFactoryGroup(const juce::String& group) = 0;

    /** Change notice, installed by the preset bar; called by whoever changes the list, the current
        preset or what it is compared with. Message thread only. */
    std::function<void()> onChange;
};
} // namespace ombrivale
