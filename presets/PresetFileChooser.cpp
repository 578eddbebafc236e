/*
 * Helpers for proposing an export file in the documents folder and for running an asynchronous
 * native file chooser whose object the caller's slot keeps alive.
 */
#include "presets/PresetFileChooser.h"

namespace ombrivale
{
juce::String presetExportFileName(const juce::String& presetName)
{
    const auto legal = juce::File::createLegalFileName(presetName.trim());
    // createLegalFileName drops characters not allowed in file names, so a name made only of such
    // characters also ends here.
    if (legal.isEmpty() || legal.containsOnly("."))
        return "preset";
    return legal;
}

juce::File presetExportFolder()
{
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    return documents.getFullPathName().isEmpty() ? juce::File() : documents;
}

juce::File proposedPresetExportFile(const juce::String& presetName, const juce::String& extension)
{
    const auto folder = presetExportFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile(presetExportFileName(presetName) + extension);
}

void launchPresetChooser(std::unique_ptr<juce::FileChooser>& slot, const juce::String& title,
                         const juce::File& initialFile, const juce::String& wildcard, bool saving,
                         std::function<void(const juce::File&)> onResult)
{
    // Assigning to the slot destroys any chooser it still held; the chooser must stay alive until
    // the asynchronous callback runs, which the caller's slot ensures.
    slot = std::make_unique<juce::FileChooser>(title, initialFile, wildcard, true, false, nullptr);
    const int flags = saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting
                             : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    slot->launchAsync(flags, [onResult = std::move(onResult)](const juce::FileChooser& chooser) {
        onResult(chooser.getResult());
    });
}
} // namespace ombrivale
