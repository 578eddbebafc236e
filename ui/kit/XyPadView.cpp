/*
 * Maps the mouse onto viren_x and viren_y and paints them back with a grid, captions, a listener's
 * head and a numeric readout. A press begins change gestures on both parameters, each drag writes
 * snapped plain values with host notification, and the release ends the gestures; gesturesOpen
 * keeps begin and end paired. Painting reads the current parameter values every time. When enabled
 * and given voice markers, it adds the owner's two side points and up to four note names.
 */
#include "ui/kit/XyPadView.h"

#include "core/ParameterText.h"
#include "ui/kit/OmbrivaleTheme.h"

#include <cmath>

namespace vf::ui
{
namespace
{
// This is the inset on each side of the drawing area; the inner area is the size less twice this,
// 32 px.
constexpr float margin = 16.0f;

// This is the plain, unnormalised value; an id the tree does not know reads as 0.
float plainValue(juce::AudioProcessorValueTreeState& tree, const char* id)
{
    if (auto* raw = tree.getRawParameterValue(id))
        return raw->load();
    return 0.0f;
}

void writePlain(juce::RangedAudioParameter* p, double plain)
{
    if (p == nullptr)
        return;
    const auto& range = p->getNormalisableRange();
    // The value is snapped to the range's legal value first, then normalised, because
    // setValueNotifyingHost takes a 0..1 value.
    p->setValueNotifyingHost(range.convertTo0to1(range.snapToLegalValue(static_cast<float>(plain))));
}
} // namespace

XyPadView::XyPadView(juce::AudioProcessorValueTreeState& tree) : parameters(tree) {}

juce::RangedAudioParameter* XyPadView::xParam() const
{
    return parameters.getParameter("viren_x");
}

juce::RangedAudioParameter* XyPadView::yParam() const
{
    return parameters.getParameter("viren_y");
}

bool XyPadView::hasInnerArea() const noexcept
{
    // The mouse maps through a division by the inner width and height.
    return getWidth() > 32 && getHeight() > 32;
}

juce::String XyPadView::noteName(int note)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The double modulo keeps the name index in 0..11 for negative notes: −1 gives "B" and octave
    // 0 − 1, so "B-1".
    return juce::String(names[((note % 12) + 12) % 12]) + juce::String(note / 12 - 1);
}

void XyPadView::mouseDown(const juce::MouseEvent& e)
{
    // Cleared first, so a press on a pad too small to map leaves no gesture marked open from an
    // earlier press.
    gesturesOpen = false;
    if (!hasInnerArea())
        return;
    gesturesOpen = true;
    for (auto* p : {xParam(), yParam()})
        if (p != nullptr)
            p->beginChangeGesture();
    // The press writes the value itself, so a click without movement already moves the point
    // there.
    mouseDrag(e);
}

void XyPadView::mouseDrag(const juce::MouseEvent& e)
{
    if (!gesturesOpen || !hasInnerArea())
        return;
    const double W = getWidth() - 32.0;
    const double H = getHeight() - 32.0;
    const double ex = e.position.x, ey = e.position.y;
    // The left inner edge (ex = 16) maps to −1 and the right edge to 1: with W = 200, ex = 116
    // gives 100/200·2 − 1 = 0. Clamping pins drags outside the pad to an edge.
    const double x = juce::jlimit(-1.0, 1.0, (ex - margin) / W * 2.0 - 1.0);
    // Screen y is flipped: the bottom inner edge (ey = 16 + H) gives 0 (near) and the top edge (ey
    // = 16) gives 1 (far).
    const double y = juce::jlimit(0.0, 1.0, (margin + H - ey) / H);
    // The parameters take pad units times 100, so x spans −100..100 and y spans 0..100; paint
    // divides by 100 again.
    writePlain(xParam(), x * 100.0);
    writePlain(yParam(), y * 100.0);
    repaint();
}

void XyPadView::mouseUp(const juce::MouseEvent&)
{
    if (!gesturesOpen)
        return;
    gesturesOpen = false;
    for (auto* p : {xParam(), yParam()})
        if (p != nullptr)
            p->endChangeGesture();
}

