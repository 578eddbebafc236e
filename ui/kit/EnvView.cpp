/*
 * Draws and edits one six-segment envelope (delay, attack, hold, decay, sustain, release) through
 * the "envN_" parameters of the tree, with N = envIndex + 1. computeLayout reads the current
 * parameter values on every call, sizes the segments and places three corner handles and three
 * curve handles; painting, hit testing and dragging all start from it. mouseDown picks a handle,
 * opens a change gesture on each of its parameters and stores their start values; mouseDrag
 * recomputes every value from the total offset since the press; mouseUp closes the gestures. A
 * double click resets a handle's parameters to their defaults.
 */
#include "ui/kit/EnvView.h"

#include "synth/EnvCurve.h"
#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/PanelPainters.h"

#include <cmath>

namespace vf::ui
{
namespace
{
// The parameters each handle edits, in target order.
const std::array<std::vector<const char*>, 6> handleNames{{
    {"attack"},
    {"decay", "sustain"},
    {"release"},
    {"curve_a"},
    {"curve_d"},
    {"curve_r"},
}};

juce::MouseCursor cursorFor(int handle)
{
    // Handles 0 and 2 change a time horizontally, handle 1 drags decay and sustain together, and
    // handles 3..5 change curves vertically.
    switch (handle)
    {
    case 0:
    case 2:
        return juce::MouseCursor::LeftRightResizeCursor;
    case 1:
        return juce::MouseCursor::DraggingHandCursor;
    case 3:
    case 4:
    case 5:
        return juce::MouseCursor::UpDownResizeCursor;
    default:
        return juce::MouseCursor::NormalCursor;
    }
}

void writePlain(juce::RangedAudioParameter& p, double plain)
{
    const auto& range = p.getNormalisableRange();
    // Snapping to a legal value limits an out-of-range drag to the parameter's range before
    // normalising.
    p.setValueNotifyingHost(range.convertTo0to1(range.snapToLegalValue(static_cast<float>(plain))));
}

// Segment indices: delay 0, attack 1, hold 2, decay 3, sustain 4, release 5.
constexpr int attackSeg = 1, decaySeg = 3, releaseSeg = 5;
} // namespace

EnvView::EnvView(juce::AudioProcessorValueTreeState& tree, juce::Colour accentColour)
    : accent(accentColour), parameters(tree)
{
}

juce::RangedAudioParameter* EnvView::parameter(const char* name) const
{
    // envIndex 0 with "attack" asks for "env1_attack".
    return parameters.getParameter("env" + juce::String(envIndex + 1) + "_" + name);
}

float EnvView::plain(const char* name) const
{
    // The raw value is the unnormalised one; a missing parameter reads as 0.
    if (auto* raw = parameters.getRawParameterValue("env" + juce::String(envIndex + 1) + "_" + name))
        return raw->load();
    return 0.0f;
}

bool EnvView::hasInnerBox() const noexcept
{
    // Sustain drags divide by the box height; a box without area cannot be edited.
    const auto layout = computeLayout();
    return layout.W > 0.0f && layout.H > 0.0f;
}

juce::Point<float> EnvView::Layout::pointOn(int segment, float t) const noexcept
{
    const float a = fromLevel[(size_t) segment], b = toLevel[(size_t) segment];
    // The level follows envCurve of t with the segment's curve amount, while x moves linearly with
    // t.
    const float level = a + (b - a) * vf::synth::envCurve(t, curve[(size_t) segment]);
    const float xs = startX[(size_t) segment], xe = endX[(size_t) segment];
    return {xs + t * (xe - xs), levelToY(level)};
}

EnvView::Layout EnvView::computeLayout() const
{
    Layout l;
    l.W = (float) juce::jmax(getWidth() - 20, 0);
    // 20 px of margin in each direction, and a further 14 px below for the letter row.
    l.H = (float) juce::jmax(juce::jmax(getHeight() - 20, 0) - 14, 0);

    const float times[] = {plain("delay"), plain("attack"), plain("hold"), plain("decay"), 0.0f, plain("release")};
    float timeSum = 0.0f;
    for (size_t i = 0; i < 6; ++i)
    {
        if (i == 4)
            continue;
        // The square root compresses long times, and + 0.04 keeps a zero time visible: 0.01 gives
        // 0.14 and 1 gives 1.04. Negative times count as 0.
        l.weights[i] = std::sqrt(juce::jmax(times[i], 0.0f)) + 0.04f;
        timeSum += l.weights[i];
    }
    // Sustain has no time, so it gets a quarter of the other five weights; total is 1.25 times
    // timeSum.
    l.weights[4] = timeSum / 4.0f;
    l.total = timeSum + l.weights[4];

    const float s = plain("sustain") / 100.0f;
    l.fromLevel = {0.0f, 0.0f, 1.0f, 1.0f, s, s};
    l.toLevel = {0.0f, 1.0f, 1.0f, s, s, 0.0f};
    // Hold and sustain are flat, so only attack, decay and release carry a curve.
    l.curve = {0.0f, plain("curve_a") / 100.0f, 0.0f, plain("curve_d") / 100.0f, 0.0f, plain("curve_r") / 100.0f};

    float u = 0.0f;
    for (size_t i = 0; i < 6; ++i)
    {
        // Segments are laid end to end across W in proportion to their weights.
        l.startX[i] = l.x0 + u * l.W / l.total;
        u += l.weights[i];
        l.endX[i] = l.x0 + u * l.W / l.total;
    }

    l.handles[0] = {l.endX[attackSeg], l.levelToY(1.0f)};
    l.handles[1] = {l.endX[decaySeg], l.levelToY(s)};
    l.handles[2] = {l.endX[releaseSeg], l.levelToY(0.0f)};
    l.handles[3] = l.pointOn(attackSeg, 0.5f);
    l.handles[4] = l.pointOn(decaySeg, 0.5f);
    l.handles[5] = l.pointOn(releaseSeg, 0.5f);
    return l;
}

int EnvView::hitTestHandle(juce::Point<float> p) const
{
    const auto l = computeLayout();
    for (int i = 0; i < 6; ++i)
        if (p.getDistanceFrom(l.handles[(size_t) i]) < (i < 3 ? 8.0f : 7.0f))
            return i;
    return -1;
}

void EnvView::setHover(int handle)
{
    // An unchanged hover does not reset the cursor or repaint.
    if (handle == hoverHandle)
        return;
    hoverHandle = handle;
    setMouseCursor(cursorFor(handle));
    repaint();
}

void EnvView::mouseMove(const juce::MouseEvent& e)
{
    setHover(hitTestHandle(e.position));
}

void EnvView::mouseExit(const juce::MouseEvent&)
{
    setHover(-1);
}

void EnvView::mouseDown(const juce::MouseEvent& e)
{
    // A box without area offers no handle, so no gesture opens.
    dragHandle = hasInnerBox() ? hitTestHandle(e.position) : -1;
    if (dragHandle < 0)
        return;
    dragTargets.clear();
    for (const char* name : handleNames[(size_t) dragHandle])
    {
        if (auto* p = parameter(name))
        {
            p->beginChangeGesture();
            const auto& range = p->getNormalisableRange();
            // The start value is read the same way writePlain writes: normalised, converted to
            // plain and snapped.
            const float start = range.snapToLegalValue(range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, p->getValue())));
            dragTargets.push_back({name, p, start});
        }
    }
    repaint();
}

