/*
 * Paints the preset bar's LCD, its chevron buttons and its stamp buttons, and handles the LCD's
 * mouse events. computeLayout places the badge, the separator, the optional edition tag, the name
 * and the modified star from the current size and the source's state, and paint draws from that
 * layout. A non-empty owner.notice replaces the name and the star. Hovering changes only the LCD
 * border, and a click opens the preset menu unless onLcdClick is set.
 */
#include "ui/presets/PresetBar.h"

#include "ui/kit/DrawableText.h"

#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/PanelPainters.h"

// The LCD, the chevrons and the stamps of the preset bar.

namespace ombrivale
{
namespace
{
using OmbrivaleTheme::azure;
using OmbrivaleTheme::nameText;
using OmbrivaleTheme::violet;
const juce::Colour failureText{0xffe04848};

// Insets by half a pixel so that a 1 px stroke falls on pixel centres inside the bounds: (0, 0,
// 100, 20) gives (0.5, 0.5, 99, 19). The size never goes negative.
juce::Rectangle<float> reducedByHalf(juce::Rectangle<float> b)
{
    return {b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax(b.getWidth() - 1.0f, 0.0f),
            juce::jmax(b.getHeight() - 1.0f, 0.0f)};
}

} // namespace

PresetBar::LcdDisplay::LcdDisplay(PresetBar& bar) : owner(bar)
{
}

void PresetBar::LcdDisplay::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PresetBar::LcdDisplay::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PresetBar::LcdDisplay::mouseDown(const juce::MouseEvent&)
{
    if (owner.onLcdClick)
        owner.onLcdClick();
    else
        owner.showPresetMenu();
}

// With 12 factory presets, index 4 gives "F05" and index 14 gives "U03". A negative index (no
// preset) gives "---".
juce::String PresetBar::LcdDisplay::getBadgeText() const
{
    auto& source = *owner.source;
    const int i = source.getCurrentIndex();
    const int nf = source.getNumFactoryPresets();
    if (i < 0)
        return "---";
    if (i < nf)
        return "F" + juce::String(i + 1).paddedLeft('0', 2);
    return "U" + juce::String(i - nf + 1).paddedLeft('0', 2);
}

juce::String PresetBar::LcdDisplay::shownName() const
{
    // Cut to the drawable length; an empty result, including one from an empty name, shows the
    // placeholder.
    const auto name = vf::ui::drawableText(owner.source->getCurrentPresetName(), vf::ui::maxDrawnNameChars);
    return name.isEmpty() ? juce::String("(no preset)") : name;
}

PresetBar::LcdDisplay::Layout PresetBar::LcdDisplay::computeLayout() const
{
    auto& source = *owner.source;
    const int w = getWidth(), h = getHeight();
    Layout layout;
    // The badge is at most 40 px wide. For w = 200 and h = 24: the badge is (4, 3, 32, 18), the
    // separator is at x 39, and the name area starts at 56 with a width of 136.
    const int bw = juce::jmin(w, 40);
    layout.badge = {4.0f, 3.0f, (float) juce::jmax(bw - 8, 0), (float) juce::jmax(h - 6, 0)};
    layout.separatorX = 4 + juce::jmax(bw - 8, 0) + 3;

    const int left = bw + 16;
    int area = juce::jmax(w - bw - 24, 0);
    if (source.showEditionTag())
    {
        // The tag takes a slot of up to 32 px at the right end of the area and is centred in it,
        // and a gap of up to 4 px follows. Continuing the example: slot 32, tag x = 56 + 136 - 32
        // + 1 = 161, remaining area 100.
        const int slot = juce::jmin(area, 32);
        layout.tag = {(float) left + (float) area - (float) slot + (float) (slot - 30) / 2.0f, (float) (h - 14) / 2.0f,
                      30.0f, 14.0f};
        area -= slot;
        area -= juce::jmin(area, 4);
    }

    // A failure notice takes the name's place, and the star's.
    if (owner.notice.isNotEmpty() || !source.isModified())
    {
        // While the preset is unmodified, or a notice is showing, the name gets the whole area and
        // starX stays -1.
        layout.name = {left, 0, area, h};
        return layout;
    }
    // When modified, 16 px are kept for the star.
    const int nameWidth = juce::jmax(area - 16, 0);
    layout.name = {left, 0, nameWidth, h};
    // The star follows the whole name, even where the drawn name is cut short.
    juce::GlyphArrangement glyphs;
    // Measured in the same font that paint uses for the name, so the star sits just after the
    // text.
    glyphs.addLineOfText(OmbrivaleTheme::sansBold(12.5f), shownName(), 0.0f, 0.0f);
    const float t = glyphs.getBoundingBox(0, -1, true).getWidth();
    // The star is clamped to the end of the name area. With left 56 and a text width of 40 it goes
    // at 100; with a text width of 200 and nameWidth 84 it goes at 140.
    layout.starX = juce::jmin((float) left + t + 4.0f, (float) (left + nameWidth));
    return layout;
}

void PresetBar::LcdDisplay::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto b = getLocalBounds().toFloat();
    const auto layout = computeLayout();

    // Background, a dark line just inside the top edge, and a border that brightens while hovered.
    g.setColour(juce::Colour(0xff0a0a0b).darker(0.15f));
    g.fillRoundedRectangle(b, 3.0f);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.drawHorizontalLine(1, 2.0f, (float) (w - 2));
    g.setColour(azure.withAlpha(hovered ? 0.95f : 0.65f));
    g.drawRoundedRectangle(reducedByHalf(b), 3.0f, 1.0f);

