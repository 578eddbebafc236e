/*
 * Builds the preset list and answers every query about it except loading and file writes. Both
 * constructors end in rescan, which fills one entries vector with the factory records of the pack
 * and then the user files, with numFactory marking where user entries begin. The current preset is
 * kept nowhere in this object: it is read each time from the vfPresetRef and vfPresetName
 * properties of the parameter state, and an index is found by searching for that ref. Categories,
 * the save category and navigation all work on indices, split into factory and user ranges by
 * numFactory.
 */
#include "presets/VfPresets.h"

#include "FactoryPackData.h"
#include "platform/SpecialFolders.h"
#include "presets/PresetPackData.h"
#include "records/ExtraStateXml.h"
#include "records/StateBlob.h"

#include <algorithm>

// The list: construction and scanning, the current preset, names, categories and navigation.

const juce::StringArray VfPresets::standardCategories{"BASS", "LEAD", "PAD", "PLUCK", "KEYS",
                                                      "BELL", "ARP",  "FX",  "MOTION"};
// Shown for user entries that have no category of their own; captureCurrentState stores it as an
// empty category.
const juce::String VfPresets::userCategory{"USER"};

namespace
{
// Reported as the current ref while the state holds no vfPresetRef, so a fresh state shows entry 0
// as current; the INIT fallback record also gets this ref.
const juce::String firstFactoryRef{"F:0"};

// Copies the compiled-in pack into a vector, so the delegating constructor owns it like any other
// pack it is given.
std::vector<std::uint8_t> builtInFactoryPack()
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(FactoryPackData::factory_vflux);
    return {bytes, bytes + FactoryPackData::factory_vfluxSize};
}

// Moves the record into the PresetRecord base of a new entry and adds the ref and file; factory
// entries get an empty File.
PresetEntry makeEntry(PresetRecord record, const juce::String& ref, const juce::File& file)
{
    PresetEntry entry;
    static_cast<PresetRecord&>(entry) = std::move(record);
    entry.ref = ref;
    entry.file = file;
    return entry;
}

// Natural comparison puts "PAD 2" before "PAD 10"; the stable sort keeps equal names in their
// earlier order, which is pack order for factory entries and path order for user files.
void sortByName(std::vector<PresetEntry>::iterator first, std::vector<PresetEntry>::iterator last)
{
    std::stable_sort(first, last,
                     [](const PresetEntry& a, const PresetEntry& b) { return a.name.compareNatural(b.name) < 0; });
}
} // namespace

VfPresets::VfPresets(juce::AudioProcessorValueTreeState& params, ApplyCallback applyCallback,
                     ExtraStateGetter extraStateGetter) :
    VfPresets(params, std::move(applyCallback), std::move(extraStateGetter), getUserPresetFolder(),
              builtInFactoryPack())
{
}

VfPresets::VfPresets(juce::AudioProcessorValueTreeState& params, ApplyCallback applyCallback,
                     ExtraStateGetter extraStateGetter, juce::File userPresetFolder,
                     std::vector<std::uint8_t> factoryPackData) :
    applyPreset(std::move(applyCallback)),
    getExtraStateXml(std::move(extraStateGetter)),
    parameters(params),
    userFolder(std::move(userPresetFolder)),
    factoryPack(std::move(factoryPackData))
{
    rescan();
}

VfPresets::~VfPresets() = default;

juce::File VfPresets::getUserPresetFolder()
{
    // Without a roaming folder there are no user presets: a path built on an empty one would
    // land at the root of the file system.
    const auto roaming = vf::platform::roamingAppDataFolder();
    if (roaming == juce::File())
        return {};
    return roaming.getChildFile("Ombrivale").getChildFile("VIREN FLUX").getChildFile("Presets");
}

void VfPresets::rescan()
{
    entries.clear();
    // The cache stores an index, and after the rebuild that index may name a different entry.
    modifiedCheck = {};

    PresetPack pack;
    parsePackData(factoryPack, pack); // a damaged pack simply yields no records
    // The ref takes the record's position in the pack before sorting, so "F:3" always names the
    // same record wherever sorting places it.
    for (size_t i = 0; i < pack.presets.size(); ++i)
        entries.push_back(makeEntry(std::move(pack.presets[i]), "F:" + juce::String((int) i), {}));

    // The list always starts with a factory entry, so numFactory is at least 1.
    if (entries.empty())
    {
        PresetRecord init;
        init.name = "INIT";
        entries.push_back(makeEntry(std::move(init), firstFactoryRef, {}));
    }
    // Entry 0 keeps its place, because it is the default current preset and the record that resets
    // ARP/SEQ; with a single entry the range is empty.
    sortByName(entries.begin() + 1, entries.end());
    numFactory = (int) entries.size();

    if (userFolder == juce::File() || !userFolder.isDirectory())
        return;

    // Sorting the paths case-insensitively first makes the order of same-named presets independent
    // of how the file system lists them.
    auto files = userFolder.findChildFiles(juce::File::findFiles, false, "*.vflux");
    std::stable_sort(files.begin(), files.end(),
                     [](const juce::File& a, const juce::File& b)
                     { return a.getFullPathName().compareIgnoreCase(b.getFullPathName()) < 0; });
    for (const auto& file : files)
    {
        PresetPack one;
        // A file that fails to parse or holds zero or several presets is skipped; the ref is built
        // from the file name, so renaming the file changes its ref.
        if (parsePackData(readPresetFile(file), one) == presetRead && one.presets.size() == 1)
            entries.push_back(makeEntry(std::move(one.presets.front()), "U:" + file.getFileName(), file));
    }
    sortByName(entries.begin() + numFactory, entries.end());
}