void EnvView::mouseDrag(const juce::MouseEvent& e)
{
    if (dragHandle < 0 || dragTargets.empty())
        return;
    const auto l = computeLayout();
    if (!(l.W > 0.0f && l.H > 0.0f))
        return; // the view shrank to nothing under the mouse
    // Offsets are measured from the press point, so each event recomputes from startValue and
    // nothing accumulates.
    const int dx = juce::roundToInt(e.position.x - e.mouseDownPosition.x);
    const int dy = juce::roundToInt(e.position.y - e.mouseDownPosition.y);

    for (const auto& target : dragTargets)
    {
        const juce::String name(target.name);
        double value;
        if (name == "sustain")
            value = juce::jlimit(0.0, 100.0, 100.0 * (l.y0 + l.H - e.position.y) / l.H);
        else if (name == "curve_a")
            value = target.startValue - dy * 100.0 / 80.0;
        else if (name == "curve_d" || name == "curve_r")
            value = target.startValue + dy * 100.0 / 80.0;
        else // a time: 35 px to the right multiply it by e, starting from at least 5 ms
            value = juce::jmax(0.005, (double) target.startValue) * std::exp(dx / 35.0);
        writePlain(*target.parameter, value);
    }
    repaint();
}

void EnvView::mouseUp(const juce::MouseEvent&)
{
    for (const auto& target : dragTargets)
        target.parameter->endChangeGesture();
    dragTargets.clear();
    dragHandle = -1;
    repaint();
}

