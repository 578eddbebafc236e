#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The help strip under the title row: shows the panel's message, else the help of the hovered
    component, else an idle text. It knows no text itself; the panel gives it providers. It takes
    no mouse clicks. Message thread only. */
class InfoBar : public juce::Component
{
public:
    struct TextProviders
    {
        std::function<juce::String(const juce::String& componentId)> hoverText;
        std::function<juce::String()> idleText;
    };

    explicit InfoBar(TextProviders providers);

    /** An empty id means nothing is hovered. Each setter re-resolves and repaints only on a change. */
    void setHoverId(const juce::String& id);
    /** The empty string clears the message. */
    void setMessage(const juce::String& text);
    void setFont(const juce::Font& font);

    void resolveText();

    const juce::String& getShownText() const noexcept { return shownText; }
    const juce::Font& getFont() const noexcept { return font; }

    void paint(juce::Graphics& g) override;

private:
    TextProviders providers;
    juce::String hoveredId;
    juce::String message;
    juce::String shownText;
    juce::Font font{11.5f};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InfoBar)
};
