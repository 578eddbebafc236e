#pragma once

#include "ui/kit/ProductLinkInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ombrivale::hardware
{
/** An underlined text link of the editor header. A click (a press released inside without a
    drag) asks the URL factory for the address at that moment and hands it to the launcher. */
class HeaderLink : public juce::Component
{
public:
    using Launcher = std::function<void(const juce::URL&)>;
    using UrlFactory = std::function<juce::URL()>;

    HeaderLink(const juce::String& componentId, const juce::String& text, UrlFactory urlFactory);

    /** Opens site addresses in the default browser unless replaced. */
    Launcher launcher = vf::ui::openSiteUrl;
    juce::Colour linkColour;

    bool isHovered() const noexcept { return hovered; }

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    /** The link's font: the sans typeface at 12. */
    static juce::Font linkFont();

private:
    juce::String text;
    UrlFactory urlFactory;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HeaderLink)
};
} // namespace ombrivale::hardware
