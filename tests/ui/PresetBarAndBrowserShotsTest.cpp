/*
 * The fixture fills a bank with described factory presets and one user file, or fills the fake
 * source with twelve factory entries and one user entry. For every allowed scale it then shows the
 * widget afresh, drives it through its states with clicks, typing and keys, and saves one PNG per
 * state. Each state is set up from the previous one, so the steps in a scale's loop must keep
 * their order.
 */
#include "PresetBrowserFixture.h"

#include "core/InterfaceLanguage.h"
#include "ui/kit/UiScaleSettings.h"

// Review pictures of the preset bar and browser at every UI scale under build/ui-shots/presets/;
// the Japanese run of the UI tests takes the browser's in Japanese.

using namespace vf::test;

namespace
{
const std::vector<float>& scales()
{
    // The scales come from the UiScaleSettings singleton, so the shots follow whatever scales it
    // allows.
    return UiScaleSettings::instance().allowedScales;
}

PresetRecord described(const juce::String& name, const juce::String& category, const juce::String& description)
{
    // record gives a preset with name and category. Only the description is added here.
    auto r = record(name, category);
    r.description = description;
    return r;
}

struct PresetUiShots : PresetBrowserTest
{
    void makeDescribedBank()
    {
        writeUser("mine.vflux", "My Lead", "LEAD");
        // INIT has an empty category, so the bank also holds a preset outside every category
        // button.
        makeBank({described("INIT", "", "The plain starting sound."),
                  described("Saw Lead", "LEAD", "Two detuned saws through a bright filter."),
                  described("Deep Sub", "BASS", "A round sine sub with a short pluck of drive."),
                  described("Pad Warm", "PAD", "Slow strings drifting left to right across the room."),
                  described("Glass Pad", "PAD", "Glassy partials that circle the listener."),
                  described("Bell Tower", "BELL", "Struck metal, far away and high up."),
                  described("Acid Line", "ARP", "A squelching sixteenth line for the arpeggiator."),
                  described("Soft Keys", "KEYS", "Felt piano with a gentle tape wobble.")});
    }

    void browserShots()
    {
        // A new browser is shown for each scale, so no search or category carries over between
        // scales.
        for (float scale : scales())
        {
            auto& browser = showBrowser(1280, 600, scale);
            host.savePng("presets", "browser-all");

            host.click(centreOfCategory(browser, "PAD"));
            host.savePng("presets", "browser-category");

            // ALL is chosen again before searching so the no-match shot searches the whole bank.
            host.click(centreOfCategory(browser, "ALL"));
            browser.searchBox.setText("zzz", true);
            // The pump lets the browser apply the new search text before the shot.
            host.pump(30);
            host.savePng("presets", "browser-no-match");

            browser.searchBox.setText({}, true);
            host.pump(30);
            host.move(centreOfCell(browser, 4));
            // Hovering the fifth cell must set hoverIndex to that cell's preset index, taken
            // through visibleIndices.
            EXPECT_EQ(browser.hoverIndex, browser.visibleIndices[4]);
            host.savePng("presets", "browser-hover");
        }
    }
};
} // namespace

TEST_F(PresetUiShots, BarStatesAtEveryScale)
{
    if (!useEnglish())
        GTEST_SKIP() << "the bar's texts are English only: its pictures come from the English run";
    // There are twelve factory entries (indices 0..11) and one user entry, so index 12 is "Lead
    // 1".
    for (int i = 0; i < 12; ++i)
        fake.factory.push_back({"Factory " + juce::String(i + 1), ""});
    fake.user = {{"Lead 1", ""}};
    for (float scale : scales())
    {
        fake.current = 6;
        fake.currentName = "Glass Cathedral";
        // The flags are reset on each pass because the previous scale left them set.
        fake.modified = fake.editionTag = false;
        auto& bar = showBar(&fake, 560, 40, scale);
        host.savePng("presets", "bar-normal");

        fake.modified = true;
        // The pump gives the bar time to show the modified state before the shot.
        host.pump(200);
        host.savePng("presets", "bar-modified");

        fake.editionTag = true;
        host.pump(200);
        host.savePng("presets", "bar-edition-tag");

        clickOn(bar.saveButton);
        host.type("Lead 1");
        host.savePng("presets", "bar-naming");
        // Escape cancels the naming, so nothing is saved before the delete shots.
        host.key(juce::KeyPress::escapeKey);
        host.pump(30);

        fake.current = 12;
        fake.currentName = "Lead 1";
        // refresh makes the bar pick up the user preset as current, so delete can open its
        // confirmation.
        bar.refresh();
        clickOn(bar.deleteButton);
        EXPECT_TRUE(bar.confirmLabel.isVisible());
        host.savePng("presets", "bar-confirming");
    }
}

TEST_F(PresetUiShots, BrowserAtEveryScale)
{
    makeDescribedBank();
    // This browser only checks the placeholder text in the current language. browserShots shows
    // its own browser for the shots.
    vf::ui::PresetBrowser browser(bank.get());
    EXPECT_EQ(browser.searchBox.getTextToShowWhenEmpty(),
              useEnglish() ? juce::String("Search by name") : juce::String(juce::CharPointer_UTF8("名前で探す")));
    browserShots();
}
