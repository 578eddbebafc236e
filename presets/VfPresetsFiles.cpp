#include "presets/VfPresets.h"

#include "presets/PresetPackData.h"

// User preset files: save, delete, export and import.

namespace
{
const juce::String presetExtension{".vflux"};

// The longest file name taken from a preset name, in UTF-8 bytes. File systems take 255 bytes (or
// UTF-16 units) per name, and beside the ".vflux" the name must leave room for the suffix of the
// temporary file a save writes first and for the number of a free name.
constexpr int maxFileBaseBytes = 128;

// The longest start of `text` that fits in maxBytes of UTF-8, cut between characters.
juce::String leadingUtf8Bytes(const juce::String& text, int maxBytes)
{
    int bytes = 0, characters = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++characters)
    {
        bytes += (int) juce::CharPointer_UTF8::getBytesRequiredFor(p.getAndAdvance());
        if (bytes > maxBytes)
            return text.substring(0, characters);
    }
    return text;
}

bool holdsPresetNamed(const juce::File& file, const juce::String& name)
{
    PresetPack pack;
    return parsePackData(readPresetFile(file), pack) == presetRead && pack.presets.size() == 1 &&
           pack.presets.front().name == name;
}
} // namespace

juce::String VfPresets::presetFileBaseName(const juce::String& name)
{
    // A leading "~" would make the path name a home folder instead of a file in ours. The name is
    // cut by its bytes, not its characters: 120 accented letters would pass a cut by characters
    // and make a file name no file system takes.
    const auto legal = juce::File::createLegalFileName(name.trim()).trimCharactersAtStart("~").trim();
    const auto base = leadingUtf8Bytes(legal, maxFileBaseBytes).trimEnd();
    return base.isEmpty() ? juce::String("Preset") : base;
}

juce::File VfPresets::saveTarget(const juce::String& name) const
{
    // Different names can share a file name ("A/B" and "AB"): replace a file only when it holds
    // this very preset, otherwise take a free name beside it.
    const auto base = presetFileBaseName(name);
    const auto plain = userFolder.getChildFile(base + presetExtension);
    if (!plain.exists() || holdsPresetNamed(plain, name))
        return plain;

    // Saving that preset again finds the numbered file it went to.
    for (size_t i = (size_t) numFactory; i < entries.size(); ++i)
        if (entries[i].name == name && entries[i].file.getFileName().startsWith(base) &&
            holdsPresetNamed(entries[i].file, name))
            return entries[i].file;

    return userFolder.getNonexistentChildFile(base, presetExtension, false);
}

bool VfPresets::writeRecord(const PresetRecord& record, const juce::File& target) const
{
    PresetPack pack;
    pack.presets.push_back(record);
    std::vector<std::uint8_t> bytes;
    // A failed random draw for the file's nonce is a failed write: nothing is written.
    return tryBuildPackData(pack, bytes, nonceSource) && writePresetFile(target, bytes);
}

bool VfPresets::saveUserPreset(const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty() || userFolder == juce::File() || !userFolder.createDirectory().wasOk())
        return false;

    const auto target = saveTarget(trimmed);
    if (target.getParentDirectory() != userFolder)
        return false;
    if (!writeRecord(captureCurrentState(trimmed, getSaveCategory()), target))
        return false;

    rescan();
    setCurrentPresetRef("U:" + target.getFileName(), trimmed);
    notifyChange();
    return true;
}

bool VfPresets::deleteCurrentUserPreset()
{
    const int index = getCurrentIndex();
    if (index < numFactory || index >= (int) entries.size())
        return false;
    // A file marked read-only is kept, as Windows keeps it; a file already gone counts as deleted.
    const auto& file = entries[(size_t) index].file;
    if ((file.existsAsFile() && !file.hasWriteAccess()) || !file.deleteFile())
        return false;

    rescan();
    setCurrentPresetRef("none", {});
    notifyChange();
    return true;
}

bool VfPresets::exportCurrentToFile(const juce::File& file)
{
    auto name = getCurrentPresetName();
    if (name.isEmpty())
        name = "Preset";
    const int index = getCurrentIndex();
    const auto category = index == -1 ? getSaveCategory() : getCategory(index);

    const auto target = file.withFileExtension(presetExtension);
    return target != juce::File() && writeRecord(captureCurrentState(name, category), target);
}

bool VfPresets::importFromFile(const juce::File& file)
{
    const auto bytes = readPresetFile(file);
    PresetPack pack;
    if (parsePackData(bytes, pack) != presetRead || pack.presets.size() != 1)
        return false;
    if (userFolder == juce::File() || !userFolder.createDirectory().wasOk())
        return false;

    const auto target = userFolder.getNonexistentChildFile(presetFileBaseName(file.getFileNameWithoutExtension()),
                                                           presetExtension, false);
    if (target.getParentDirectory() != userFolder || !writePresetFile(target, bytes))
        return false;

    rescan();
    const int index = indexOfRef("U:" + target.getFileName());
    if (index >= 0)
        loadPreset(index);
    else
        notifyChange();
    return true;
}
