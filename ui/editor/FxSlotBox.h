#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vf::ui
{
/** One effect of the effects rack in the FX page's slot row: its caption, an on lamp in the
    top-right corner, its mix as a bar and a grip. A press in the lamp corner switches the effect,
    a press anywhere else selects it, and a horizontal drag of more than 12 px asks, on release,
    to move it by the dragged distance. The box never moves itself: the owner lays the row out. */
class FxSlotBox : public juce::Component
{
public:
    FxSlotBox(int unit, const juce::String& unitKey, const juce::String& unitCaption);
    ~FxSlotBox() override;

    const int unitIndex;
    const juce::String caption;
    bool selected = false; // the page shows this effect's controls
    bool unitOn = false;   // written by the owner's refresh, which repaints
    float mix = 1.0f;      // 0..1, likewise
    bool dragging = false; // a horizontal drag of more than 12 px is under way

    std::function<void(int unit)> onSelect;
    std::function<void(int unit)> onToggle;
    std::function<void(int unit, int distance)> onMove;

    /** Where a press toggles the effect rather than selecting it. */
    bool isInLampCorner(int x, int y) const noexcept;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    static int dragDistance(const juce::MouseEvent& e);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FxSlotBox)
};
} // namespace vf::ui
