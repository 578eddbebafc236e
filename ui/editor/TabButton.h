#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vf::ui
{
/** One tab of the main panel's page area: a button face lit in the page's accent while its page
    shows, with the tab text centred on it. What a click does is up to the owner. */
class TabButton : public juce::Button
{
public:
    explicit TabButton(const juce::String& text);

    bool selected = false;
    juce::Colour accent{0xffc5f636};

    void paintButton(juce::Graphics& g, bool over, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TabButton)
};

/** A tab button whose name and text are the given text. */
std::unique_ptr<TabButton> makeTabButton(const juce::String& text);
} // namespace vf::ui