juce::String VfPresets::getCurrentPresetRef() const
{
    return parameters.state.hasProperty(vfPresetRef) ? parameters.state[vfPresetRef].toString() : firstFactoryRef;
}

void VfPresets::setCurrentPresetRef(const juce::String& ref, const juce::String& name)
{
    // Passing no undo manager keeps these writes out of undo; ref and name are always written as a
    // pair.
    parameters.state.setProperty(vfPresetRef, ref, nullptr);
    parameters.state.setProperty(vfPresetName, name, nullptr);
}

int VfPresets::indexOfRef(const juce::String& ref) const
{
    // Returns -1 for any ref with no entry, for example "none" after a delete or a user file
    // removed since it was loaded.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].ref == ref)
            return (int) i;
    return -1;
}

int VfPresets::getNumPresets()
{
    return (int) entries.size();
}

int VfPresets::getNumFactoryPresets()
{
    return numFactory;
}

int VfPresets::getCurrentIndex()
{
    // Recomputed on every call, so it follows a restored host state with no notice.
    return indexOfRef(getCurrentPresetRef());
}

juce::String VfPresets::getPresetName(int index)
{
    return juce::isPositiveAndBelow(index, (int) entries.size()) ? entries[(size_t) index].name : juce::String();
}

juce::String VfPresets::getCurrentPresetName()
{
    // Once a ref is stored, the stored name is shown even when no entry matches it (after a delete
    // that is an empty name); otherwise entry 0's name, matching the "F:0" default.
    if (parameters.state.hasProperty(vfPresetRef))
        return parameters.state[vfPresetName].toString();
    return entries.empty() ? juce::String() : entries.front().name;
}

bool VfPresets::isFactoryPreset(int index)
{
    return index >= 0 && index < numFactory;
}

juce::String VfPresets::getPresetDescription(int index) const
{
    return juce::isPositiveAndBelow(index, (int) entries.size()) ? entries[(size_t) index].description : juce::String();
}

juce::String VfPresets::getCategory(int index) const
{
    if (!juce::isPositiveAndBelow(index, (int) entries.size()))
        return {};
    const auto& entry = entries[(size_t) index];
    // An uncategorised user entry shows under USER; the factory INIT entry, matched by name,
    // belongs to no group.
    if (index >= numFactory)
        return entry.category.isEmpty() ? userCategory : entry.category;
    return entry.name == "INIT" ? juce::String() : entry.category;
}

juce::String VfPresets::getFactoryGroupName(int index)
{
    return isFactoryPreset(index) ? getCategory(index) : juce::String();
}

juce::String VfPresets::getSaveCategory()
{
    // The browser's choice wins; otherwise the current entry's category, and USER when none is
    // current or it has none, e.g. INIT current gives USER.
    if (saveCategory.isNotEmpty())
        return saveCategory;
    const auto current = getCategory(getCurrentIndex());
    return current.isNotEmpty() ? current : userCategory;
}

juce::StringArray VfPresets::getUserCategories() const
{
    juce::StringArray categories;
    // Collects only the categories user presets introduced, leaving out USER, the standard ones
    // and duplicates.
    for (int i = numFactory; i < (int) entries.size(); ++i)
    {
        const auto category = getCategory(i);
        if (category != userCategory && !standardCategories.contains(category) && !categories.contains(category))
            categories.add(category);
    }
    categories.sortNatural();
    return categories;
}

bool VfPresets::showEditionTag()
{
    return editionTagHook ? editionTagHook() : false;
}

void VfPresets::step(int delta)
{
    std::vector<int> order;
    // The browser's order is used only when it is not empty; otherwise every index in list order.
    if (presetListProvider)
        order = presetListProvider();
    if (order.empty())
        for (int i = 0; i < (int) entries.size(); ++i)
            order.push_back(i);
    if (order.empty())
        return;

    const int size = (int) order.size();
    const auto found = std::find(order.begin(), order.end(), getCurrentIndex());
    // A current preset outside the order goes to the order's first entry whatever the delta;
    // otherwise adding size keeps the sum non-negative, e.g. size 5, position 0, delta -1 gives (0
    // + 5 - 1) % 5 = 4, the last entry.
    const int target =
        found == order.end() ? order.front() : order[(size_t) ((int) (found - order.begin()) + size + delta) % size];
    loadPreset(target);
}

void VfPresets::loadPrevious()
{
    step(-1);
}

void VfPresets::loadNext()
{
    step(1);
}

bool VfPresets::canSaveUserPresets()
{
    return true;
}

bool VfPresets::supportsFileImportExport()
{
    return true;
}

juce::String VfPresets::getFileWildcard()
{
    return "*.vflux";
}

bool VfPresets::canExportCurrent()
{
    return true;
}

bool VfPresets::canDeleteFactoryGroup(const juce::String&)
{
    return false;
}

bool VfPresets::deleteFactoryGroup(const juce::String&)
{
    return false;
}

void VfPresets::notifyChange()
{
    if (onChange)
        onChange();
}

ExtraState VfPresets::parseExtraStateXml(const juce::String& text)
{
    const auto xml = parseBoundedXml(text);
    // An unparsable text yields a null element, and the empty tree passed instead reads as the
    // defaults.
    return readExtraState(xml != nullptr ? treeFromXml(*xml) : juce::ValueTree());
}

juce::String VfPresets::extraStateText(const ExtraState& state)
{
    // The defaults are written as empty text, so records of a default sound carry no extra state.
    if (state == ExtraState())
        return {};
    return writeExtraStateLine(state);
}
