// The editor in-process at every scale, on every page, with the preset browser closed and open:
// every visible control with an id lies inside the panel, and at its centre the component on top
// is the control itself (or a part of it), so nothing hides or swallows another's clicks.

#include "support/PresetBarPoints.h"
#include "support/UiTestHost.h"
#include "ui/editor/VirenFluxEditor.h"
#include "ui/editor/VirenFluxPanel.h"

#include <gtest/gtest.h>

namespace vf::test
{
namespace
{
const float scales[] = {0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.25f, 1.5f};
const char* const tabs[] = {"tab-osc", "tab-filter", "tab-env", "tab-lfo", "tab-mod", "tab-fx", "tab-play", "tab-arp"};
constexpr int headerHeight = 80;

void collectControls(juce::Component& c, std::vector<juce::Component*>& out)
{
    for (auto* child : c.getChildren())
    {
        if (child->getComponentID().isNotEmpty())
            out.push_back(child);
        collectControls(*child, out);
    }
}

/** Checks every showing control of the panel; with the browser open only what it leaves in
    view (the header) and the browser's own controls. */
void checkStop(juce::Component& panel, juce::Component* browser, const juce::String& stop)
{
    SCOPED_TRACE(stop.toStdString());
    std::vector<juce::Component*> controls;
    collectControls(panel, controls);
    const bool browserOpen = browser != nullptr && browser->isVisible();
    int checked = 0;
    for (auto* control : controls)
    {
        if (!control->isShowing())
            continue;
        const auto bounds = panel.getLocalArea(control->getParentComponent(), control->getBounds());
        const bool inBrowser = browserOpen && (control == browser || browser->isParentOf(control));
        if (browserOpen && !inBrowser && bounds.getBottom() > headerHeight)
            continue; // covered by the browser
        const auto id = control->getComponentID();
        EXPECT_TRUE(panel.getLocalBounds().contains(bounds)) << id << " " << bounds.toString();

        bool takesClicks = false, childrenTake = false;
        control->getInterceptsMouseClicks(takesClicks, childrenTake);
        if (!takesClicks || control == browser || bounds.isEmpty())
            continue; // views that leave clicks to what lies under them
        auto* hit = panel.getComponentAt(bounds.getCentre());
        EXPECT_TRUE(hit == control || control->isParentOf(hit))
            << id << " is covered at its centre by " << (hit != nullptr ? hit->getComponentID() : "nothing") << " ("
            << (hit != nullptr ? typeid(*hit).name() : "") << ")";
        ++checked;
    }
    EXPECT_GT(checked, 0);
}
} // namespace

TEST(EditorTour, EveryControlInsideThePanelAndOnTopAtItsCentreAtEveryScalePageAndBrowserState)
{
    UiTestHost host;
    for (const float scale : scales)
    {
        auto& panel = dynamic_cast<VirenFluxEditor&>(host.showEditor(scale)).getPanel();
        auto* browser = host.find("preset-browser");
        ASSERT_NE(browser, nullptr);
        for (const char* tab : tabs)
        {
            host.click(tab);
            checkStop(panel, browser, juce::String(tab) + " at " + juce::String(scale));
        }
        host.click(lcd);
        ASSERT_TRUE(browser->isVisible());
        checkStop(panel, browser, "browser at " + juce::String(scale));
        host.click(lcd);
        ASSERT_FALSE(browser->isVisible());
        host.clear();
    }
}
} // namespace vf::test
