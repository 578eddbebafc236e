/*
 * Edits sixteen arpeggiator steps in place. A press above laneMouseTop cycles the gate of the step
 * under x. A press below it, and the drag that follows, maps y to a value from 0 at the bottom to
 * 1 at the top, and valueToLane writes that value into the current lane's field; a double click in
 * the lane writes that lane's default. Every edit goes through changed(), which calls onChange and
 * then repaints. paint draws the frame and a reference line, then each step's gate cell, value
 * mark and note label, collecting their boxes so that paintCaptions can place the lane captions
 * where they do not overlap.
 */
#include "ui/kit/ArpStepView.h"

#include "arp/ArpEngine.h"
#include "arp/ArpScales.h"
#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/PanelPainters.h"

#include <algorithm>
#include <cmath>

namespace vf::ui
{
namespace
{
// Colour and top and bottom captions of one lane, indexed by the Lane value.
struct LaneLook
{
    juce::uint32 colour;
    const char* topCaption;
    const char* bottomCaption;
};

constexpr LaneLook laneLooks[] = {
    {0xff36d6e7u, "HIGH", "LOW"},
    {0xffc5f636u, "100", ""},
    {0xff5aa2ecu, "R", "L"},
    {0xfff5a623u, "FAR", "NEAR"},
};

const LaneLook& lookOf(int lane) noexcept
{
    // Clamping makes an out-of-range lane use the nearest look instead of reading outside the
    // table.
    return laneLooks[std::clamp(lane, 0, 3)];
}

juce::uint8 scaledAlpha(float alpha255) noexcept
{
    // Rounds and caps at 255; the callers pass an alpha multiplied by factors of at most 1.
    return (juce::uint8) std::min(255, juce::roundToInt(alpha255));
}

// Indexed by pitch class 0..11.
const char* const noteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
} // namespace

ArpStepView::ArpStepView(juce::Colour accentColour) : accent(accentColour) {}

float ArpStepView::laneHeight() const noexcept
{
    // The gate strip takes the top laneTop (24) px; the lane gets the rest, or 0 if the view is
    // that short or shorter.
    return (float) std::max(getHeight() - laneTop, 0);
}

int ArpStepView::stepAt(float x) const noexcept
{
    // Each step is width/16 wide: at width 320, x = 45 gives 2.25, which is step 2. x outside the
    // view clamps to 0 or 15. Callers check for width > 0 first.
    return std::clamp((int) (x * 16.0f / (float) getWidth()), 0, 15);
}

void ArpStepView::valueToLane(ArpStep& step, float v) const
{
    v = std::clamp(v, 0.0f, 1.0f);
    switch (lane)
    {
    case noteLane:
        // v from 0 to 1 spans the 22 degrees -7..14; v = 1/3 gives 7 - 7 = degree 0.
        step.deg = (int) std::nearbyint(v * 21.0f) - 7; // halves to the even degree
        break;
    case velocityLane:
        // Floored at 0.01, so the bottom of the lane still gives a non-zero velocity.
        step.vel = std::min(std::max(v, 0.01f), 1.0f);
        break;
    case xLane:
        // 0..1 maps to -1..1, so the middle of the lane is 0.
        step.x = std::clamp(2.0f * v - 1.0f, -1.0f, 1.0f);
        break;
    case yLane:
        step.y = std::clamp(2.0f * v - 1.0f, -1.0f, 1.0f);
        break;
    default:
        break;
    }
}

juce::String ArpStepView::makeStepNoteLabel(const ArpStep& step) const
{
    // m is the degree-0 note; n is the step's note, including its octave shift.
    const int m = vf::synth::noteForScaleStep(baseNote, 0, scaleIndex, keyMode, key);
    const int n = vf::synth::noteForScaleStep(baseNote, step.deg, scaleIndex, keyMode, key) + 12 * step.oct;
    // The double modulo keeps negative notes in 0..11: n = -1 gives 11, which is "B".
    juce::String label(noteNames[((n % 12) + 12) % 12]);
    // floor counts whole octaves from m: n - m = -1 gives -1 (one down arrow), and n - m = 11
    // gives 0 (no arrow).
    const int octaves = (int) std::floor((double) (n - m) / 12.0);
    const juce::String arrow = octaves > 0 ? juce::String(juce::CharPointer_UTF8("\xe2\x86\x91"))
                                           : juce::String(juce::CharPointer_UTF8("\xe2\x86\x93"));
    for (int k = 0; k < std::abs(octaves); ++k)
        label << arrow;
    return label;
}

void ArpStepView::changed()
{
    if (onChange)
        onChange();
    repaint();
}

void ArpStepView::setValueFromMouse(juce::Point<float> mouse)
{
    // A view without a lane area (24 px tall or less) has no values to map a position to.
    const float h = laneHeight();
    if (h <= 0.0f)
        return;
    // v = (laneTop + h - y) / h: with h = 100 and y = 74, v is (124 - 74) / 100 = 0.5. Positions
    // above or below the lane clamp in valueToLane.
    valueToLane((*steps)[(size_t) stepAt(mouse.x)], (h + (float) laneTop - mouse.y) / h);
    changed();
}

void ArpStepView::mouseMove(const juce::MouseEvent& e)
{
    // Hover is tracked only in the lane area; -1 elsewhere.
    hoverStep = e.position.y >= (float) laneMouseTop && getWidth() > 0 ? stepAt(e.position.x) : -1;
}

void ArpStepView::mouseExit(const juce::MouseEvent&)
{
    hoverStep = -1;
}

void ArpStepView::mouseDown(const juce::MouseEvent& e)
{
    if (steps == nullptr || getWidth() <= 0)
        return;

    // laneMouseTop sits 2 px above laneTop, so presses just above the lane edit it. The choice
    // holds for the whole press, so the drag edits the lane only if the press began there.
    draggingLane = e.position.y >= (float) laneMouseTop;
    if (draggingLane)
    {
        setValueFromMouse(e.position);
        return;
    }

    auto& step = (*steps)[(size_t) stepAt(e.position.x)];
    // The gate cycles 0, 1, 2, 0; the outer + 3 and % 3 bring a negative gate back into 0..2.
    step.gate = (((step.gate + 1) % 3) + 3) % 3; // play, rest, tie, play
    changed();
}

void ArpStepView::mouseDrag(const juce::MouseEvent& e)
{
    if (steps != nullptr && draggingLane && getWidth() > 0)
        setValueFromMouse(e.position);
}

void ArpStepView::mouseDoubleClick(const juce::MouseEvent& e)
{
    // Does nothing in the gate strip or when there is no lane area.
    if (steps == nullptr || getWidth() <= 0 || laneHeight() <= 0.0f || e.position.y < (float) laneMouseTop)
        return;

    // Defaults per lane in lane position v: note 1/3 gives degree 0, velocity 1.0 gives full, and
    // X and Y 0.5 give 0.
    const float defaults[] = {1.0f / 3.0f, 1.0f, 0.5f, 0.5f};
    valueToLane((*steps)[(size_t) stepAt(e.position.x)], defaults[std::clamp(lane, 0, 3)]);
    changed();
}

void ArpStepView::paint(juce::Graphics& g)
{
    if (steps == nullptr)
        return;

    const float w = (float) getWidth();
    const float h = laneHeight();
    const float top = (float) laneTop;
    drawViewFrame(g, {0.0f, top, w, h});

    // The reference line is the middle for X and Y, the degree-0 height for notes ((0 + 7) / 21 =
    // 1/3 above the bottom), and 3 px above the bottom for velocity.
    float lineY = top + h * 0.5f;
    if (lane == noteLane)
        lineY = top + h - h / 3.0f;
    else if (lane == velocityLane)
        lineY = top + h - 3.0f;
    // Skipped when the view is 8 px wide or narrower.
    if (w - 8.0f > 0.0f)
    {
        g.setColour(juce::Colour(0x1fffffffu));
        g.fillRect(juce::Rectangle<float>(4.0f, (float) juce::roundToInt(lineY), w - 8.0f, 1.0f));
    }

    g.setFont(OmbrivaleTheme::mono(12.0f));
    // Boxes of the marks and labels already drawn; captions avoid them.
    juce::Array<juce::Rectangle<float>> occupied;
    for (int i = 0; i < ExtraState::numSteps; ++i)
        paintStep(g, i, occupied);
    paintCaptions(g, occupied);
}

void ArpStepView::paintStep(juce::Graphics& g, int i, juce::Array<juce::Rectangle<float>>& occupied)
{
    const ArpStep& step = (*steps)[(size_t) i];
    const float w = (float) getWidth();
    const float h = laneHeight();
    const float top = (float) laneTop;
    const float bottom = top + h;
    const float cw = w / 16.0f;

    const bool playing = i == currentStep;
    const bool active = i < stepCount;
    // Steps from stepCount on are drawn at 0.25, the playing step at 1 and the others at 0.7.
    const float a = !active ? 0.25f : (playing ? 1.0f : 0.7f);
    const juce::Colour base = playing ? accent : juce::Colour(0xff8b95a5u);

    // Gate cell.
    juce::Colour cell = juce::Colour(0xff151a20u);
    // Any other gate keeps the dark cell colour.
    if (step.gate == vf::synth::gatePlay)
        cell = base;
    else if (step.gate == vf::synth::gateTie)
        cell = base.withMultipliedBrightness(0.5f);
    // Scales the cell's own alpha by the step's alpha.
    cell = cell.withAlpha(scaledAlpha((float) cell.getAlpha() * a));
    const juce::Rectangle<float> cellArea((float) i * cw + 2.0f, 0.0f, cw - 4.0f, 20.0f);
    g.setColour(cell);
    g.fillRoundedRectangle(cellArea, 3.0f);
    g.setColour(juce::Colour(playing ? 0xfff0f0f0u : 0xff05070au));
    g.drawRoundedRectangle(cellArea, 3.0f, playing ? 1.5f : 1.0f);
    if (step.gate == vf::synth::gateTie)
    {
        // The colour constant carries alpha 0; withAlpha replaces it with the step's alpha.
        g.setColour(juce::Colour(0x00f0f0f0u).withAlpha(scaledAlpha(255.0f * a)));
        g.drawText("TIE", cellArea, juce::Justification::centred, false);
    }

    // Lane value.
    float valueY = bottom - (step.x * 0.5f + 0.5f) * h;
    if (lane == noteLane)
        valueY = bottom - ((float) (step.deg + 7) / 21.0f) * h;
    else if (lane == velocityLane)
        valueY = bottom - step.vel * h;
    else if (lane == yLane)
        valueY = bottom - (step.y * 0.5f + 0.5f) * h;

    const juce::Colour laneColour(lookOf(lane).colour);
    g.setColour(laneColour.withAlpha(scaledAlpha(255.0f * (playing ? 1.0f : 0.85f) * a)));
    const float barX = (float) i * cw + 4.0f;
    const float barW = cw - 8.0f;
    juce::Rectangle<float> mark;
    if (lane == noteLane)
    {
        mark = {barX, valueY - 3.0f, barW, 6.0f};
    }
    else
    {
        const float line = lane == velocityLane ? bottom - 3.0f : top + h * 0.5f;
        // Non-note lanes draw a bar from the reference line to the value, at least 1 px tall; the
        // note lane draws a 6 px marker centred on the value.
        mark = {barX, std::min(valueY, line), barW, std::max(std::abs(line - valueY), 1.0f)};
    }
    g.fillRect(mark);
    // Grown 1 px up and down so captions keep a gap from the marks.
    occupied.add(mark.expanded(0.0f, 1.0f));

    if (lane == noteLane)
    {
        // The label goes below a mark in the upper half and above one in the lower half, so it
        // stays inside the lane.
        const bool upperHalf = valueY <= top + h * 0.5f;
        const juce::Rectangle<float> labelBox(barX, upperHalf ? valueY + 4.0f : valueY - 20.0f, barW, 14.0f);
        g.setColour(juce::Colour(0x00c8c4cfu).withAlpha(scaledAlpha(255.0f * a)));
        g.drawText(makeStepNoteLabel(step), labelBox, juce::Justification::centred, false);
        occupied.add(labelBox);
    }
}

void ArpStepView::paintCaptions(juce::Graphics& g, const juce::Array<juce::Rectangle<float>>& occupied)
{
    const float w = (float) getWidth();
    const float top = (float) laneTop;
    const float h = laneHeight();
    const auto& look = lookOf(lane);

    // Empty captions are skipped. The left corner is tried first, then the right; when both
    // overlap, the caption is not drawn.
    auto place = [&](const char* caption, float y)
    {
        if (*caption == 0)
            return;
        auto overlaps = [&](const juce::Rectangle<float>& box)
        {
            for (const auto& r : occupied)
                if (r.intersects(box))
                    return true;
            return false;
        };
        const juce::Rectangle<float> left(4.0f, y, 40.0f, 14.0f);
        const juce::Rectangle<float> right(w - 44.0f, y, 40.0f, 14.0f);
        if (!overlaps(left))
            g.drawText(caption, left, juce::Justification::centredLeft, false);
        else if (!overlaps(right))
            g.drawText(caption, right, juce::Justification::centredRight, false);
    };

    g.setColour(OmbrivaleTheme::textDim);
    place(look.topCaption, top + 1.0f);
    // The bottom caption box is 14 px tall, ending 1 px above the lane's bottom.
    place(look.bottomCaption, top + h - 15.0f);
}
} // namespace vf::ui
