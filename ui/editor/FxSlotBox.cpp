/*
 * Draws one effect slot and turns mouse gestures into the owner's callbacks. mouseDown fires
 * onToggle or onSelect at once. mouseDrag only raises the dragging flag once the horizontal travel
 * passes the threshold, and mouseUp reports that travel through onMove and clears the flag. paint
 * only reads the selected, unitOn and mix fields the owner writes.
 */
#include "ui/editor/FxSlotBox.h"

#include "ui/kit/OmbrivaleTheme.h"

namespace vf::ui
{
namespace
{
// Horizontal pixels of travel, in either direction, before a press counts as a drag; exactly 12 px
// is not yet a drag.
constexpr int dragThreshold = 12;
}

FxSlotBox::FxSlotBox(int unit, const juce::String& unitKey, const juce::String& unitCaption)
    : unitIndex(unit), caption(unitCaption)
{
    setComponentID("fx-" + unitKey);
}

FxSlotBox::~FxSlotBox() = default;

bool FxSlotBox::isInLampCorner(int x, int y) const noexcept
{
    const int w = getWidth();
    // The corner is the rightmost 24 px over rows 2 to 25, which holds the 8 px lamp that paint
    // draws at x = w - 16, y = 10.
    return x >= w - 24 && x < w && y >= 2 && y <= 25;
}

int FxSlotBox::dragDistance(const juce::MouseEvent& e)
{
    // Signed, negative when dragged left, and measured from the press point rather than the
    // previous event, so it covers the whole gesture.
    return juce::roundToInt(e.position.x - e.mouseDownPosition.x);
}

void FxSlotBox::mouseDown(const juce::MouseEvent& e)
{
    // Cleared on every press, so each gesture starts out undragged whatever the last one left.
    dragging = false;
    // Every press does one of the two, also the press that starts a drag.
    if (isInLampCorner(e.x, e.y))
    {
        if (onToggle)
            onToggle(unitIndex);
    }
    else if (onSelect)
    {
        onSelect(unitIndex);
    }
}

void FxSlotBox::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging && std::abs(dragDistance(e)) > dragThreshold)
        dragging = true;
}

void FxSlotBox::mouseUp(const juce::MouseEvent& e)
{
    // A press and release without a drag past the threshold moves nothing; only the select or
    // toggle from mouseDown took effect.
    if (dragging && onMove)
        onMove(unitIndex, dragDistance(e));
    dragging = false;
}

void FxSlotBox::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float fw = (float) w;
    const juce::Colour cyan = OmbrivaleTheme::cyan;
    const juce::Rectangle<float> body(0.5f, 0.5f, (float) juce::jmax(w - 1, 0), (float) juce::jmax(h - 1, 0));

    g.setColour(selected ? cyan.withBrightness(juce::jmin(1.0f, cyan.getBrightness() * 0.22f)) : juce::Colour(0xff1f252c));
    g.fillRoundedRectangle(body, 5.0f);
    g.setColour(selected ? cyan : juce::Colour(0xff05070a));
    g.drawRoundedRectangle(body, 5.0f, 1.0f);

    g.setColour(unitOn ? cyan : juce::Colour(0xff2a3038));
    g.fillEllipse(fw - 16.0f, 10.0f, 8.0f, 8.0f);

    g.setFont(OmbrivaleTheme::monoBold(12.0f));
    g.setColour(unitOn ? juce::Colour(0xfff0f0f0) : juce::Colour(0xffd4dae1));
    g.drawText(caption, juce::Rectangle<int>(4, 8, w - 24, 16), juce::Justification::centred, true);

    g.setFont(OmbrivaleTheme::mono(12.0f));
    g.setColour(juce::Colour(0xffd4dae1));
    g.drawText("MIX", juce::Rectangle<int>(10, 28, 40, 14), juce::Justification::centredLeft, true);

    g.setColour(juce::Colour(0xff26303b));
    g.fillRoundedRectangle(10.0f, 44.0f, fw - 20.0f, 4.0f, 2.0f);
    if (unitOn)
    {
        g.setColour(cyan);
        // The bar length is mix clamped to 0..1 times the track width: mix 0.5 in a 120 px box
        // fills 50 of the 100 px. An off unit shows only the empty track.
        g.fillRoundedRectangle(10.0f, 44.0f, juce::jmax(0.0f, juce::jlimit(0.0f, 1.0f, mix) * (fw - 20.0f)), 4.0f, 2.0f);
    }

    g.setColour(juce::Colour(0xff5d6570));
    for (float y : {60.0f, 64.0f, 68.0f})
        g.drawLine(fw / 2.0f - 10.0f, y, fw / 2.0f + 10.0f, y, 1.2f);
}
} // namespace vf::ui
