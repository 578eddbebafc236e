/*
 * Holds a button's label and an optional LED colour, and hands both to paintLabelledButton
 * together with the toggle, hover and press state. Keyboard focus is refused, so Return and Space
 * stay with the focused field.
 */
#include "ui/kit/OmbrivaleLedButton.h"

#include "ui/kit/ButtonLabel.h"
#include "ui/kit/OmbrivaleTheme.h"

OmbrivaleLedButton::OmbrivaleLedButton(const juce::String& buttonName, const juce::String& text_,
                                       const juce::String& subText_)
    : juce::Button(buttonName), text(text_), subText(subText_)
{
    setWantsKeyboardFocus(false); // Return and Space belong to the field the user typed into
}

void OmbrivaleLedButton::setLedColour(juce::Colour colour)
{
    hasLedColour = true;
    ledColour = colour;
    repaint();
}

juce::Colour OmbrivaleLedButton::getLedColour() const
{
    // The theme's lime is used until setLedColour is first called.
    return hasLedColour ? ledColour : OmbrivaleTheme::lime;
}

void OmbrivaleLedButton::setText(const juce::String& newText)
{
    // An equal text returns early, so it causes no repaint.
    if (text == newText)
        return;
    text = newText;
    repaint();
}

void OmbrivaleLedButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    vf::ui::paintLabelledButton(g, *this, getToggleState(), getLedColour(), highlighted, down, text);
}
