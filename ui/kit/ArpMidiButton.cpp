/*
 * Turns a press and drag into an external file drag, at most once per press. mouseDown clears
 * dragStarted. mouseDrag waits until the press has moved more than 3 px and canDrag allows it,
 * then calls makeFile and passes an existing file to performDrag, and sets dragStarted so that
 * later drag events of the same press do nothing. paint asks draggable() to choose bright or dim
 * text and whether hovering lights the accent border; mouseEnter and mouseExit only flip hover and
 * repaint.
 */
#include "ui/kit/ArpMidiButton.h"

#include "ui/kit/OmbrivaleTheme.h"

namespace vf::ui
{
ArpMidiButton::ArpMidiButton(juce::Colour accentColour) :
    performDrag(
        [](const juce::File& file) {
            // The default drag offers the one file path with canMoveFiles false, so the drop
            // target may not move the file.
            juce::DragAndDropContainer::performExternalDragDropOfFiles({file.getFullPathName()}, false, nullptr,
                                                                       nullptr);
        }),
    accent(accentColour)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

juce::String ArpMidiButton::caption()
{
    return juce::CharPointer_UTF8("MIDI \xe2\x86\x92 DRAG TO DAW");
}

bool ArpMidiButton::draggable() const
{
    // No canDrag means no restriction; otherwise its answer decides.
    return !canDrag || canDrag();
}

void ArpMidiButton::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void ArpMidiButton::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void ArpMidiButton::mouseDown(const juce::MouseEvent&)
{
    // Each new press starts undragged, so it may start exactly one drag.
    dragStarted = false;
}

void ArpMidiButton::mouseDrag(const juce::MouseEvent& e)
{
    if (dragStarted || !makeFile)
        return;
    // Distance is in whole pixels: a move of 3 px is still treated as a click, and a move of 4 px
    // goes on.
    if (e.getDistanceFromDragStart() <= 3)
        return;
    if (canDrag && !canDrag())
        return;

    // The file is made now, from the settings and notes of this moment; a failed make lets the
    // next drag event of the press try again.
    const juce::File file = makeFile();
    // An empty path or a missing file counts as a failed make; dragStarted stays false.
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return;
    dragStarted = true;
    if (performDrag)
        performDrag(file);
}

void ArpMidiButton::paint(juce::Graphics& g)
{
    const bool canDragNow = draggable();
    const float w = (float) getWidth(), h = (float) getHeight();
    // Inset half a pixel so the 1 px border lands on pixel centres; the size is clamped at 0 for
    // components under 1 px.
    const juce::Rectangle<float> r(0.5f, 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f));

    g.setGradientFill(
        juce::ColourGradient(juce::Colour(0xff2a313au), 0.0f, 0.5f, juce::Colour(0xff181d23u), 0.0f, h - 0.5f, false));
    g.fillRoundedRectangle(r, 4.0f);
    g.setColour(hover && canDragNow ? accent : juce::Colour(0xff05070au));
    g.drawRoundedRectangle(r, 4.0f, 1.0f);

    g.setFont(OmbrivaleTheme::monoBold(12.0f));
    g.setColour(juce::Colour(canDragNow ? 0xfff0f0f0u : 0xff6b7280u));
    g.drawText(caption(), getLocalBounds(), juce::Justification::centred, false);
}
} // namespace vf::ui
