/*
 * Paints a tab button. Its face comes from drawButtonFace with the selected flag and accent
 * colour, and its name is drawn centred in the face rectangle that call returns. makeTabButton
 * only wraps construction.
 */
#include "ui/editor/TabButton.h"

#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/PanelPainters.h"

namespace vf::ui
{
TabButton::TabButton(const juce::String& text) : juce::Button(text)
{
    setButtonText(text);
    setWantsKeyboardFocus(false); // Return and Space belong to the field the user typed into
}

void TabButton::paintButton(juce::Graphics& g, bool over, bool down)
{
    const juce::Rectangle<float> area(1.0f, 1.0f, (float) juce::jmax(getWidth() - 2, 0), (float) juce::jmax(getHeight() - 2, 0));
    const auto face = drawButtonFace(g, area, selected, accent, over, down, true);
    g.setFont(OmbrivaleTheme::monoBold(13.0f));
    // The text brightens from idle to hover to selected, and selected takes precedence over hover.
    g.setColour(selected ? juce::Colour(0xfff0f0f0) : over ? juce::Colour(0xffe8e8e8) : juce::Colour(0xffd4dae1));
    // No ellipsis is used, so a name too long for the face is not shortened.
    g.drawText(getName(), face.toNearestInt(), juce::Justification::centred, false);
}

std::unique_ptr<TabButton> makeTabButton(const juce::String& text)
{
    return std::make_unique<TabButton>(text);
}
} // namespace vf::ui
