#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The general push or choice button: a raised face that lights in its accent colour while it is
    selected (and enabled), with a centred label. What a click does is up to the owner. */
class OmbrivaleSelectButton : public juce::Button
{
public:
    OmbrivaleSelectButton(const juce::String& buttonName, const juce::String& text, const juce::String& subText);

    void setAccentColour(juce::Colour colour);
    /** Repaints only when the selection changes. */
    void setSelected(bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    /** The accent that lights the face: the one set, else the theme's cyan. */
    juce::Colour getAccentColour() const;
    const juce::String& getText() const noexcept { return text; }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::String text;
    juce::String subText; // no button of this system has one; kept for the owners that pass it
    bool selected = false;
    juce::Colour accent;
    bool hasAccent = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OmbrivaleSelectButton)
};
