/*
 * Edits an LFO shape held in a vector of points that the owner points model at. Points live on a
 * unit square that toScreen maps into the component. Each mouse edit changes the vector in place
 * and calls changed, which runs onChange and repaints. mouseDown sets either dragPoint or
 * dragSegment, and the drag that follows uses whichever is set. Insertion and drag limits keep the
 * points in x order, and paint samples the curve through evaluateLfoCurve.
 */
#include "ui/kit/LfoEditorView.h"

#include "synth/LfoCurve.h"
#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/PanelPainters.h"

#include <algorithm>

namespace vf::ui
{
namespace
{
// Margin on every side between the component edge and the plot. innerWidth and innerHeight take 16
// = 2 × inset off.
constexpr float inset = 8.0f;
}

LfoEditorView::LfoEditorView(juce::Colour accentColour) : accent(accentColour) {}

float LfoEditorView::innerWidth() const noexcept
{
    return (float) std::max(getWidth() - 16, 0);
}

float LfoEditorView::innerHeight() const noexcept
{
    return (float) std::max(getHeight() - 16, 0);
}

juce::Point<float> LfoEditorView::toScreen(float x, float y) const noexcept
{
    const float w = innerWidth(), h = innerHeight();
    // y is flipped so that 1 is at the top. For example, with h = 100, y = 0.25 maps to 8 + 100 -
    // 25 = 83.
    return {inset + w * x, inset + h - h * y};
}

bool LfoEditorView::editable() const noexcept
{
    // The drag code divides by the inner width and height, so editing stays off while either is 0.
    return model != nullptr && innerWidth() > 0.0f && innerHeight() > 0.0f;
}

int LfoEditorView::hitPoint(juce::Point<float> mouse) const
{
    if (model == nullptr)
        return -1;
    // The first point within 8 px wins, so among overlapping points the lower index is picked.
    for (size_t i = 0; i < model->size(); ++i)
        if (toScreen((*model)[i].x, (*model)[i].y).getDistanceFrom(mouse) < 8.0f)
            return (int) i;
    return -1;
}

juce::Point<float> LfoEditorView::segmentHandle(int segment) const
{
    const auto& points = *model;
    // Needs segment + 1 to be a valid index. The handle sits on the curve at the segment's middle
    // x, so it follows the bend.
    const float m = (points[(size_t) segment].x + points[(size_t) segment + 1].x) * 0.5f;
    return toScreen(m, vf::synth::evaluateLfoCurve(points, m));
}

int LfoEditorView::hitSegment(juce::Point<float> mouse) const
{
    if (model == nullptr)
        return -1;
    for (int j = 0; j + 1 < (int) model->size(); ++j)
        if (segmentHandle(j).getDistanceFrom(mouse) < 7.0f)
            return j;
    return -1;
}

void LfoEditorView::changed()
{
    if (onChange)
        onChange();
    repaint();
}

void LfoEditorView::mouseDown(const juce::MouseEvent& e)
{
    if (!editable())
        return;

    const auto mouse = e.position;
    // Points take precedence over segment handles.
    dragPoint = hitPoint(mouse);
    if (dragPoint >= 0)
    {
        dragSegment = -1;
        return;
    }

    dragSegment = hitSegment(mouse);
    if (dragSegment >= 0)
    {
        // The curve and y at the press are kept so the drag sets the curve from the total movement
        // instead of adding steps.
        curveStart = (*model)[(size_t) dragSegment].curve;
        pressY = mouse.y;
        repaint();
        return;
    }

    // A new point where the click fell, never on the cycle's ends; the press goes on dragging it.
    const float w = innerWidth(), h = innerHeight();
    // Keeping x within 0.001..0.999 means a new point never lands on the cycle's ends; y is
    // clamped to the square.
    const vf::synth::LfoPoint point{std::clamp((mouse.x - inset) / w, 0.001f, 0.999f),
                                    std::clamp((inset + h - mouse.y) / h, 0.0f, 1.0f), 0.0f};
    const auto at =
        std::find_if(model->begin(), model->end(), [&](const vf::synth::LfoPoint& p) { return p.x >= point.x; });
    // The point goes before the first point at or after its x, which keeps the order, and that
    // index becomes the dragged point.
    dragPoint = (int) (at - model->begin());
    model->insert(at, point);
    changed();
}

void LfoEditorView::mouseDrag(const juce::MouseEvent& e)
{
    if (!editable())
        return;

    auto& points = *model;
    const int n = (int) points.size();
    const auto mouse = e.position;

    if (dragSegment >= 0 && dragSegment + 1 < n)
    {
        auto& start = points[(size_t) dragSegment];
        // Dragging up adds curve on a rising segment and removes it on a falling one, 80 px per
        // unit. For example, curve 0 dragged 40 px up on a rising segment gives 0.5.
        const float sign = points[(size_t) dragSegment + 1].y >= start.y ? 1.0f : -1.0f;
        start.curve = std::clamp(curveStart + (pressY - mouse.y) * sign / 80.0f, -1.0f, 1.0f);
        changed();
        return;
    }

    // -1, set when the press hit nothing draggable, or an index outside the model does nothing.
    if (dragPoint < 0 || dragPoint >= n)
        return;

    const float w = innerWidth(), h = innerHeight();
    auto& point = points[(size_t) dragPoint];
    if (dragPoint > 0 && dragPoint < n - 1) // the cycle's first and last points keep their x
    {
        // The 0.001 gaps to the neighbours keep two points from sharing an x and keep the order.
        const float lower = points[(size_t) dragPoint - 1].x + 0.001f;
        const float upper = points[(size_t) dragPoint + 1].x - 0.001f;
        point.x = std::max(std::min((mouse.x - inset) / w, upper), lower);
    }
    point.y = std::clamp((inset + h - mouse.y) / h, 0.0f, 1.0f);
    changed();
}

void LfoEditorView::mouseUp(const juce::MouseEvent&)
{
    // Only a dragged segment is highlighted, so only it needs a repaint. dragPoint keeps its value
    // until the next press.
    if (dragSegment >= 0)
    {
        dragSegment = -1;
        repaint();
    }
}

void LfoEditorView::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!editable())
        return;

    const int n = (int) model->size();
    const int point = hitPoint(e.position);
    if (point >= 0)
    {
        // The end points cannot be removed, so a double click on one does nothing.
        if (point > 0 && point < n - 1)
        {
            model->erase(model->begin() + point);
            changed();
        }
        return;
    }

    const int segment = hitSegment(e.position);
    if (segment >= 0)
    {
        (*model)[(size_t) segment].curve = 0.0f;
        changed();
    }
}

