/*
 * Paints the wavetable step button as a themed button face, then a chevron that points right for
 * the next table and left for the previous one, coloured by the pressed and hover states.
 */
#include "ui/kit/TableStepButton.h"

#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/PanelPainters.h"

namespace vf::ui
{
TableStepButton::TableStepButton(const juce::String& name, bool nextTable) : juce::Button(name), next(nextTable)
{
    setWantsKeyboardFocus(false); // Return and Space belong to the field the user typed into
}

void TableStepButton::paintButton(juce::Graphics& g, bool mouseOver, bool buttonDown)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The face is inset half a pixel on each side, and jmax keeps it from a negative size on a
    // button under one pixel.
    const auto face = drawButtonFace(g, {0.5f, 0.5f, juce::jmax(w - 1.0f, 0.0f), juce::jmax(h - 1.0f, 0.0f)},
                                     false, OmbrivaleTheme::azure, mouseOver, buttonDown, true);
    const auto centre = face.getCentre();
    // For next, d = 2: the tip at centre.x + 2 lies right of both ends at centre.x − 2, giving a
    // chevron 4 px wide and 8 px tall.
    const float d = next ? 2.0f : -2.0f;
    juce::Path chevron;
    chevron.startNewSubPath(centre.x - d, centre.y - 4.0f);
    chevron.lineTo(centre.x + d, centre.y);
    chevron.lineTo(centre.x - d, centre.y + 4.0f);
    g.setColour(buttonDown ? juce::Colour(0xff378addu) : mouseOver ? juce::Colour(0xfff0f0f0u) : juce::Colour(0xffd4dae1u));
    g.strokePath(chevron, juce::PathStrokeType(1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace vf::ui
