/*
 * describe turns a PopupMenu into lines of text, so whole menu layouts can be compared with one
 * StringArray. From these, factory items carry IDs from 1 (index + 1) and user items from 1001,
 * Export and Import are 2001 and 2002, and pack deletion starts at 3001. Factory presets with a
 * group are gathered into one submenu placed where the group first appears; presets with no group
 * keep their own position. handleMenuResult is also driven with IDs outside those ranges to check
 * that nothing happens.
 */
#include "PresetBarFixture.h"

// The preset menu built from a fake source, its results, and one menu opened and chosen from
// for real.

using namespace vf::test;

namespace
{
/** One menu line: "header:", "sep", "sub:<name>[*]" with its items nested, or "<id> <text>[*]"
    (* = ticked). */
juce::StringArray describe(const juce::PopupMenu& menu)
{
    // describe recurses into submenus itself and indents their lines by two spaces per level.
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        const juce::String tick = item.isTicked ? "*" : "";
        if (item.isSectionHeader)
            lines.add("header:" + item.text);
        else if (item.isSeparator)
            lines.add("sep");
        else if (item.subMenu != nullptr)
        {
            lines.add("sub:" + item.text + tick);
            for (const auto& line : describe(*item.subMenu))
                lines.add("  " + line);
        }
        else
            lines.add(juce::String(item.itemID) + " " + item.text + tick);
    }
    return lines;
}
} // namespace

TEST_F(PresetUiTest, MenuGroupsFactoryPresetsWhereverTheirGroupOccurs)
{
    // BASS occurs at indices 0 and 2, so both go into one BASS submenu in first place, ahead of
    // "Odd". That submenu is ticked because current index 2 lies inside it.
    fake.factory = {{"Sub", "BASS"}, {"Odd", ""}, {"Reese", "BASS"}, {"Saw", "LEAD"}, {"Lone", ""}};
    fake.user = {{"Mine", ""}, {"Other", ""}};
    fake.current = 2;
    ombrivale::PresetBar bar(&fake);
    EXPECT_EQ(describe(bar.buildPresetMenu()),
              juce::StringArray({"header:FACTORY", "sub:BASS*", "  1 F01  Sub", "  3 F03  Reese*", "2 F02  Odd",
                                 "sub:LEAD", "  4 F04  Saw", "5 F05  Lone", "sep", "header:USER", "1001 U01  Mine",
                                 "1002 U02  Other", "sep", "2001 Export current...", "2002 Import..."}));
    // menuGroupNames lists the groups in order of first appearance and leaves out ungrouped
    // presets.
    EXPECT_EQ(bar.menuGroupNames, juce::StringArray({"BASS", "LEAD"}));

    // A ticked user preset; no export without canExportCurrent.
    fake.current = 6;
    fake.canExport = false;
    const auto lines = describe(bar.buildPresetMenu());
    EXPECT_TRUE(lines.contains("1002 U02  Other*"));
    EXPECT_FALSE(lines.contains("2001 Export current..."));
    EXPECT_TRUE(lines.contains("2002 Import..."));
}

TEST_F(PresetUiTest, MenuWithoutUserPresetsOrAnyPreset)
{
    ombrivale::PresetBar bar(&fake);
    // With no presets only the FACTORY header remains. The USER section is left out and the file
    // items follow a separator.
    EXPECT_EQ(describe(bar.buildPresetMenu()),
              juce::StringArray({"header:FACTORY", "sep", "2001 Export current...", "2002 Import..."}));
    fake.files = false;
    // Without file import and export the separator and both file items disappear.
    EXPECT_EQ(describe(bar.buildPresetMenu()), juce::StringArray({"header:FACTORY"}));

    fake.factory = {{"A", ""}, {"B", ""}};
    EXPECT_EQ(describe(bar.buildPresetMenu()), juce::StringArray({"header:FACTORY", "1 F01  A", "2 F02  B"}));
}

TEST_F(PresetUiTest, MenuIdsStayInTheirRanges)
{
    // These counts go past both ID ranges: only 1000 factory IDs (1..1000) and 999 user IDs
    // (1001..1999) exist.
    fake.factory.resize(1002, {"F", ""});
    fake.user.resize(1001, {"U", ""});
    ombrivale::PresetBar bar(&fake);
    int factoryItems = 0, userItems = 0, maxId = 0;
    const auto menu = bar.buildPresetMenu(); // the iterator keeps a reference: the menu must outlive it
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const int id = it.getItem().itemID;
        factoryItems += id >= 1 && id <= 1000 ? 1 : 0;
        userItems += id >= 1001 && id <= 1999 ? 1 : 0;
        // IDs of 2000 and above are left out, so the largest preset ID found must be 1999.
        maxId = juce::jmax(maxId, id < 2000 ? id : 0);
    }
    EXPECT_EQ(factoryItems, 1000);
    EXPECT_EQ(userItems, 999);
    EXPECT_EQ(maxId, 1999);
}

