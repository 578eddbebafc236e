#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vf::ui
{
/** A small display of the path along which a macro moves the VIREN point (x -1..1 left to right,
    y 0..1 bottom to top) and, when active, the point at the macro's value. Clicks pass through. */
class MacroTrailView : public juce::Component
{
public:
    MacroTrailView();

    /** Repaints only when the points, the current point or the active flag changed. */
    void setTrail(std::vector<juce::Point<float>>&& points, juce::Point<float> current, bool active);

    /** Where a pad point is drawn: the view does not clamp. */
    juce::Point<float> toView(juce::Point<float> padPoint) const;

    void paint(juce::Graphics& g) override;

    std::vector<juce::Point<float>> trail;
    juce::Point<float> current;
    bool active = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MacroTrailView)
};
} // namespace vf::ui
