#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vf::ui
{
/** The face and centred label shared by the select and LED buttons: the face lights when the
    button is enabled and `on`; the label is bright when lit, grey when unlit, dim when disabled. */
void paintLabelledButton(juce::Graphics& g, juce::Component& button, bool on, juce::Colour accent, bool highlighted,
                         bool down, const juce::String& text);
} // namespace vf::ui
