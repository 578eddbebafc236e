/*
 * Builds the editor's look and feel on the dark LookAndFeel_V4 scheme. The constructor overrides
 * colour ids, and the drawing methods read those ids back through findColour. A component's own
 * colour for the same id is found first. Combo boxes, popup menus and toggle buttons are drawn in
 * full here. The linear slider only gets a size guard before the base drawing runs.
 */
#include "ui/kit/OmbrivaleLookAndFeel.h"

#include "ui/kit/OmbrivaleTheme.h"

namespace
{
const juce::Colour accentBlue{0xff378add};
const juce::Colour quietBlue{0xff4a6070};
const juce::Colour paleText{0xffeef4fb};
const juce::Colour highlightFill{0x29378add};

// Both chevrons use this stroke, with curved joins and rounded caps.
const juce::PathStrokeType chevronStroke(float thickness)
{
    return juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}
} // namespace

OmbrivaleLookAndFeel::OmbrivaleLookAndFeel() : juce::LookAndFeel_V4(juce::LookAndFeel_V4::getDarkColourScheme())
{
    const std::pair<int, juce::Colour> colours[] = {
        {juce::Slider::thumbColourId, accentBlue},
        {juce::Slider::trackColourId, juce::Colour(0xff18181c)},
        {juce::Slider::backgroundColourId, juce::Colour(0xff18181c)},
        {juce::ToggleButton::tickColourId, accentBlue},
        {juce::ToggleButton::tickDisabledColourId, quietBlue},
        {juce::TextButton::buttonColourId, juce::Colour(0x00000000)},
        {juce::TextButton::textColourOffId, juce::Colour(0xff8f9aa6)},
        {juce::TextButton::textColourOnId, accentBlue},
        {juce::ComboBox::backgroundColourId, OmbrivaleTheme::fieldBackground},
        {juce::ComboBox::outlineColourId, OmbrivaleTheme::outline},
        {juce::ComboBox::textColourId, paleText},
        {juce::ComboBox::arrowColourId, accentBlue},
        {juce::ComboBox::focusedOutlineColourId, accentBlue},
        {juce::PopupMenu::backgroundColourId, OmbrivaleTheme::menuBackground},
        {juce::PopupMenu::textColourId, paleText},
        {juce::PopupMenu::headerTextColourId, quietBlue},
        {juce::PopupMenu::highlightedBackgroundColourId, highlightFill},
        {juce::PopupMenu::highlightedTextColourId, accentBlue},
    };
    // Each pair sets one colour id on this look and feel.
    for (const auto& [id, colour] : colours)
        setColour(id, colour);
}

// ---------------------------------------------------------------------------------------------
void OmbrivaleLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                        juce::ComboBox& box)
{
    // A box of zero size draws nothing.
    if (width < 1 || height < 1)
        return;

    // The shape is offset by half a pixel so that a 1 px outline falls on pixel centres. A box 120
    // px wide gives a rectangle from 0.5 to 119.5.
    const float w = (float) juce::jmax(width - 1, 0), h = (float) juce::jmax(height - 1, 0);
    const juce::Rectangle<float> r(0.5f, 0.5f, w, h);
    // A box counts as active while its popup is open or while it is pressed. It then gets the
    // focused colour at 1.4 px.
    const bool active = box.isPopupActive() || isButtonDown;
    const bool hovered = box.isMouseOver(true);

    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(r, 4.0f);

    const auto focused = box.findColour(juce::ComboBox::focusedOutlineColourId);
    if (active)
    {
        g.setColour(focused);
        g.drawRoundedRectangle(r, 4.0f, 1.4f);
    }
    else
    {
        // Hovering shows the focused colour at alpha 140 of 255.
        g.setColour(hovered ? focused.withAlpha((juce::uint8) 140) : box.findColour(juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle(r, 4.0f, 1.0f);
    }

    const float cx = (w + 0.5f) - 13.0f, cy = h * 0.5f + 0.5f;
    // The centre sits 13 px in from the right edge. Because y grows downward, a tip 2.34 px below
    // the centre points down while the box is closed, and the signs flip to point up while it is
    // active.
    const float tipDy = active ? -2.34f : 2.34f, armDy = active ? 1.98f : -1.98f;
    juce::Path chevron;
    chevron.startNewSubPath(cx - 3.6f, cy + armDy);
    chevron.lineTo(cx, cy + tipDy);
    chevron.lineTo(cx + 3.6f, cy + armDy);
    // The arrow colour shows only when the box is active or hovered.
    g.setColour(active || hovered ? box.findColour(juce::ComboBox::arrowColourId) : quietBlue);
    g.strokePath(chevron, chevronStroke(1.6f));
}

juce::Font OmbrivaleLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    // The box uses the popup menu's font, so the closed box and its list match.
    return getPopupMenuFont();
}

juce::Font OmbrivaleLookAndFeel::getPopupMenuFont()
{
    return OmbrivaleTheme::mono(12.0f);
}

void OmbrivaleLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The label starts 9 px from the left, stops 15 px short of the right edge and is inset 1 px
    // at top and bottom. Sizes are clamped at 0 for tiny boxes.
    label.setBounds(9, 1, juce::jmax(box.getWidth() - 24, 0), juce::jmax(box.getHeight() - 2, 0));
    label.setFont(getComboBoxFont(box));
    label.setColour(juce::Label::textColourId, box.findColour(juce::ComboBox::textColourId));
    label.setJustificationType(juce::Justification::centredLeft);
}

