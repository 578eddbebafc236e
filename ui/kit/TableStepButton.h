#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vf::ui
{
/** The chevron button beside an oscillator's table box that steps to the previous or next
    wavetable. It only draws; the owner's onClick does the stepping. */
class TableStepButton : public juce::Button
{
public:
    TableStepButton(const juce::String& name, bool next);

    const bool next;

protected:
    void paintButton(juce::Graphics& g, bool mouseOver, bool buttonDown) override;
};
} // namespace vf::ui
