#pragma once

#include "records/ExtraState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace vf::ui
{
/** The sixteen-step editor of the ARP / SEQ page: a strip of gate cells along the top (a click
    cycles play, rest, tie) and below it one lane of values (NOTE degree, VEL, X or Y) that clicks
    and drags paint. Edits the steps in place and reports each edit through onChange. */
class ArpStepView : public juce::Component
{
public:
    enum Lane
    {
        noteLane = 0,
        velocityLane,
        xLane,
        yLane
    };

    explicit ArpStepView(juce::Colour accentColour);

    // Written by the owner, which repaints after a change.
    std::array<ArpStep, ExtraState::numSteps>* steps = nullptr; // null: the view is inert
    int scaleIndex = 0;                                         // "seq_scale"
    int keyMode = 0;                                            // "seq_key_mode"
    int key = 0;                                                // "seq_key"
    int baseNote = 60;                                          // the note the labels are named from
    int hoverStep = -1; // the step under the mouse in the lane area; read by the hover text
    std::function<void()> onChange;
    int lane = xLane;
    int stepCount = 16;   // steps from here on are drawn dim, yet stay editable
    int currentStep = -1; // the step now playing, -1 when none
    const juce::Colour accent;
    bool draggingLane = false; // the current press started in the lane area

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    /** Writes the current lane's value for a position v (0 bottom .. 1 top) into a step. */
    void valueToLane(ArpStep& step, float v) const;

    /** The note a step plays in SEQ mode, named by pitch class with one arrow per octave above
        ("↑") or below ("↓") the degree-0 note. */
    juce::String makeStepNoteLabel(const ArpStep& step) const;

    /** The step a mouse x belongs to, 0..15. */
    int stepAt(float x) const noexcept;
    /** Height of the lane area below the gate strip. */
    float laneHeight() const noexcept;

    static constexpr int laneTop = 24;
    static constexpr int laneMouseTop = 22; // presses from here down edit the lane

private:
    void setValueFromMouse(juce::Point<float> mouse);
    void changed();
    void paintStep(juce::Graphics& g, int i, juce::Array<juce::Rectangle<float>>& occupied);
    void paintCaptions(juce::Graphics& g, const juce::Array<juce::Rectangle<float>>& occupied);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ArpStepView)
};
} // namespace vf::ui
