#pragma once

#include "records/ExtraState.h"

#include <juce_data_structures/juce_data_structures.h>

// The EXTRA element: the same in the host state and in preset files.

/** The record as a tree of type "EXTRA"; every attribute a typed property, children in the
    fixed order OSC, LFO, MOD, FX, MACRO, ARP. */
juce::ValueTree writeExtraState(const ExtraState& state);

/** The EXTRA element as one line of XML text without a declaration, as presets carry it. */
juce::String writeExtraStateLine(const ExtraState& state);

/** A complete record read from an EXTRA tree. Never fails: what is missing, malformed or not a
    finite number takes its default, numbers are clamped into their ranges, a malformed effect
    order or a curve of fewer than two points leaves that field at its default. */
ExtraState readExtraState(const juce::ValueTree& tree);

/** The tree of an XML element, leaving out text content (which a tree cannot hold), so foreign
    documents convert quietly. */
juce::ValueTree treeFromXml(const juce::XmlElement& xml);
