// The preset bar and browser inside the main panel: the LCD opens and closes the browser over the
// panel below the header, and the bar's chevrons follow the list the browser shows.

#include "core/VirenFluxProcessor.h"
#include "support/UiTestHost.h"
#include "ui/editor/VirenFluxEditor.h"
#include "ui/editor/VirenFluxPanel.h"

#include <gtest/gtest.h>

namespace vf::test
{
namespace
{
// The bar sits at 400, 6, 864, 32; its LCD and ">" in panel coordinates.
const juce::Point<float> lcdCentre{950.0f, 22.0f};
const juce::Point<float> nextChevron{1141.0f, 22.0f};

class PanelPresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = &dynamic_cast<VirenFluxEditor&>(host.showEditor()).getPanel();
        browser = host.find("preset-browser");
        ASSERT_NE(browser, nullptr);
    }

    UiTestHost host;
    VirenFluxPanel* panel = nullptr;
    juce::Component* browser = nullptr;
};
} // namespace

TEST_F(PanelPresets, TheLcdTogglesTheBrowserOverThePanelBelowTheHeader)
{
    EXPECT_FALSE(browser->isVisible());
    host.click(lcdCentre);
    ASSERT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->getBounds(), juce::Rectangle<int>(0, 80, 1280, 764));
    EXPECT_TRUE(browser->hasKeyboardFocus(true));
    // It covers the pages, not the header: the bar stays reachable.
    auto* hit = panel->getComponentAt(juce::Point<int>(100, 600));
    EXPECT_TRUE(hit == browser || browser->isParentOf(hit));
    host.savePng("editor", "browser-open");

    host.click(lcdCentre);
    EXPECT_FALSE(browser->isVisible());

    host.click(lcdCentre);
    ASSERT_TRUE(browser->isVisible());
    host.click("browser-close");
    EXPECT_FALSE(browser->isVisible());

    host.click(lcdCentre);
    ASSERT_TRUE(browser->isVisible());
    host.key(juce::KeyPress::escapeKey);
    EXPECT_FALSE(browser->isVisible());
}

TEST_F(PanelPresets, TheChevronsFollowTheBrowsersFilteredListWhileItIsHidden)
{
    auto& bank = host.processor().presets;
    host.click(lcdCentre);
    host.click("browser-search");
    host.type("pad");
    host.pump(50);
    const auto shown = panel->presetListProvider();
    ASSERT_GE(shown.size(), 2u);
    for (int index : shown)
        EXPECT_TRUE(bank.getPresetName(index).containsIgnoreCase("pad"));

    host.key(juce::KeyPress::escapeKey);
    ASSERT_FALSE(browser->isVisible());
    EXPECT_EQ(panel->presetListProvider(), shown);

    host.click(nextChevron);
    const int first = bank.getCurrentIndex();
    EXPECT_NE(std::find(shown.begin(), shown.end(), first), shown.end());
    host.click(nextChevron);
    const int second = bank.getCurrentIndex();
    EXPECT_NE(second, first);
    EXPECT_NE(std::find(shown.begin(), shown.end(), second), shown.end());
}
} // namespace vf::test