void EnvView::mouseDoubleClick(const juce::MouseEvent& e)
{
    const int handle = hasInnerBox() ? hitTestHandle(e.position) : -1;
    if (handle < 0)
        return;
    for (const char* name : handleNames[(size_t) handle])
    {
        if (auto* p = parameter(name))
        {
            p->beginChangeGesture();
            // getDefaultValue is normalised; each parameter gets its own gesture.
            p->setValueNotifyingHost(p->getDefaultValue());
            p->endChangeGesture();
        }
    }
    repaint();
}

void EnvView::paint(juce::Graphics& g)
{
    drawViewFrame(g, getLocalBounds().toFloat());
    const auto l = computeLayout();

    juce::Path curve;
    // The path starts at the box's bottom-left (level 0) and adds 24 line pieces per segment.
    curve.startNewSubPath(l.x0, l.y0 + l.H);
    for (int segment = 0; segment < 6; ++segment)
        for (int j = 1; j <= 24; ++j)
            curve.lineTo(l.pointOn(segment, (float) j / 24.0f));
    g.setColour(accent);
    g.strokePath(curve, juce::PathStrokeType(2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const auto active = [this](int handle) { return handle == dragHandle || handle == hoverHandle; };
    // Curve handles are drawn first, so the corner handles paint over them.
    for (int handle = 3; handle < 6; ++handle)
    {
        g.setColour(accent.withAlpha(active(handle) ? 1.0f : 0.55f));
        g.fillEllipse(juce::Rectangle<float>(7.0f, 7.0f).withCentre(l.handles[(size_t) handle]));
    }
    for (int handle = 0; handle < 3; ++handle)
    {
        const auto circle = juce::Rectangle<float>(9.0f, 9.0f).withCentre(l.handles[(size_t) handle]);
        g.setColour(juce::Colour(0xff06090cu));
        g.fillEllipse(circle);
        g.setColour(active(handle) ? juce::Colours::white : accent);
        g.drawEllipse(circle, 2.0f);
    }

    static const char* const letters[] = {"D", "A", "H", "D", "", "R"};
    g.setFont(OmbrivaleTheme::mono(12.0f));
    g.setColour(OmbrivaleTheme::textDim);
    for (size_t i = 0; i < 6; ++i)
    {
        // Skips sustain's empty letter and any segment no wider than 3% of the total.
        if (letters[i][0] == 0 || !(l.weights[i] > 0.03f * l.total))
            continue;
        g.drawText(letters[i],
                   juce::Rectangle<int>(juce::roundToInt(l.startX[i]), juce::roundToInt(l.y0 + l.H + 1.0f),
                                        juce::roundToInt(l.endX[i] - l.startX[i]), 14),
                   juce::Justification::centred, false);
    }
}
} // namespace vf::ui
