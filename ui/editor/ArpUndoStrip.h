#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The notice shown over the information line after a preset load replaced the running ARP / SEQ
    settings, with an UNDO button at its right end. The panel shows and hides it. */
class ArpUndoStrip : public juce::Component
{
public:
    ArpUndoStrip();
    ~ArpUndoStrip() override = default;

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::TextButton undoButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ArpUndoStrip)
};
