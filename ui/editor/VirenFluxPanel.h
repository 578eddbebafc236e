#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VirenFluxProcessor;

/** The main panel: every page, control and view of the editor, laid out on the 1280 x 844 base. */
class VirenFluxPanel : public juce::Component
{
public:
    explicit VirenFluxPanel(VirenFluxProcessor& processor);

    /** Called with the scale the user picked in the panel's scale box. */
    std::function<void(float)> onScaleChange;

    /** Shows the editor's current scale in the scale box without notifying. */
    void showScale(float scale);

    void paint(juce::Graphics& g) override;

private:
    VirenFluxProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VirenFluxPanel)
};