TEST_F(PresetUiTest, MenuResultsLoadOrAskForGroupDeletion)
{
    fake.factory = {{"Sub", "BASS"}, {"Saw", "LEAD"}};
    fake.user = {{"Mine", ""}};
    fake.groupsDeletable = true;
    auto& bar = showBar();
    // With deletable groups, each pack submenu ends with a separator and a delete item. BASS gets
    // 3001 and LEAD 3002.
    const auto lines = describe(bar.buildPresetMenu());
    EXPECT_TRUE(lines.contains("  sep"));
    EXPECT_TRUE(lines.contains("  3001 Delete this pack..."));
    EXPECT_TRUE(lines.contains("  3002 Delete this pack..."));

    // Dismissal (0), negative IDs and IDs between or past the used ranges do nothing.
    for (int id : {0, -1, 2000, 2003, 2999, 3000, 3003})
        bar.handleMenuResult(id);
    EXPECT_TRUE(fake.loaded.empty());
    EXPECT_FALSE(bar.confirmLabel.isVisible());

    // ID 2 loads factory index 1. ID 1001 loads index 2, the first user preset after two factory
    // ones.
    bar.handleMenuResult(2);
    bar.handleMenuResult(1001);
    EXPECT_EQ(fake.loaded, std::vector<int>({1, 2}));

    // 3002 picks the second group, LEAD, and keeps it in pendingGroup until the answer.
    bar.handleMenuResult(3002);
    ASSERT_TRUE(bar.confirmLabel.isVisible());
    EXPECT_EQ(bar.confirmLabel.getText(), "DELETE PACK  \"LEAD\"  ?");
    EXPECT_EQ(bar.pendingGroup, "LEAD");
    clickOn(bar.yesButton);
    EXPECT_EQ(fake.deletedGroups, juce::StringArray({"LEAD"}));
    // YES deletes the pack, not a user preset, then clears pendingGroup and brings the LCD back.
    EXPECT_EQ(fake.deleteCalls, 0);
    EXPECT_TRUE(bar.pendingGroup.isEmpty());
    EXPECT_TRUE(bar.lcd.isVisible());

    // NO leaves the row without deleting.
    bar.handleMenuResult(3001);
    // NO closes the prompt without adding a deleted group.
    clickOn(bar.noButton);
    EXPECT_EQ(fake.deletedGroups.size(), 1);
    EXPECT_FALSE(bar.confirmLabel.isVisible());
}

TEST_F(PresetUiTest, ClickOnTheLcdOpensTheMenuAndAKeyChoosesAUserPreset)
{
    fake.factory = {{"Alpha", ""}, {"Beta", ""}};
    fake.user = {{"Mine", ""}};
    fake.current = 0;
    auto& bar = showBar();
    // An open popup adds a desktop component, so the count shows when the menu appears and closes.
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();

    clickOn(bar.lcd);
    ASSERT_TRUE(host.pumpUntil([&] { return juce::Desktop::getInstance().getNumComponents() > windowsBefore; }));
    // Down moves over F01, F02, then U01 (headers and separators are skipped).
    for (int i = 0; i < 3; ++i)
        host.key(juce::KeyPress::downKey);
    // Return picks U01, which loads index 2 after the two factory presets.
    host.key(juce::KeyPress::returnKey);
    ASSERT_TRUE(host.pumpUntil([&] { return !fake.loaded.empty(); }));
    EXPECT_EQ(fake.loaded, std::vector<int>({2}));
    EXPECT_TRUE(host.pumpUntil([&] { return juce::Desktop::getInstance().getNumComponents() == windowsBefore; }));

    // With a click callback the LCD calls it and opens no menu.
    int clicks = 0;
    // With onLcdClick set, a click runs the callback and the desktop count stays the same, so no
    // popup opens.
    bar.onLcdClick = [&clicks] { ++clicks; };
    clickOn(bar.lcd);
    host.pump(100);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), windowsBefore);
}
