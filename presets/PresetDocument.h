#pragma once

#include "presets/PresetRecord.h"

#include <juce_core/juce_core.h>

// The XML document inside every preset payload: a VFPack root holding one VFPreset per record,
// each with its Param children and its EXTRA element. Message thread (no shared state).

/** The document text in JUCE's default XML format (declaration, CR LF line ends). */
juce::String buildPresetXml(const PresetPack& pack);

/** Reads a VFPack or VFPreset document. True, with `packOut` replaced, when it holds at least
    one record and every record is valid; false with `packOut` untouched otherwise. */
bool parsePresetXml(const juce::String& text, PresetPack& packOut);

/** Reads one VFPreset element; `recordOut` is replaced only when the element is valid. */
bool parsePresetElement(const juce::XmlElement& element, PresetRecord& recordOut);
