#pragma once

#include <juce_core/juce_core.h>

/** The English and the Japanese explanation of one parameter; both null when it has none. */
struct HelpTextPair
{
    const char* english = nullptr;
    const char* japanese = nullptr;
};

/** The explanation the information line shows for a parameter id, in both languages. */
HelpTextPair findHelpText(const juce::String& id);

/** The explanation of a parameter in the interface language; empty when it has none. */
juce::String helpText(const juce::String& id);

/** A preset command that failed: saving, deleting, exporting or importing a preset file. */
enum class PresetFailure
{
    save,
    remove,
    exportFile,
    importFile
};

/** What the preset bar or browser shows when a command failed, naming the preset (for an import,
    the chosen file; a name longer than 32 characters is cut with an ellipsis), in the interface
    language or in the one given. */
juce::String presetFailureText(PresetFailure failure, const juce::String& name);
juce::String presetFailureText(bool english, PresetFailure failure, const juce::String& name);
