#include "PresetBarFixture.h"

#include "presets/PresetFileChooser.h"

// The preset bar on a fake source: layout, the LCD's parts, the 8 Hz timer, the choosers.

using namespace vf::test;
using Rect = juce::Rectangle<int>;

TEST_F(PresetUiTest, BarRowIsRightAlignedAndMayStartLeftOfTheBar)
{
    struct Case
    {
        int w, h;
        int f, y, rowHeight, d;
    };
    // 300 wide: the LCD keeps its minimum 120 and the 288 px group starts 12 px in; 200 wide: it
    // starts 88 px left of the bar. Above 36 px the row is 28 high and centred.
    const Case cases[] = {{300, 40, 12, 6, 28, 120}, {200, 36, -88, 0, 36, 120}, {1000, 50, 416, 11, 28, 416}};
    for (const auto& c : cases)
    {
        ombrivale::PresetBar bar(&fake);
        bar.setSize(c.w, c.h);
        SCOPED_TRACE(juce::String(c.w) + " x " + juce::String(c.h));
        EXPECT_EQ(bar.prevButton.getBounds(), Rect(c.f, c.y, 22, c.rowHeight));
        EXPECT_EQ(bar.lcd.getBounds(), Rect(c.f + 28, c.y, c.d, c.rowHeight));
        EXPECT_EQ(bar.nameEditor.getBounds(), Rect(c.f + 28, c.y + 1, c.d, c.rowHeight - 2));
        EXPECT_EQ(bar.nextButton.getBounds(), Rect(c.f + c.d + 34, c.y, 22, c.rowHeight));
        EXPECT_EQ(bar.saveButton.getBounds(), Rect(c.f + c.d + 62, c.y, 50, c.rowHeight));
        EXPECT_EQ(bar.deleteButton.getBounds(), Rect(c.f + c.d + 118, c.y, 50, c.rowHeight));
        EXPECT_EQ(bar.deleteButton.getRight(), c.w);
        EXPECT_EQ(bar.confirmLabel.getBounds(), Rect(c.f, c.y, c.d + 62, c.rowHeight));
        EXPECT_EQ(bar.yesButton.getBounds(), bar.saveButton.getBounds());
        EXPECT_EQ(bar.noButton.getBounds(), bar.deleteButton.getBounds());
    }
}

TEST_F(PresetUiTest, BadgeNumbersArePaddedToTwoDigits)
{
    fake.factory.resize(150);
    fake.user.resize(3);
    ombrivale::PresetBar bar(&fake);
    const std::pair<int, const char*> cases[] = {{-1, "---"}, {0, "F01"}, {9, "F10"}, {149, "F150"},
                                                 {150, "U01"}, {152, "U03"}};
    for (const auto& [index, text] : cases)
    {
        fake.current = index;
        EXPECT_EQ(bar.lcd.getBadgeText(), text) << index;
    }
}

TEST_F(PresetUiTest, LcdPartsFollowTheWidthTagAndModifiedState)
{
    ombrivale::PresetBar bar(&fake);
    bar.setSize(400, 28);
    const int d = bar.lcd.getWidth(); // 400: d = 116 -> minimum 120
    ASSERT_EQ(d, 120);
    auto layout = bar.lcd.computeLayout();
    EXPECT_EQ(layout.badge, juce::Rectangle<float>(4, 3, 32, 22));
    EXPECT_EQ(layout.separatorX, 39);
    EXPECT_TRUE(layout.tag.isEmpty());
    EXPECT_EQ(layout.name, Rect(56, 0, 120 - 40 - 24, 28));
    EXPECT_LT(layout.starX, 0.0f);

    // The tag takes a 32 px slot at the right of the text area and 4 px more.
    fake.editionTag = true;
    layout = bar.lcd.computeLayout();
    EXPECT_EQ(layout.tag, juce::Rectangle<float>(56 + 56 - 32 + 1, 7, 30, 14));
    EXPECT_EQ(layout.name.getWidth(), 56 - 32 - 4);

    // A short name: the star sits 4 px after it. A long name: cut, the star at the cut's end.
    fake.modified = true;
    fake.editionTag = false;
    fake.currentName = "A";
    layout = bar.lcd.computeLayout();
    EXPECT_EQ(layout.name.getWidth(), 56 - 16);
    EXPECT_GT(layout.starX, 56.0f + 4.0f);
    EXPECT_LT(layout.starX, 56.0f + 20.0f);
    fake.currentName = "A very long preset name that cannot fit";
    EXPECT_FLOAT_EQ(bar.lcd.computeLayout().starX, 56.0f + 40.0f);

    // A text area narrower than the tag slot (16 px): the tag takes it all, the name gets nothing.
    bar.lcd.setSize(80, 28);
    fake.editionTag = true;
    fake.modified = false;
    layout = bar.lcd.computeLayout();
    EXPECT_EQ(layout.name.getWidth(), 0);
    EXPECT_EQ(layout.tag, juce::Rectangle<float>(56 + 16 - 16 - 7, 7, 30, 14));
}