// ---------------------------------------------------------------------------------------------
void OmbrivaleLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(OmbrivaleTheme::menuBackground);
    g.setColour(juce::Colour(0x4c378add));
    // A 1 px border is drawn around the whole menu.
    g.drawRect(0, 0, width, height, 1);
}

void OmbrivaleLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                             bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                             const juce::String& text, const juce::String&, const juce::Drawable*,
                                             const juce::Colour*)
{
    if (isSeparator)
    {
        g.setColour(OmbrivaleTheme::outline);
        // A separator is a 1 px line across the middle of its row, with an 8 px margin at each
        // side.
        g.fillRect(juce::Rectangle<float>((float) area.getX() + 8.0f,
                                          (float) area.getY() + (float) juce::jmax(area.getHeight(), 0) * 0.5f,
                                          (float) juce::jmax(area.getWidth() - 16, 0), 1.0f));
        return;
    }

    const juce::Rectangle<int> r(area.getX() + 3, area.getY() + 1, juce::jmax(area.getWidth() - 6, 0),
                                 juce::jmax(area.getHeight() - 2, 0));
    juce::Colour textColour;
    // Only an active item can be highlighted. An inactive item under the mouse keeps its dimmed
    // text.
    if (isActive && isHighlighted)
    {
        g.setColour(highlightFill);
        g.fillRoundedRectangle(r.toFloat(), 3.0f);
        textColour = accentBlue;
    }
    else
    {
        textColour = isActive ? paleText : juce::Colour(0x994a6070);
    }

    juce::Rectangle<int> textArea(r.getX() + 12, r.getY(), juce::jmax(r.getWidth() - 24, 0), r.getHeight());
    g.setColour(textColour);
    if (isTicked)
    {
        g.fillEllipse((float) r.getX() + 7.0f, (float) (r.getY() + r.getHeight() / 2) - 2.5f, 5.0f, 5.0f);
        // A ticked item gets a 5 px dot. Its text starts 3 px later but keeps the same right edge,
        // at r's right minus 12.
        textArea = {r.getX() + 15, r.getY(), juce::jmax(r.getWidth() - 27, 0), r.getHeight()};
    }

    g.setFont(OmbrivaleTheme::mono(12.0f));
    // Text that does not fit ends with an ellipsis.
    g.drawText(text, textArea, juce::Justification::centredLeft, true);

    if (hasSubMenu)
    {
        const float right = (float) r.getRight(), cy = (float) (r.getY() + r.getHeight() / 2);
        juce::Path chevron;
        // A right-pointing chevron, in the text colour, sits 9 to 14 px in from the right edge.
        chevron.startNewSubPath(right - 14.0f, cy - 3.0f);
        chevron.lineTo(right - 9.2f, cy);
        chevron.lineTo(right - 14.0f, cy + 3.0f);
        g.strokePath(chevron, chevronStroke(1.3f));
    }
}

void OmbrivaleLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                     int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }
    idealWidth = juce::roundToInt(OmbrivaleTheme::textWidth(OmbrivaleTheme::mono(12.0f), text)) + 38;
    // Items are the text width plus 38 px wide, and at least 24 px tall. A standard height of 17
    // gives 24, and 30 stays 30.
    idealHeight = standardMenuItemHeight > 24 ? standardMenuItemHeight : 24;
}

// ---------------------------------------------------------------------------------------------
void OmbrivaleLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                            juce::Slider& slider)
{
    // The base drawing runs only for a positive size.
    if (width > 0 && height > 0)
        juce::LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                               slider);
}

