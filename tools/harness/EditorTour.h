#pragma once

// The editor tour: every page and the preset browser of an open editor, one picture each, at one
// UI scale. The tests run it at every scale (and in Japanese); `vfhost tour` runs it for a person.

#include "harness/EditorHost.h"

#include <vector>

namespace vf::harness
{
/** A UI scale as the scale file stores it, its tag in picture names, and the window it gives. */
struct TourScale
{
    const char* stored;
    const char* tag;
    int width, height;
};

/** The seven scales of the scale box, smallest first. */
const std::vector<TourScale>& tourScales();

/** Writes the scale into the scale file under the user's application-data folder (HOME). */
bool writeTourScale(const TourScale& scale);

/** One stop of the tour: its name and the picture taken there. */
struct TourStop
{
    juce::String name; // "page-osc" ... "page-arp", "browser"
    juce::File picture;
    bool captured = false;
};

/** Clicks each page's tab, then the preset LCD (the browser opens), saving the window after each
    as <folder>/<stop>-<tag><suffix>.png. The browser is left open. */
std::vector<TourStop> tourEditor(EditorWindow& window, const juce::File& folder, const juce::String& tag,
                                 const juce::String& suffix);
} // namespace vf::harness
