#pragma once

#include "records/LfoPoint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vf::ui
{
/** Edits the drawn shape of one LFO in place: click on empty space adds a point (and drags it),
    points drag within their neighbours, the handle in the middle of a segment bends it, a double
    click deletes a point or straightens a segment. Without a list it only reads "RANDOM". */
class LfoEditorView : public juce::Component
{
public:
    explicit LfoEditorView(juce::Colour accentColour);

    // Written by the owner, which repaints after writing.
    std::vector<vf::synth::LfoPoint>* model = nullptr; // the edited curve; null: a random source is shown
    std::function<void()> onChange;                    // after every edit
    float playhead = -1.0f;                            // phase 0..1 of the playhead line; negative hides it

    const juce::Colour accent;
    int dragPoint = -1;      // the point pressed last
    int dragSegment = -1;    // the segment whose bend is being dragged
    float curveStart = 0.0f; // that segment's bend at the press
    float pressY = 0.0f;     // mouse y at the press of a bend drag

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    /** The inner area's size; the curve spans (8, 8) to (8 + W, 8 + H). */
    float innerWidth() const noexcept;
    float innerHeight() const noexcept;
    /** Where a curve point sits on screen. */
    juce::Point<float> toScreen(float x, float y) const noexcept;
    /** Index of the first point less than 8 px away, or -1. */
    int hitPoint(juce::Point<float> mouse) const;
    /** Index of the first segment whose bend handle is less than 7 px away, or -1. */
    int hitSegment(juce::Point<float> mouse) const;
    /** Where a segment's bend handle sits: its middle x, on the curve. */
    juce::Point<float> segmentHandle(int segment) const;

private:
    /** Mouse edits need an inner area to map positions into. */
    bool editable() const noexcept;
    void changed();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LfoEditorView)
};
} // namespace vf::ui