// ---------------------------------------------------------------------------------------------
void OmbrivaleLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    if (button.getWidth() <= 0 || button.getHeight() <= 0)
        return;

    const float w = (float) juce::jmax(button.getWidth() - 1, 0), h = (float) juce::jmax(button.getHeight() - 1, 0);
    const juce::Rectangle<float> chip(0.5f, 0.5f, w, h);
    const bool on = button.getToggleState();
    const bool hot = highlighted || down;
    const bool enabled = button.isEnabled();

    // The text colour set on the button wins. Without one, the text is grey when enabled and
    // quietBlue when disabled.
    const auto tick =
        button.findColour(enabled ? juce::ToggleButton::tickColourId : juce::ToggleButton::tickDisabledColourId);
    const auto textColour = button.isColourSpecified(juce::ToggleButton::textColourId)
                                ? button.findColour(juce::ToggleButton::textColourId)
                                : (enabled ? juce::Colour(0xff8f9aa6) : quietBlue);

    if (on || down)
    {
        // The fill is tick colour at 0.2 × 255 ≈ 51 alpha while pressed, and at 0.12 × 255 ≈ 31
        // otherwise.
        g.setColour(tick.withAlpha((juce::uint8) juce::roundToInt((down ? 0.2 : 0.12) * 255.0)));
        g.fillRoundedRectangle(chip, 4.0f);
    }
    if (on)
    {
        g.setColour(tick);
        g.drawRoundedRectangle(chip, 4.0f, 1.4f);
    }
    else
    {
        g.setColour(hot ? tick.withAlpha((juce::uint8) 140) : OmbrivaleTheme::toggleTrack);
        g.drawRoundedRectangle(chip, 4.0f, 1.0f);
    }

    // The lamp is 28 % of the height, clamped to 5..8 px. A height of 23 gives 6.44, 39 gives 8
    // and 15 gives 5.
    const float s = juce::jlimit(5.0f, 8.0f, 0.28f * h);
    const juce::Point<float> centre(6.5f + s * 0.5f, 0.5f + h * 0.5f);
    const auto lamp = juce::Rectangle<float>(s, s).withCentre(centre);
    if (on && enabled)
    {
        {
            // The glow is clipped to the chip's rounded shape. The saved state restores the clip
            // before the lamp is drawn.
            juce::Graphics::ScopedSaveState saved(g);
            juce::Path chipPath;
            chipPath.addRoundedRectangle(chip, 4.0f);
            g.reduceClipRegion(chipPath);
            // The glow fades radially out to 2.2 lamp sizes. A lamp of 8 px gives a glow radius of
            // 17.6 px.
            const float glow = 2.2f * s;
            g.setGradientFill(juce::ColourGradient(tick.withAlpha((juce::uint8) 97), centre,
                                                   tick.withAlpha((juce::uint8) 0), centre.translated(glow, 0.0f),
                                                   true));
            g.fillEllipse(juce::Rectangle<float>(2.0f * glow, 2.0f * glow).withCentre(centre));
        }
        // The lamp is drawn opaque even when the tick colour is translucent.
        g.setColour(tick.withAlpha(1.0f));
        g.fillEllipse(lamp);
    }
    else
    {
        // A button that is off or disabled shows only a ring, brighter while hovered or pressed.
        g.setColour(hot ? tick.withAlpha((juce::uint8) 115) : OmbrivaleTheme::toggleTrack);
        g.drawEllipse(lamp, 1.2f);
    }

    const auto text = button.getButtonText();
    if (text.isEmpty())
        return;
    const float x = s + 13.5f;
    // The text runs from 13.5 px past the lamp to 5 px short of the right edge. With s = 6 and w =
    // 99, that is 75 px wide from x = 19.5, and no text is drawn under 1 px.
    const float textWidth = (w + 0.5f) - 5.0f - x;
    if (textWidth <= 1.0f)
        return;
    if (on)
        g.setColour(tick.interpolatedWith(juce::Colours::white, 0.25f));
    else
        g.setColour(hot ? textColour.brighter(0.35f) : textColour);
    g.setFont(getToggleButtonFont(button));
    g.drawText(text, juce::Rectangle<float>(x, 0.5f, textWidth, h), juce::Justification::centredLeft, false);
}

juce::Font OmbrivaleLookAndFeel::getToggleButtonFont(juce::ToggleButton&)
{
    return OmbrivaleTheme::sans(12.0f);
}
