#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vf::ui
{
/** "MIDI → DRAG TO DAW": pressed and dragged, not clicked. Once a press has moved more than 3 px
    it asks for a file and hands it over as an external file drag, at most once per press. It
    knows nothing of the arpeggiator: the owner injects whether a drag is possible, the file
    maker and the drag itself. */
class ArpMidiButton : public juce::Component
{
public:
    explicit ArpMidiButton(juce::Colour accentColour);

    std::function<juce::File()> makeFile;               // empty: the button never drags
    std::function<bool()> canDrag;                      // empty counts as true; asked per drag and per paint
    std::function<void(const juce::File&)> performDrag; // the external drag; defaults to JUCE's file drag

    const juce::Colour accent;
    bool hover = false;
    bool dragStarted = false; // the current press has already started its drag

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    /** Whether a drag is possible now (canDrag, or true without one). */
    bool draggable() const;

    static juce::String caption();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ArpMidiButton)
};
} // namespace vf::ui