    g.setColour(azure.withAlpha(0.16f));
    g.fillRoundedRectangle(layout.badge, 2.0f);
    g.setColour(azure);
    g.setFont(OmbrivaleTheme::monoBold(12.0f));
    g.drawText(getBadgeText(), layout.badge.toNearestInt(), juce::Justification::centred, false);

    g.setColour(juce::Colour(0xff2a2a34));
    g.drawVerticalLine(layout.separatorX, 4.0f, (float) (h - 4));

    // The tag rectangle is non-empty only when the source shows the edition tag.
    if (!layout.tag.isEmpty())
    {
        const auto& tag = layout.tag;
        g.setColour(violet.withAlpha(0.15f));
        g.fillRoundedRectangle(tag, 3.0f);
        g.setColour(violet);
        g.drawRoundedRectangle(tag.getX() + 0.5f, tag.getY() + 0.5f, 29.0f, 13.0f, 3.0f, 1.0f);
        g.setColour(juce::Colour(0xffc4b5fd));
        g.setFont(OmbrivaleTheme::monoBold(12.0f));
        g.drawText("ZINDRA", tag.toNearestInt(), juce::Justification::centred, false);
    }

    g.setFont(OmbrivaleTheme::sansBold(12.5f));
    if (owner.notice.isNotEmpty())
    {
        // A failed command, in the warning red of the delete question, until its time is up.
        g.setColour(failureText);
        g.drawText(owner.notice, layout.name, juce::Justification::centredLeft, true);
        return;
    }
    g.setColour(nameText);
    g.drawText(shownName(), layout.name, juce::Justification::centredLeft, true);
    // starX is set only when the preset is modified and no notice is showing.
    if (layout.starX >= 0.0f)
    {
        g.setColour(azure);
        g.setFont(OmbrivaleTheme::sansBold(18.0f));
        g.drawText("*", juce::Rectangle<float>(layout.starX, 2.0f, 16.0f, (float) h),
                   juce::Justification::centredLeft, false);
    }
}

PresetBar::ChevronButton::ChevronButton(const juce::String& chevron) : juce::Button({}), text(chevron)
{
    // A chevron that kept the focus would load a preset on every Return typed afterwards.
    setWantsKeyboardFocus(false);
}

void PresetBar::ChevronButton::paintButton(juce::Graphics& g, bool over, bool down)
{
    // The arrow is centred on the rectangle that drawButtonFace returns.
    const auto r = drawButtonFace(g, reducedByHalf(getLocalBounds().toFloat()), false, azure, over, down,
                                  isEnabled());
    g.setColour(down ? azure : over ? juce::Colour(0xfff0f0f0) : juce::Colour(0xffd4dae1));
    const float cx = r.getCentreX(), cy = r.getCentreY();
    // "<" points left, and any other text points right: the path runs from the outer top through
    // the inner middle to the outer bottom.
    const float dir = text == "<" ? 1.0f : -1.0f;
    juce::Path arrow;
    arrow.startNewSubPath(cx + 2.4f * dir, cy - 4.0f);
    arrow.lineTo(cx - 2.4f * dir, cy);
    arrow.lineTo(cx + 2.4f * dir, cy + 4.0f);
    g.strokePath(arrow, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

PresetBar::StampButton::StampButton(const juce::String& label, int stampKind) :
    juce::Button(label), text(label), kind(stampKind)
{
    // SAVE and DEL grey out when disabled. YES and NO keep their colours, and NO has a grey stamp
    // with name-coloured text.
    setWantsKeyboardFocus(false); // Return and Space belong to the field the user typed into
}

void PresetBar::StampButton::paintButton(juce::Graphics& g, bool over, bool down)
{
    const bool enabled = isEnabled();
    const juce::Colour grey{0xff4a6070};
    juce::Colour stamp = grey, label = grey;
    switch (kind)
    {
        case 0:
            stamp = enabled ? azure : grey;
            label = enabled ? nameText : grey;
            break;
        case 1:
            stamp = label = enabled ? juce::Colour(0xffe8c03d) : grey;
            break;
        case 2:
            stamp = label = juce::Colour(0xffe04848);
            break;
        default:
            stamp = grey;
            label = nameText;
            break;
    }

    const int w = getWidth(), h = getHeight();
    const auto b = getLocalBounds().toFloat();
    const juce::Colour top{0xff1e1e26}, bottom{0xff111114};
    // The gradient flips while pressed, so the stamp looks pushed in.
    g.setGradientFill(juce::ColourGradient(down ? bottom : top, 0.0f, 0.0f, down ? top : bottom, 0.0f, (float) h,
                                           false));
    g.fillRoundedRectangle(b, 2.5f);

    g.setColour(stamp.withAlpha(over ? 1.0f : 0.85f));
    // The coloured strip along the top is 3 px, 2 px while pressed, and fully opaque while
    // hovered.
    g.fillRect(1, 0, juce::jmax(w - 2, 0), down ? juce::jmin(h, 2) : juce::jmin(h, 3));

    // The border dims when disabled.
    g.setColour(azure.withAlpha(enabled ? 0.65f : 0.3f));
    g.drawRoundedRectangle(reducedByHalf(b), 2.5f, 1.0f);

    g.setColour(label);
    g.setFont(OmbrivaleTheme::sansBold(13.0f));
    g.drawText(text, getLocalBounds(), juce::Justification::centred, false);
}
} // namespace ombrivale
