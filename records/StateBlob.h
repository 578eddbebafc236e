#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading the XML that a state blob or a preset carries. Both come from outside (project files,
// preset files), so text that is not UTF-8, a document nested deeper or holding far more nodes
// than any of ours, or one with processing instructions past its declaration is refused before the
// framework's parser could read past the text, exhaust the stack, loop forever on it or build a
// tree that every later reading walks again.

/** The deepest element nesting accepted; our own documents nest four deep. */
constexpr int maxXmlNesting = 64;

/** The most elements a document may hold: a full preset or state holds about five hundred (one
    more per drawn LFO point), the factory pack about two thousand. */
constexpr int maxXmlElements = 1 << 15;

/** The most attributes one element may carry; ours carry at most seven. */
constexpr int maxXmlAttributes = 32;

/** The document of the text, or null when the text is not valid UTF-8, does not parse, nests
    deeper than maxXmlNesting, holds more than maxXmlElements elements or an element with more than
    maxXmlAttributes attributes, holds a processing instruction other than a leading declaration or
    names an element or attribute with a name XML does not allow. */
std::unique_ptr<juce::XmlElement> parseBoundedXml(const juce::String& text);

/** The document of a state blob: "VC2!", a signed 32-bit little-endian text length above 0, then
    min(size - 8, length) bytes of UTF-8 text. Null when the block is not one or does not parse. */
std::unique_ptr<juce::XmlElement> readStateBlob(const void* data, int sizeInBytes);
