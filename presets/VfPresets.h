#pragma once

#include "platform/SystemRandom.h"
#include "presets/PresetRecord.h"
#include "presets/PresetSource.h"
#include "records/ExtraState.h"
#include "records/ParamValueMap.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <vector>

/** One entry of the bank: a record, its reference ("F:" and the record's index in the factory
    pack, or "U:" and the user file's name) and, for a user preset, its file. */
struct PresetEntry : PresetRecord
{
    juce::String ref;
    juce::File file;
};

/** The preset bank: the factory presets of the built-in pack, then the user's preset files. The
    current preset is named by two properties of the parameter tree's state, so it travels with the
    host state. Message thread only. */
class VfPresets : public ombrivale::PresetSource
{
public:
    using ApplyCallback = std::function<void(const ParamValueMap&, const juce::String&)>;
    using ExtraStateGetter = std::function<juce::String()>;

    /** Scans the built-in pack and the user preset folder at once; creates no folder. */
    VfPresets(juce::AudioProcessorValueTreeState& parameters, ApplyCallback applyCallback,
              ExtraStateGetter extraStateGetter);
    /** The same bank over another user folder and factory pack (an empty folder: no user presets). */
    VfPresets(juce::AudioProcessorValueTreeState& parameters, ApplyCallback applyCallback,
              ExtraStateGetter extraStateGetter, juce::File userPresetFolder,
              std::vector<std::uint8_t> factoryPackData);
    ~VfPresets() override;

    // Properties of the parameter tree's state that name the current preset.
    static inline const juce::Identifier vfPresetRef{"vfPresetRef"};
    static inline const juce::Identifier vfPresetName{"vfPresetName"};

    static const juce::StringArray standardCategories;
    static const juce::String userCategory;

    /** The user preset folder under the roaming application-data folder; an empty File when the
        system names no such folder (then there are no user presets and nothing is written). */
    static juce::File getUserPresetFolder();
    /** A file name for a preset name: trimmed, without characters a file name cannot hold and
        without leading "~" (which would name a home folder), cut to 128 bytes of UTF-8 between
        characters; "Preset" when nothing is left. */
    static juce::String presetFileBaseName(const juce::String& name);
    static bool isArpOrSeqParameterId(const juce::String& id);
    /** Whether a record carries arpeggiator or sequencer settings of its own. */
    static bool hasArpOrSeqContent(const PresetRecord& record);
    /** The extra state of a one-line EXTRA text; the defaults for an empty or unparsable text. */
    static ExtraState parseExtraStateXml(const juce::String& text);
    /** The one-line text of an extra state; empty for the defaults. */
    static juce::String extraStateText(const ExtraState& state);

    // ombrivale::PresetSource
    int getNumPresets() override;
    int getNumFactoryPresets() override;
    int getCurrentIndex() override;
    juce::String getPresetName(int index) override;
    juce::String getCurrentPresetName() override;
    bool isFactoryPreset(int index) override;
    void loadPrevious() override;
    void loadNext() override;
    void loadPreset(int index) override;
    bool saveUserPreset(const juce::String& name) override;
    bool deleteCurrentUserPreset() override;
    bool isModified() override;
    bool canSaveUserPresets() override;
    bool supportsFileImportExport() override;
    bool exportCurrentToFile(const juce::File& file) override;
    bool importFromFile(const juce::File& file) override;
    juce::String getFileWildcard() override;
    bool canExportCurrent() override;
    bool showEditionTag() override;
    juce::String getFactoryGroupName(int index) override;
    bool canDeleteFactoryGroup(const juce::String& group) override;
    bool deleteFactoryGroup(const juce::String& group) override;

    /** Rebuilds the list: factory entries (sorted behind the first), then the user files that
        hold exactly one sound preset, sorted by name. */
    void rescan();
    juce::String getCurrentPresetRef() const;
    void setCurrentPresetRef(const juce::String& ref, const juce::String& name);
    int indexOfRef(const juce::String& ref) const;
    juce::String getCategory(int index) const;
    juce::String getSaveCategory();
    juce::StringArray getUserCategories() const;
    juce::String getPresetDescription(int index) const;
    const juce::File& getUserFolder() const noexcept { return userFolder; }

    /** The current sound as a record: only parameters away from their defaults, and the extra
        state only when it differs from the defaults. */
    PresetRecord captureCurrentState(const juce::String& name, const juce::String& category) const;
    /** A plain value for every parameter: the entry's, or the default for what it lacks, on the range. */
    ParamValueMap buildParameterValues(const PresetRecord& entry) const;
    /** Loads the entry delta steps away in the navigation order, wrapping. */
    void step(int delta);
    /** Brings back the ARP/SEQ settings that the last load replaced; false when none are pending. */
    bool undoArpReplacement();

    std::function<bool()> editionTagHook;                 // the processor's missing-wavetable query
    std::function<std::vector<int>()> presetListProvider; // navigation order (the browser's list)
    bool arpLock = false;                                 // keep ARP/SEQ settings on every load
    std::function<void()> onArpReplaced;                  // a load replaced a running pattern
    ApplyCallback applyPreset;
    ExtraStateGetter getExtraStateXml;
    // The processor's live extra state. When set, the modified test compares it as it is instead
    // of writing it to text and reading it back on every tick of the preset bar.
    std::function<const ExtraState&()> currentExtraState;
    bool arpUndoPending = false;     // read by the panel's timer
    ParamValueMap replacedArpValues; // ARP/SEQ plain values before the last replacing load
    juce::String replacedExtraXml;   // the extra state before the last replacing load
    juce::String saveCategory;       // written by the browser; empty: follow the current preset
    // Draws the nonce of every written file; a test stands in a failing source.
    vf::platform::RandomBytesSource nonceSource = vf::platform::systemRandomBytes;

private:
    // What the modified test reads of the current entry, read once per entry (entries change only
    // in rescan): the preset bar asks on every tick, and an entry may carry a large extra state.
    struct ModifiedCheck
    {
        int index = -1; // the entry read; -1: none
        ExtraState storedExtra;
        bool storedArpOrSeq = false;
    };

    ModifiedCheck& modifiedCheckFor(int index);
    bool keepsArpSettings(const PresetEntry& entry, bool arpOrSeqContent) const;
    ParamValueMap currentArpSeqValues() const;
    juce::String currentExtraXml() const;
    juce::File saveTarget(const juce::String& name) const;
    bool writeRecord(const PresetRecord& record, const juce::File& target) const;
    void notifyChange();

    juce::AudioProcessorValueTreeState& parameters;
    const juce::File userFolder;
    const std::vector<std::uint8_t> factoryPack;
    std::vector<PresetEntry> entries;
    int numFactory = 0;
    ModifiedCheck modifiedCheck;
};
