#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// What the preset bar and the preset browser share around their import and export choosers.

namespace ombrivale
{
/** The file name an export proposes for a preset name: the legal file name of the trimmed name,
    or "preset" when that is empty or only dots (which would name a folder instead of a file). */
juce::String presetExportFileName(const juce::String& presetName);

/** The user's documents folder, where exports are proposed; an empty File when there is none. */
juce::File presetExportFolder();

/** The file an export chooser proposes: the export file name of the preset name with the
    extension appended, in the documents folder; the empty File when there is no such folder. */
juce::File proposedPresetExportFile(const juce::String& presetName, const juce::String& extension);

/** Replaces the chooser in the slot by a native one and launches it asynchronously: in save mode
    with a warning before overwriting, else in open mode; files only. The result goes to onResult
    (the empty file when the user cancelled). */
void launchPresetChooser(std::unique_ptr<juce::FileChooser>& slot, const juce::String& title,
                         const juce::File& initialFile, const juce::String& wildcard, bool saving,
                         std::function<void(const juce::File&)> onResult);
} // namespace ombrivale