void XyPadView::mouseDoubleClick(const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

void XyPadView::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float W = (float) juce::jmax(w - 32, 0);
    const float H = (float) juce::jmax(h - 32, 0);
    const auto toScreen = [W, H](float px, float py) {
        // This inverts the mouse mapping: px −1..1 runs from the left to the right inner edge, and
        // py 0..1 runs from the bottom to the top.
        return juce::Point<float>(margin + (px + 1.0f) * 0.5f * W, margin + H - py * H);
    };

    // Grid.
    g.setColour(juce::Colour(0x0dffffffu));
    // Seven inner lines split each axis into eighths; the H and W checks skip them on a pad with
    // no inner area.
    for (int i = 1; i <= 7; ++i)
    {
        if (H > 0)
            g.drawVerticalLine(juce::roundToInt(margin + W * (float) i / 8.0f), margin, margin + H);
        if (W > 0)
            g.drawHorizontalLine(juce::roundToInt(margin + H * (float) i / 8.0f), margin, margin + W);
    }

    // Centre axis and the distance line at viren_y = 30.
    g.setColour(juce::Colour(0x1fffffffu));
    // The distance line sits at 30 % of the inner height up from the bottom, where py = 30.
    const int yLine = juce::roundToInt(margin + H - 0.3f * H);
    if (H > 0)
        g.drawVerticalLine(juce::roundToInt(margin + W / 2.0f), margin, margin + H);
    if (W > 0)
        g.drawHorizontalLine(yLine, margin, margin + W);

    // Captions.
    g.setFont(OmbrivaleTheme::mono(12.0f));
    g.setColour(OmbrivaleTheme::textDim);
    g.drawText("FAR", juce::Rectangle<int>(0, 0, w, 20), juce::Justification::centred, false);
    g.drawText("NEAR", juce::Rectangle<int>(8, 4, juce::jmax(w - 16, 0), juce::jmax(h - 8, 0)),
               juce::Justification::bottomLeft, false);
    const int sideWidth = juce::jmax(w - 16, 0);
    // L and R share one row, 16 px tall and w − 16 wide, just above the distance line.
    const juce::Rectangle<int> sideRow(w / 2 - sideWidth / 2, yLine - 17, sideWidth, 16);
    g.drawText("L", sideRow, juce::Justification::centredLeft, false);
    g.drawText("R", sideRow, juce::Justification::centredRight, false);

    // The listener's head, nose towards FAR.
    const float cx = margin + W / 2.0f, cy = margin + H + 9.0f;
    g.fillEllipse(cx - 9.0f, cy - 3.5f, 4.0f, 7.0f);
    g.fillEllipse(cx + 5.0f, cy - 3.5f, 4.0f, 7.0f);
    g.fillEllipse(cx - 6.0f, cy - 6.5f, 12.0f, 13.0f);
    juce::Path nose;
    nose.addTriangle(cx - 3.0f, cy - 6.0f, cx + 3.0f, cy - 6.0f, cx, cy - 10.0f);
    g.fillPath(nose);

    // Readout.
    const float px = plainValue(parameters, "viren_x");
    const float py = plainValue(parameters, "viren_y");
    const juce::Colour readout(0xffacb4bfu);
    // When disabled, the readout and the point dim, and the voice overlay below is skipped.
    g.setColour(enabled ? readout : readout.withAlpha((juce::uint8) 0x80));
    g.drawText("X " + valueToText("viren_x", px) + "  Y " + valueToText("viren_y", py),
               juce::Rectangle<int>(8, 0, 110, 20), juce::Justification::centredLeft, false);

    // The point.
    const juce::Colour pointColour(0xffe8e8e8u);
    g.setColour(pointColour.withAlpha(enabled ? 1.0f : 0.35f));
    const auto point = toScreen(px / 100.0f, py / 100.0f);
    g.fillEllipse(juce::Rectangle<float>(8.0f, 8.0f).withCentre(point));

    if (!enabled || voiceMarkers.empty())
        return;

    // Voice overlay: where the engine places the two sides, coloured by the loudest voice.
    float maxLevel = 0.0f;
    juce::StringArray names;
    for (const auto& marker : voiceMarkers)
    {
        maxLevel = juce::jmax(maxLevel, marker.level);
        // The names are the first four distinct ones in marker order; the same note in another
        // octave counts as distinct.
        if (names.size() < 4)
            names.addIfNotAlreadyThere(noteName(marker.note));
    }
    // The side colour moves from the point's colour toward cyan by the loudest marker level,
    // clamped to 0..1.
    const auto c = pointColour.interpolatedWith(OmbrivaleTheme::cyan, juce::jlimit(0.0f, 1.0f, maxLevel));
    const auto s0 = toScreen(sidePoints[0].x, sidePoints[0].y);
    const auto s1 = toScreen(sidePoints[1].x, sidePoints[1].y);
    const auto drawSide = [&g, c](juce::Point<float> s) {
        g.setColour(c.withAlpha((juce::uint8) 0x2e));
        g.fillEllipse(juce::Rectangle<float>(26.0f, 26.0f).withCentre(s));
        g.setColour(c);
        g.fillEllipse(juce::Rectangle<float>(14.0f, 14.0f).withCentre(s));
    };
    drawSide(s0);
    // The second side is drawn only when it is at least 1 px from the first, so two coinciding
    // sides are painted once.
    if (s0.getDistanceFrom(s1) >= 1.0f)
        drawSide(s1);

    // The label goes beside the right-hand side point; when both share an x, it goes beside s1.
    const auto labelAt = s0.x > s1.x ? s0 : s1;
    g.setColour(pointColour);
    g.drawText(names.joinIntoString(" "),
               juce::Rectangle<int>(juce::roundToInt(labelAt.x + 10.0f), juce::roundToInt(labelAt.y + 6.0f), 140, 16),
               juce::Justification::centredLeft, false);
}
} // namespace vf::ui
