/*
 * A PresetSource whose answers come from public fields the test sets and whose calls are logged in
 * counters and lists for later checks. Indices put factory entries first and user entries after
 * them, so user entry i has index factory.size() + i. Load, step, save and delete calls only
 * record themselves and return the set result; current changes only through the test or a
 * successful import.
 */
#pragma once

#include "presets/PresetSource.h"

#include <vector>

namespace vf::test
{
/** A preset source of plain lists that records what the bar asks of it. */
class FakePresetSource : public ombrivale::PresetSource
{
public:
    struct Entry
    {
        juce::String name;
        juce::String group; // factory group; ignored for user entries
    };

    std::vector<Entry> factory;
    std::vector<Entry> user;
    // -1 means no current preset.
    int current = -1;
    juce::String currentName;
    bool modified = false;
    bool editionTag = false;
    bool canSave = true;
    bool files = true;
    bool canExport = true;
    bool groupsDeletable = false;
    bool importResult = true;
    // deleteResult defaults to false, so a delete reports failure unless the test sets it.
    bool saveResult = true, deleteResult = false, exportResult = true;
    int importedIndex = -1; // current index after a successful import (without onChange)

    // Indices passed to loadPreset, in call order.
    std::vector<int> loaded;
    int previousCalls = 0, nextCalls = 0;
    juce::StringArray saved;
    int deleteCalls = 0;
    juce::StringArray deletedGroups;
    std::vector<juce::File> exported, imported;
    // Counts isModified calls, so a test can see how often the bar asks.
    int modifiedQueries = 0;

    int getNumPresets() override { return (int) (factory.size() + user.size()); }
    int getNumFactoryPresets() override { return (int) factory.size(); }
    int getCurrentIndex() override { return current; }
    juce::String getPresetName(int index) override
    {
        // An index outside 0..count-1 gives an empty name.
        if (index < 0 || index >= getNumPresets())
            return {};
        // With 3 factory entries, index 4 reads user[1].
        return index < getNumFactoryPresets() ? factory[(size_t) index].name
                                              : user[(size_t) (index - getNumFactoryPresets())].name;
    }
    juce::String getCurrentPresetName() override { return currentName; }
    bool isFactoryPreset(int index) override { return index >= 0 && index < getNumFactoryPresets(); }
    // Stepping only counts calls and leaves current alone; tests move current themselves.
    void loadPrevious() override { ++previousCalls; }
    void loadNext() override { ++nextCalls; }
    void loadPreset(int index) override { loaded.push_back(index); }
    bool saveUserPreset(const juce::String& name) override
    {
        saved.add(name);
        return saveResult;
    }
    bool deleteCurrentUserPreset() override
    {
        ++deleteCalls;
        return deleteResult;
    }
    bool isModified() override
    {
        ++modifiedQueries;
        return modified;
    }
    bool canSaveUserPresets() override { return canSave; }
    bool supportsFileImportExport() override { return files; }
    bool exportCurrentToFile(const juce::File& file) override
    {
        exported.push_back(file);
        return exportResult;
    }
    bool importFromFile(const juce::File& file) override
    {
        imported.push_back(file);
        // A successful import makes importedIndex current; a failed one leaves current unchanged.
        if (importResult)
            current = importedIndex;
        return importResult;
    }
    juce::String getFileWildcard() override { return "*.vflux"; }
    bool canExportCurrent() override { return canExport; }
    bool showEditionTag() override { return editionTag; }
    juce::String getFactoryGroupName(int index) override
    {
        // User and out-of-range indices have no group and give an empty string.
        return isFactoryPreset(index) ? factory[(size_t) index].group : juce::String();
    }
    bool canDeleteFactoryGroup(const juce::String&) override { return groupsDeletable; }
    bool deleteFactoryGroup(const juce::String& group) override
    {
        deletedGroups.add(group);
        // Group deletion always reports success; groupsDeletable only changes what
        // canDeleteFactoryGroup answers.
        return true;
    }
};
} // namespace vf::test
