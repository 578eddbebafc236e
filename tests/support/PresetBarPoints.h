#pragma once

// Where the hosted editor's cases aim at the preset bar (400, 6, 864, 32) and at the preset
// browser below the header, in panel coordinates.

#include <juce_graphics/juce_graphics.h>

namespace vf::test
{
inline const juce::Point<float> prevChevron{759.0f, 22.0f}, lcd{950.0f, 22.0f}, nextChevron{1141.0f, 22.0f};
// SAVE (YES while a delete is asked) and DEL.
inline const juce::Point<float> saveStamp{1183.0f, 22.0f}, deleteStamp{1239.0f, 22.0f};
inline const juce::Point<float> searchBox{160.0f, 104.0f}, saveToBox{880.0f, 103.0f}, closeButton{1225.0f, 103.0f};
inline const juce::Point<float> firstCell{400.0f, 146.0f};
} // namespace vf::test
