#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vf::ui
{
/** The bare round lamp that switches an oscillator on or off: a 10 px light, lit in its colour
    while on, with a faint ring while hovered. */
class LampToggle : public juce::ToggleButton
{
public:
    LampToggle();

    juce::Colour lampColour{0xffc5f636};

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LampToggle)
};
} // namespace vf::ui
