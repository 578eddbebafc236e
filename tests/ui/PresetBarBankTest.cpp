/*
 * Uses the host processor's VfPresets as the bar's source, so each save and delete writes to or
 * removes a real file found by userFiles. saveByTyping does the whole naming step: click save,
 * check that the name editor replaced the LCD and has focus, type, end with Return or Escape, then
 * wait for the editor to close. Results are checked on the bank's current index and name and on
 * the LCD badge.
 */
#include "PresetBarFixture.h"

// The preset bar on the processor's own bank: saving by name, deleting, stepping, all by real
// clicks and keys; user presets land in the test's HOME.

using namespace vf::test;

namespace
{
struct PresetBarOnBank : PresetUiTest
{
    // This returns the processor's own bank rather than the fixture's fake.
    VfPresets& bank() { return host.processor().presets; }

    void saveByTyping(ombrivale::PresetBar& bar, const juce::String& text, int finalKey)
    {
        clickOn(bar.saveButton);
        ASSERT_TRUE(bar.nameEditor.isVisible());
        ASSERT_FALSE(bar.lcd.isVisible());
        ASSERT_TRUE(bar.nameEditor.hasKeyboardFocus(false));
        host.type(text);
        host.key(finalKey);
        // The wait lasts up to 1000 ms for the editor to close. The extra 50 ms pump lets the bar
        // finish updating after that.
        host.pumpUntil([&] { return !bar.nameEditor.isVisible(); }, 1000);
        host.pump(50);
    }
};
} // namespace

TEST_F(PresetBarOnBank, SaveTypedNameThenDeleteIt)
{
    auto& bar = showBar(&bank());
    EXPECT_FALSE(bar.deleteButton.isEnabled()); // the first factory preset is current

    // The spaces around the typed name are trimmed in the file name and the preset name; U01 is
    // the first user preset.
    saveByTyping(bar, "  Lead 1 ", juce::KeyPress::returnKey);
    EXPECT_TRUE(bar.lcd.isVisible());
    const auto files = userFiles(bank());
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].getFileName(), "Lead 1.vflux");
    EXPECT_EQ(bank().getCurrentPresetName(), "Lead 1");
    EXPECT_EQ(bar.lcd.getBadgeText(), "U01");
    EXPECT_TRUE(bar.deleteButton.isEnabled());

    clickOn(bar.deleteButton);
    ASSERT_TRUE(bar.confirmLabel.isVisible());
    // The prompt puts two spaces on each side of the quoted name.
    EXPECT_EQ(bar.confirmLabel.getText(), "DELETE  \"Lead 1\"  ?");
    clickOn(bar.yesButton);
    EXPECT_TRUE(userFiles(bank()).isEmpty());
    // After deleting, no preset is current: index -1 and badge "---".
    EXPECT_EQ(bank().getCurrentIndex(), -1);
    EXPECT_EQ(bar.lcd.getBadgeText(), "---");
    EXPECT_TRUE(bar.lcd.isVisible());
}

TEST_F(PresetBarOnBank, BlankNameOrEscapeSavesNothing)
{
    auto& bar = showBar(&bank());
    // A blank name and an Escape each save nothing, and the first factory preset stays current.
    saveByTyping(bar, "   ", juce::KeyPress::returnKey);
    EXPECT_TRUE(bar.lcd.isVisible());
    saveByTyping(bar, "Kept out", juce::KeyPress::escapeKey);
    EXPECT_TRUE(bar.lcd.isVisible());
    EXPECT_FALSE(bar.nameEditor.isVisible());
    EXPECT_TRUE(userFiles(bank()).isEmpty());
    EXPECT_EQ(bank().getCurrentIndex(), 0);
}

TEST_F(PresetBarOnBank, DeleteIsDisabledOnFactoryPresets)
{
    auto& bar = showBar(&bank());
    ASSERT_GT(bank().getNumFactoryPresets(), 2);
    // Loading factory preset 1 keeps delete disabled. Clicking it shows no prompt and the count
    // stays at the factory presets only.
    bank().loadPreset(1);
    EXPECT_FALSE(bar.deleteButton.isEnabled());
    clickOn(bar.deleteButton);
    EXPECT_FALSE(bar.confirmLabel.isVisible());
    EXPECT_EQ(bank().getNumFactoryPresets(), bank().getNumPresets());
}

TEST_F(PresetBarOnBank, ChevronsLoadNextAndPreviousWrapping)
{
    auto& bar = showBar(&bank());
    const int n = bank().getNumPresets();
    ASSERT_GT(n, 2);
    // Next from index 0 loads index 1, shown as badge F02. Prev from 0 wraps round to the last
    // preset.
    clickOn(bar.nextButton);
    EXPECT_EQ(bank().getCurrentIndex(), 1);
    EXPECT_EQ(bar.lcd.getBadgeText(), "F02");
    clickOn(bar.prevButton);
    EXPECT_EQ(bank().getCurrentIndex(), 0);
    clickOn(bar.prevButton);
    EXPECT_EQ(bank().getCurrentIndex(), n - 1);
}