TEST_F(PresetUiTest, TimerRepaintsTheLcdOnlyWhenAFlagChanges)
{
    auto& bar = showBar();
    host.pump(300);
    // The window manager may repaint the whole window now and then (focus, stacking); the LCD's
    // own repaints are those beyond its neighbour's.
    PaintCounter lcdPaints(bar.lcd), neighbourPaints(bar.prevButton);
    host.pump(100); // installing the counters repaints once
    lcdPaints.reset();
    neighbourPaints.reset();
    const auto ownRepaints = [&] { return lcdPaints.count() - neighbourPaints.count(); };

    const int queriesBefore = fake.modifiedQueries;
    host.pump(500);
    EXPECT_GE(fake.modifiedQueries - queriesBefore, 3); // the 8 Hz poll runs
    EXPECT_EQ(ownRepaints(), 0);

    fake.modified = true;
    EXPECT_TRUE(host.pumpUntil([&] { return ownRepaints() > 0; }, 1000));
    host.pump(100);
    lcdPaints.reset();
    neighbourPaints.reset();
    host.pump(500);
    EXPECT_EQ(ownRepaints(), 0);

    fake.editionTag = true;
    EXPECT_TRUE(host.pumpUntil([&] { return ownRepaints() > 0; }, 1000));
}

TEST_F(PresetUiTest, DeleteStaysEnabledWithoutPresetAndAsksAboutTheShownName)
{
    fake.factory = {{"Init", ""}};
    fake.user = {{"Mine", ""}};
    fake.current = -1;
    auto& bar = showBar();
    EXPECT_TRUE(bar.deleteButton.isEnabled());
    clickOn(bar.deleteButton);
    ASSERT_TRUE(bar.confirmLabel.isVisible());
    EXPECT_EQ(bar.confirmLabel.getText(), "DELETE  \"(no preset)\"  ?");
    EXPECT_FALSE(bar.lcd.isVisible());
    clickOn(bar.yesButton);
    EXPECT_EQ(fake.deleteCalls, 1);
    EXPECT_TRUE(bar.lcd.isVisible());
    EXPECT_FALSE(bar.yesButton.isVisible());

    // A factory preset: DEL is disabled and askDeleteCurrent ignores it.
    fake.current = 0;
    bar.refresh();
    EXPECT_FALSE(bar.deleteButton.isEnabled());
    bar.askDeleteCurrent();
    EXPECT_FALSE(bar.confirmLabel.isVisible());

    // A source that cannot save: SAVE and DEL stay disabled.
    fake.canSave = false;
    fake.current = 1;
    ombrivale::PresetBar readOnly(&fake);
    EXPECT_FALSE(readOnly.saveButton.isEnabled());
    EXPECT_FALSE(readOnly.deleteButton.isEnabled());
}

TEST_F(PresetUiTest, DestroyedBarLeavesNoChangeNotice)
{
    {
        ombrivale::PresetBar bar(&fake);
        ASSERT_TRUE(fake.onChange != nullptr);
    }
    EXPECT_TRUE(fake.onChange == nullptr);
}

TEST_F(PresetUiTest, ChooserResultsExportAndImport)
{
    fake.factory = {{"Init", ""}};
    fake.current = 0;
    fake.importedIndex = 1;
    fake.user = {{"Imported", ""}};
    ombrivale::PresetBar bar(&fake);
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);

    bar.exportChosen(juce::File());
    EXPECT_TRUE(fake.exported.empty());
    const auto target = home.getChildFile("out.vflux");
    bar.exportChosen(target);
    ASSERT_EQ(fake.exported.size(), 1u);
    EXPECT_EQ(fake.exported[0], target);

    // A folder or a missing path imports nothing.
    bar.importChosen(home);
    bar.importChosen(home.getChildFile("missing.vflux"));
    bar.importChosen(juce::File());
    EXPECT_TRUE(fake.imported.empty());

    // A refused import leaves the display; an accepted one refreshes it (DEL follows the new
    // user preset although the fake calls no change notice).
    const auto file = home.getChildFile("in.vflux");
    ASSERT_TRUE(file.replaceWithText("x"));
    fake.importResult = false;
    bar.importChosen(file);
    EXPECT_FALSE(bar.deleteButton.isEnabled());
    fake.importResult = true;
    bar.importChosen(file);
    EXPECT_EQ(fake.imported.size(), 2u);
    EXPECT_TRUE(bar.deleteButton.isEnabled());
}

TEST(PresetExportName, LegalNameOrPreset)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Lead 1", "Lead 1"}, {"  Pad  ", "Pad"}, {"A/B:C", "ABC"}, {"", "preset"}, {"   ", "preset"},
        {"??", "preset"},     {"..", "preset"},   {".", "preset"},  {" ... ", "preset"}, {"a.b", "a.b"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ombrivale::presetExportFileName(name), expected) << name;
}

TEST_F(PresetUiTest, ExportChooserProposesALegalFileInDocuments)
{
    ombrivale::PresetBar bar(&fake);
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    fake.currentName = "..";
    EXPECT_EQ(bar.proposedExportFile(), documents.getChildFile("preset"));
    fake.currentName = "?*";
    EXPECT_EQ(bar.proposedExportFile(), documents.getChildFile("preset"));
    fake.currentName = " Lead 1 ";
    EXPECT_EQ(bar.proposedExportFile(), documents.getChildFile("Lead 1"));
}

TEST_F(PresetUiTest, ChevronsStepThroughTheSource)
{
    auto& bar = showBar();
    clickOn(bar.nextButton);
    clickOn(bar.nextButton);
    clickOn(bar.prevButton);
    EXPECT_EQ(fake.nextCalls, 2);
    EXPECT_EQ(fake.previousCalls, 1);
}
