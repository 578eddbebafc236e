#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vf::ui
{
/** Appends the modulation destinations to a box as titled sub-menus ("OSC A", "FILTER",
    "ENV" > "ENV 3", "FX" > "COMP", ...). Destination i gets the item id i + 2 and the name of its
    parameter (the id itself when the tree has no such parameter). The box keeps what it held. */
void buildModDestinationMenu(juce::ComboBox& box, const juce::StringArray& destinationIds,
                             juce::AudioProcessorValueTreeState& tree);
} // namespace vf::ui