void LfoEditorView::paint(juce::Graphics& g)
{
    drawViewFrame(g, getLocalBounds().toFloat());

    const float w = innerWidth(), h = innerHeight();
    if (h > 0.0f)
    {
        // Float rectangles: an integer one grows to whole device pixels under a fractional UI scale.
        g.setColour(juce::Colour(0x0dffffffu));
        for (int i = 1; i <= 7; ++i)
            g.fillRect(juce::Rectangle<float>((float) juce::roundToInt(inset + w * (float) i / 8.0f), inset, 1.0f, h));
    }

    // With no model, or an empty one, the view shows the word RANDOM instead of a shape.
    if (model == nullptr || model->empty())
    {
        g.setFont(OmbrivaleTheme::mono(12.0f));
        g.setColour(OmbrivaleTheme::textDim);
        g.drawText("RANDOM", getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    const auto& points = *model;
    juce::Path shape;
    for (int i = 0; i <= 200; ++i)
    {
        const float p = (float) i / 200.0f;
        // The curve is sampled 201 times, and the last sample is read at 0.999999 while still
        // drawn at x = 1.
        const auto at = toScreen(p, vf::synth::evaluateLfoCurve(points, std::min((double) p, 0.999999)));
        if (i == 0)
            shape.startNewSubPath(at);
        else
            shape.lineTo(at);
    }
    g.setColour(accent);
    g.strokePath(shape, juce::PathStrokeType(2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // Only the handle of the segment being dragged is drawn at full strength.
    for (int j = 0; j + 1 < (int) points.size(); ++j)
    {
        g.setColour(accent.withAlpha(j == dragSegment ? 1.0f : 0.55f));
        const auto at = segmentHandle(j);
        g.fillEllipse(at.x - 3.5f, at.y - 3.5f, 7.0f, 7.0f);
    }

    for (const auto& point : points)
    {
        const auto at = toScreen(point.x, point.y);
        const juce::Rectangle<float> dot(at.x - 4.5f, at.y - 4.5f, 9.0f, 9.0f);
        g.setColour(juce::Colour(0xff06090cu));
        g.fillEllipse(dot);
        g.setColour(accent);
        g.drawEllipse(dot, 2.0f);
    }

    // A negative playhead hides the marker; any other value is taken as a fraction of the width.
    if (playhead >= 0.0f)
    {
        g.setColour(OmbrivaleTheme::cyan.withAlpha((juce::uint8) 0x99));
        g.fillRect(juce::Rectangle<float>((float) juce::roundToInt(inset + w * playhead), inset, 1.0f, h));
    }
}
} // namespace vf::ui
