/*
 * Draws an underlined text link and opens an address on click. Entering and leaving set the hover
 * flag, which switches the text colour. A click released inside hands the factory's URL to the
 * launcher.
 */
#include "ui/kit/HeaderLink.h"

#include "ui/kit/OmbrivaleTheme.h"

namespace ombrivale::hardware
{
HeaderLink::HeaderLink(const juce::String& componentId, const juce::String& text_, UrlFactory urlFactory_)
    : linkColour(OmbrivaleTheme::azure), text(text_), urlFactory(std::move(urlFactory_))
{
    setComponentID(componentId);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void HeaderLink::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void HeaderLink::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void HeaderLink::mouseUp(const juce::MouseEvent& e)
{
    // Nothing happens if the press turned into a drag, the release falls outside the bounds, or
    // either function is empty.
    if (e.mouseWasClicked() && getLocalBounds().toFloat().contains(e.position) && launcher && urlFactory)
        launcher(urlFactory());
}

juce::Font HeaderLink::linkFont()
{
    return OmbrivaleTheme::sans(12.0f);
}

void HeaderLink::paint(juce::Graphics& g)
{
    const auto font = linkFont();
    g.setFont(font);
    g.setColour(hovered ? juce::Colour(0xffe8e8e8) : linkColour);
    g.drawText(text, juce::Rectangle<int>(4, 0, getWidth() - 4, 16), juce::Justification::centredLeft, true);

    // The underline spans the whole text, also when the text itself was cut.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    // The underline is 1 px thick at y = 16, just under the 16 px text box, and starts at the same
    // 4 px indent as the text.
    g.fillRect(4.0f, 16.0f, glyphs.getBoundingBox(0, -1, true).getWidth(), 1.0f);
}
} // namespace ombrivale::hardware
