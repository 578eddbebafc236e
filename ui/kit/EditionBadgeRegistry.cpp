/*
 * Keeps badge rectangles, each tied to a component through a weak reference, and tests pointer
 * positions against them in the owner's coordinates. handleClick and updateCursor convert the
 * event to the owner's pixel and call hitTest; handleClick then opens the link that useEnglish()
 * selects through launcher. paint draws only the badges registered on the owner itself.
 */
#include "ui/kit/EditionBadgeRegistry.h"

#include "core/InterfaceLanguage.h"
#include "ui/kit/PanelPainters.h"

#include <cmath>

EditionBadgeRegistry::EditionBadgeRegistry(juce::Component& owner_) : owner(owner_)
{
}

void EditionBadgeRegistry::setUrls(const ProductLinkInfo& info)
{
    japaneseLink = makeEditionUrl(info, false).toString(true);
    englishLink = makeEditionUrl(info, true).toString(true);
}

void EditionBadgeRegistry::add(juce::Component& component, juce::Rectangle<int> area)
{
    badges.push_back({&component, area});
}

void EditionBadgeRegistry::clear()
{
    badges.clear();
}

bool EditionBadgeRegistry::hitTest(juce::Point<int> ownerPoint) const
{
    for (const auto& badge : badges)
    {
        auto* component = badge.component.get();
        if (component == nullptr)
            continue;
        // Areas on other components are converted on each test, so they follow those components
        // when they move.
        const auto area = component == &owner ? badge.area : owner.getLocalArea(component, badge.area);
        if (area.contains(ownerPoint))
            return true;
    }
    return false;
}

juce::Point<int> EditionBadgeRegistry::toOwner(const juce::MouseEvent& e) const
{
    // The pixel the pointer is in: rounding would move a point half a pixel left of the badge onto it.
    const auto p = e.getEventRelativeTo(&owner).position;
    // floor maps x = -0.4 to -1, outside a badge that starts at 0, where rounding would give 0.
    return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
}

bool EditionBadgeRegistry::handleClick(const juce::MouseEvent& e)
{
    if (!hitTest(toOwner(e)))
        return false;
    // With both links empty, the click is still consumed without opening anything.
    if (japaneseLink.isNotEmpty() || englishLink.isNotEmpty())
    {
        const auto& link = useEnglish() ? englishLink : japaneseLink;
        // If the selected language's link is empty, nothing opens, even when the other link is
        // set.
        if (link.isNotEmpty() && launcher)
            launcher(juce::URL(link));
    }
    return true;
}

bool EditionBadgeRegistry::updateCursor(const juce::MouseEvent& e)
{
    const bool hit = hitTest(toOwner(e));
    owner.setMouseCursor(hit ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    return hit;
}

void EditionBadgeRegistry::paint(juce::Graphics& g) const
{
    for (const auto& badge : badges)
        if (badge.component.get() == &owner)
            drawEditionBadge(g, badge.area);
}
