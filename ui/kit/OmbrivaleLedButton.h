#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The on/off switch with a coloured light: the select button's face, lit in the LED colour while
    its toggle state is on (and it is enabled). */
class OmbrivaleLedButton : public juce::Button
{
public:
    OmbrivaleLedButton(const juce::String& buttonName, const juce::String& text, const juce::String& subText);

    void setLedColour(juce::Colour colour);
    /** The LED colour set, else the theme's lime. */
    juce::Colour getLedColour() const;

    /** Replaces the label; repaints only when it changes. */
    void setText(const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::String text;
    juce::String subText; // no button of this system has one
    juce::Colour ledColour;
    bool hasLedColour = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OmbrivaleLedButton)
};
