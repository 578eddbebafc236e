/*
 * Stores the button's selection and accent and repaints when either changes. Painting hands the
 * label, the selection and the resolved accent to the shared labelled-button painter, so the
 * button's look is set there.
 */
#include "ui/kit/OmbrivaleSelectButton.h"

#include "ui/kit/ButtonLabel.h"
#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/PanelPainters.h"

OmbrivaleSelectButton::OmbrivaleSelectButton(const juce::String& buttonName, const juce::String& text_,
                                             const juce::String& subText_)
    : juce::Button(buttonName), text(text_), subText(subText_)
{
    setWantsKeyboardFocus(false); // Return and Space belong to the field the user typed into
}

void OmbrivaleSelectButton::setAccentColour(juce::Colour colour)
{
    hasAccent = true;
    accent = colour;
    repaint();
}

void OmbrivaleSelectButton::setSelected(bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

juce::Colour OmbrivaleSelectButton::getAccentColour() const
{
    // A separate flag records whether an accent was set, so any colour passed in, even a
    // transparent one, replaces the theme's cyan.
    return hasAccent ? accent : OmbrivaleTheme::cyan;
}

void OmbrivaleSelectButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    vf::ui::paintLabelledButton(g, *this, selected, getAccentColour(), highlighted, down, text);
}
