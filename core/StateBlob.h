#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading the XML that a state blob or a preset carries. Both come from outside (project files,
// preset files), so a document nested deeper than any of ours is refused before the framework's
// recursive parser could exhaust the stack on it.

/** The deepest element nesting accepted; our own documents nest four deep. */
constexpr int maxXmlNesting = 64;

/** The document of the text, or null when it does not parse or nests deeper than maxXmlNesting. */
std::unique_ptr<juce::XmlElement> parseBoundedXml(const juce::String& text);

/** The document of a state blob: "VC2!", a signed 32-bit little-endian text length above 0, then
    min(size - 8, length) bytes of UTF-8 text. Null when the block is not one or does not parse. */
std::unique_ptr<juce::XmlElement> readStateBlob(const void* data, int sizeInBytes);
