/*
 * Draws a macro's trail as a violet polyline over a faint centre cross, mapping pad coordinates (x
 * -1..1, y 0..1) into the view inside a 6 px margin, and a dot at the current point while active.
 * setTrail replaces all three fields at once and is the only method that repaints.
 */
#include "ui/kit/MacroTrailView.h"

#include "ui/kit/OmbrivaleTheme.h"

namespace vf::ui
{
MacroTrailView::MacroTrailView()
{
    // The view itself takes no clicks, so they reach what lies beneath it.
    setInterceptsMouseClicks(false, true);
}

void MacroTrailView::setTrail(std::vector<juce::Point<float>>&& points, juce::Point<float> newCurrent, bool newActive)
{
    // The vectors compare element by element, so an unchanged trail costs no repaint.
    if (points == trail && newCurrent == current && newActive == active)
        return;
    trail = std::move(points);
    current = newCurrent;
    active = newActive;
    repaint();
}

juce::Point<float> MacroTrailView::toView(juce::Point<float> p) const
{
    const float wt = juce::jmax(static_cast<float>(getWidth()) - 12.0f, 0.0f);
    const float ht = juce::jmax(static_cast<float>(getHeight()) - 12.0f, 0.0f);
    // For a 112 px width, wt is 100: x = -1 lands at 6, x = 0 at 56, x = 1 at 106; y = 0 lands at
    // the bottom margin and y = 1 at the top one.
    return {6.0f + wt * (p.x + 1.0f) / 2.0f, 6.0f + ht - ht * p.y};
}

void MacroTrailView::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.setColour(juce::Colour(0x14ffffff));
    const int cx = juce::roundToInt(w / 2.0), cy = juce::roundToInt(h / 2.0);
    if (h - 8 > 0)
        g.fillRect(cx, 4, 1, h - 8);
    if (w - 8 > 0)
        g.fillRect(4, cy, w - 8, 1);

    // A line needs two points, so a shorter trail shows a dash instead.
    if (trail.size() < 2)
    {
        g.setColour(OmbrivaleTheme::textDim);
        g.setFont(OmbrivaleTheme::mono(12.0f));
        g.drawText("-", getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    juce::Path path;
    path.startNewSubPath(toView(trail.front()));
    for (size_t i = 1; i < trail.size(); ++i)
        path.lineTo(toView(trail[i]));
    g.setColour(OmbrivaleTheme::violet);
    g.strokePath(path, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (active)
    {
        const auto c = toView(current);
        g.fillEllipse(c.x - 3.5f, c.y - 3.5f, 7.0f, 7.0f);
    }
}
} // namespace vf::ui
