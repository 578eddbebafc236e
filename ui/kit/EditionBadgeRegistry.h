#pragma once

#include "ui/kit/ProductLinkInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** Remembers where the "ZINDRA" edition badges sit on their owner, paints them, answers whether a
    point lies on one, shows the pointing hand over them and opens the edition page on a click.
    Message thread only. */
class EditionBadgeRegistry
{
public:
    using Launcher = std::function<void(const juce::URL&)>;

    explicit EditionBadgeRegistry(juce::Component& owner);

    /** Opens site addresses in the default browser unless replaced. */
    Launcher launcher = vf::ui::openSiteUrl;

    /** The edition page in both languages, always built by makeEditionUrl. */
    void setUrls(const ProductLinkInfo& info);
    const juce::String& getJapaneseLink() const noexcept { return japaneseLink; }
    const juce::String& getEnglishLink() const noexcept { return englishLink; }

    /** A badge on `component` at `area` in its coordinates. */
    void add(juce::Component& component, juce::Rectangle<int> area);
    void clear();

    /** Left and top edges inside, right and bottom edges outside; badges of destroyed
        components never hit. */
    bool hitTest(juce::Point<int> ownerPoint) const;
    /** True on a badge, also when no page opens: the click is consumed. */
    bool handleClick(const juce::MouseEvent& e);
    bool updateCursor(const juce::MouseEvent& e);
    void paint(juce::Graphics& g) const;

private:
    struct Badge
    {
        juce::WeakReference<juce::Component> component;
        juce::Rectangle<int> area;
    };

    juce::Point<int> toOwner(const juce::MouseEvent& e) const;

    juce::Component& owner;
    juce::String japaneseLink, englishLink;
    std::vector<Badge> badges;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EditionBadgeRegistry)
};
