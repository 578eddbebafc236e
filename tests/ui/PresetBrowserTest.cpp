/*
 * Drives a preset browser built on a real bank (the fixture's factory records plus user files in
 * the temporary home) through the host's window with clicks, typing, key presses and wheel turns,
 * and checks pixel geometry, hit tests, filtering, loading, closing, scrolling, polling, cell tags
 * and the Save-to box. showBrowser hands bank.get() to the new browser, so every test makes its
 * bank first, and the fixture's TearDown clears the host so the browser goes before the bank. Some
 * tests build an unshown browser to call its layout and chooser methods directly. One test checks
 * drawableText's filtering and length bound on its own, and the last scans a snapshot of a cell
 * whose tag and description are huge.
 */
#include "PresetBrowserFixture.h"
#include "ui/kit/DrawableText.h"

// The preset browser: geometry, hits, filtering, loading, closing, scrolling, polling, tags and
// the Save-to box, driven by real clicks, keys and wheel turns.

using namespace vf::test;
using Rect = juce::Rectangle<int>;

TEST_F(PresetBrowserTest, HeaderRowAndGridGeometryAtBaseWidth)
{
    makeStandardBank();
    auto& browser = showBrowser(1280, 600);
    EXPECT_EQ(browser.searchBox.getBounds(), Rect(12, 8, 300, 32));
    EXPECT_EQ(browser.saveToBox.getBounds(), Rect(804, 8, 180, 32));
    EXPECT_EQ(browser.importButton.getBounds(), Rect(1000, 8, 84, 32));
    EXPECT_EQ(browser.exportButton.getBounds(), Rect(1092, 8, 84, 32));
    EXPECT_EQ(browser.closeButton.getBounds(), Rect(1184, 8, 84, 32));
    // The category list starts at y 52 with 28 px rows: USER is the eleventh row, at 52 + 10 × 28
    // = 332, and a name with no row, such as DRONE here, gets empty bounds.
    EXPECT_EQ(browser.getCategoryRowBounds("ALL"), Rect(8, 52, 204, 28));
    EXPECT_EQ(browser.getCategoryRowBounds("BASS"), Rect(8, 80, 204, 28));
    EXPECT_EQ(browser.getCategoryRowBounds("USER"), Rect(8, 52 + 28 * 10, 204, 28));
    EXPECT_TRUE(browser.getCategoryRowBounds("DRONE").isEmpty());

    // Eight entries under ALL (Lonely has no category): three rows, filled column by column.
    ASSERT_EQ(browser.visibleIndices, std::vector<int>({0, 1, 2, 3, 4, 6, 7, 8}));
    // Three columns at a 348 px pitch (a 342 px cell plus the 6 px gap) give 3 × 348 = 1044. Eight
    // entries over three rows make columns of 3, 3 and 2, so position 7 is the second cell of the
    // third column: x 228 + 2 × 348 = 924, y 52 + 28 = 80.
    EXPECT_EQ(browser.gridWidth(), 1044);
    EXPECT_EQ(browser.gridRows(), 3);
    EXPECT_EQ(browser.getCellBounds(0), Rect(228, 52, 342, 28));
    EXPECT_EQ(browser.getCellBounds(2), Rect(228, 108, 342, 28));
    EXPECT_EQ(browser.getCellBounds(3), Rect(576, 52, 342, 28));
    EXPECT_EQ(browser.getCellBounds(7), Rect(924, 80, 342, 28));

    struct Hit
    {
        int x, y, index;
    };
    // Hits return the bank index, not the grid position: position 7 yields 8 because Lonely, index
    // 5, is left out of the grid.
    const Hit hits[] = {
        {228, 52, 0},       {569, 79, 0},  // last pixel of a cell
        {570, 60, -1},      {575, 60, -1}, // the 6 px gap after it
        {576, 60, 3},       {930, 81, 8},  {930, 115, -1}, // past the last cell
        {300, 52 + 84, -1}, {227, 60, -1}, {1272, 60, -1}, {300, 51, -1},
    };
    for (const auto& h : hits)
        EXPECT_EQ(browser.getPresetIndexAt({h.x, h.y}), h.index) << h.x << ", " << h.y;

    // A click in a gap or past the last cell loads nothing.
    host.click({572.0f, 60.0f});
    host.click({930.0f, 115.0f});
    EXPECT_EQ(bank->getCurrentIndex(), 0);
}

TEST_F(PresetBrowserTest, NothingIsDrawnOrHitBelowTheSizeLimits)
{
    makeStandardBank();
    vf::ui::PresetBrowser browser(bank.get());
    // At 131 px high the ALL row does not fit and is dropped; at 132 only ALL fits, so BASS, the
    // row below it, still has empty bounds.
    browser.setSize(1280, 131);
    EXPECT_TRUE(browser.getCategoryRowBounds("ALL").isEmpty());
    browser.setSize(1280, 132);
    EXPECT_EQ(browser.getCategoryRowBounds("ALL"), Rect(8, 52, 204, 28));
    EXPECT_TRUE(browser.getCategoryRowBounds("BASS").isEmpty());

    // The first grid row needs 136 px: at 135 it is neither hit nor laid out, at 136 the point
    // (240, 60) lands in position 0, INIT.
    browser.setSize(1280, 135);
    EXPECT_EQ(browser.getPresetIndexAt({240, 60}), -1);
    EXPECT_TRUE(browser.getCellBounds(0).isEmpty());
    browser.setSize(1280, 136);
    EXPECT_EQ(browser.getPresetIndexAt({240, 60}), 0);
    // Below 257 px wide the columns are too narrow for a cell.
    browser.setSize(256, 600);
    EXPECT_TRUE(browser.getCellBounds(0).isEmpty());
    EXPECT_EQ(browser.getPresetIndexAt({229, 53}), -1);
    browser.setSize(257, 600);
    EXPECT_FALSE(browser.getCellBounds(0).isEmpty());

    // In a window: the current preset's cell fill appears only once its row fits.
    const juce::Colour background{0xff10161d}, currentFill{0xff222c3a};
    // (520, 60) lies inside cell 0 (x 228 to 570), which holds INIT, the current preset, so it
    // reads the plain background until the row fits.
    showBrowser(1280, 135);
    EXPECT_EQ(host.colourAt({520.0f, 60.0f}), background);
    showBrowser(1280, 136);
    EXPECT_EQ(host.colourAt({520.0f, 60.0f}), currentFill);
}

TEST_F(PresetBrowserTest, SearchAndCategoryNarrowTheGrid)
{
    makeStandardBank();
    auto& browser = showBrowser();
    EXPECT_EQ(browser.countFor("ALL"), 9); // counts Lonely, which the grid leaves out
    EXPECT_EQ(browser.countFor("PAD"), 2);

    // Clicking the box gives it keyboard focus so the typed text reaches it; the match ignores
    // case, as "pAd" finds both pads.
    host.click(host.boundsOf(browser.searchBox).getCentre());
    host.type("pAd");
    EXPECT_EQ(visibleNames(browser), std::vector<juce::String>({"Glass Pad", "Pad Warm"}));

    // The category narrows on top of the search: no LEAD preset contains "pad", so the grid
    // empties.
    host.click(centreOfCategory(browser, "LEAD"));
    EXPECT_EQ(browser.filter, "LEAD");
    EXPECT_TRUE(browser.visibleIndices.empty());
    EXPECT_EQ(bank->getCurrentIndex(), 0); // a category click does nothing else

    // Sending the change notice makes the browser refilter as if the text were typed; blanks count
    // as no search, so LEAD alone leaves Saw Lead.
    browser.searchBox.setText("   ", true); // blanks only: no search
    host.pump(30);
    EXPECT_EQ(visibleNames(browser), std::vector<juce::String>({"Saw Lead"}));
    host.click(centreOfCategory(browser, "ALL"));
    EXPECT_EQ(browser.visibleIndices.size(), 8u);
}

TEST_F(PresetBrowserTest, CellClickLoadsDoubleClickCloses)
{
    makeStandardBank();
    auto& browser = showBrowser();
    // In the sorted ALL list (INIT, Acid Line, Bell Tower, Deep Sub, Glass Pad, ...) position 3
    // tops the second column and holds Deep Sub, and position 4 below it holds Glass Pad.
    host.click(centreOfCell(browser, 3));
    EXPECT_EQ(bank->getCurrentIndex(), indexOf("Deep Sub"));
    EXPECT_EQ(browser.saveToBox.getText(), "BASS"); // the save category follows the new preset
    EXPECT_EQ(closes, 0);

    // A double click both loads the cell and closes; the two misses below change neither the
    // preset nor the close count.
    host.doubleClick(centreOfCell(browser, 4));
    EXPECT_EQ(bank->getCurrentIndex(), indexOf("Glass Pad"));
    EXPECT_EQ(closes, 1);

    host.doubleClick({930.0f, 115.0f}); // past the last cell
    host.doubleClick({400.0f, 500.0f}); // below the rows
    EXPECT_EQ(bank->getCurrentIndex(), indexOf("Glass Pad"));
    EXPECT_EQ(closes, 1);
}

TEST_F(PresetBrowserTest, WheelStopsAtTheFirstRowAndTheLastPosition)
{
    std::vector<PresetRecord> factory{record("INIT")};
    for (int i = 1; i <= 60; ++i)
        factory.push_back(record("P " + juce::String(i), "PAD"));
    makeBank(factory);
    // With three columns the 61 entries need ceil(61 / 3) = 21 rows; 300 px holds 6, so the last
    // scroll position is 21 − 6 = 15.
    auto& browser = showBrowser(1280, 300); // 6 rows fit; 61 entries need 21
    ASSERT_EQ(browser.maxScroll(), 15);
    const juce::Point<float> grid{400.0f, 100.0f};

    // Wheeling up at row 0 stays there; one notch down moves 8 rows, a second would reach 16 and
    // is clamped to 15, and half a notch up moves 4 rows, 15 − 4 = 11.
    host.wheel(grid, 1.0f);
    EXPECT_EQ(browser.scrollRow, 0);
    host.wheel(grid, -1.0f);
    EXPECT_EQ(browser.scrollRow, 8);
    host.wheel(grid, -1.0f);
    EXPECT_EQ(browser.scrollRow, 15);
    host.wheel(grid, -1.0f);
    EXPECT_EQ(browser.scrollRow, 15);
    host.wheel(grid, 0.5f);
    EXPECT_EQ(browser.scrollRow, 11);
    // The scrolled grid hits the shown rows.
    EXPECT_EQ(browser.getPresetIndexAt({240, 53}), browser.visibleIndices[11]);
}

TEST_F(PresetBrowserTest, LoadsElsewhereAndVanishedCategoriesReachTheBrowserByPolling)
{
    makeStandardBank();
    auto& browser = showBrowser();
    // Loading through the bank rather than the browser: within 150 ms the browser's polled state
    // follows, and the Save-to box takes the new preset's category.
    bank->loadPreset(indexOf("Saw Lead"));
    EXPECT_TRUE(host.pumpUntil([&] { return browser.lastCurrentIndex == indexOf("Saw Lead"); }, 150));
    EXPECT_EQ(browser.saveToBox.getText(), "LEAD");

    // A hidden browser still keeps up, so it is current again when shown.
    browser.setVisible(false);
    bank->loadPreset(indexOf("Bell Tower"));
    EXPECT_TRUE(host.pumpUntil([&] { return browser.lastCurrentIndex == indexOf("Bell Tower"); }, 150));
    browser.setVisible(true);

    // A user category appears with its preset and falls back to ALL when the preset goes.
    bank->saveCategory = "DRONE";
    ASSERT_TRUE(bank->saveUserPreset("Hum"));
    ASSERT_TRUE(host.pumpUntil([&] { return !browser.getCategoryRowBounds("DRONE").isEmpty(); }, 150));
    host.click(centreOfCategory(browser, "DRONE"));
    EXPECT_EQ(visibleNames(browser), std::vector<juce::String>({"Hum"}));
    // The ASSERT confirms the delete succeeded, since the fallback to ALL below depends on the
    // DRONE category emptying.
    ASSERT_TRUE(bank->deleteCurrentUserPreset());
    EXPECT_TRUE(host.pumpUntil([&] { return browser.filter == "ALL"; }, 150));
    EXPECT_EQ(browser.visibleIndices.size(), 8u);
}

TEST_F(PresetBrowserTest, EscapeClosesOnlyWithoutModifiers)
{
    makeStandardBank();
    auto& browser = showBrowser();
    browser.grabKeyboardFocus();
    // With Ctrl or Shift held, Escape is not consumed (key returns false) and nothing closes; bare
    // Escape is consumed and closes once.
    EXPECT_FALSE(host.key(juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE(host.key(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(host.key(juce::KeyPress::escapeKey));
    EXPECT_EQ(closes, 1);

    // Focus in the search box does not change the rule: modified Escape still does nothing, bare
    // Escape still closes.
    host.click(host.boundsOf(browser.searchBox).getCentre());
    ASSERT_TRUE(browser.searchBox.hasKeyboardFocus(false));
    host.key(juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier);
    host.pump(30);
    EXPECT_EQ(closes, 1);
    host.key(juce::KeyPress::escapeKey);
    host.pump(30);
    EXPECT_EQ(closes, 2);

    host.click(host.boundsOf(browser.closeButton).getCentre());
    EXPECT_EQ(closes, 3);
}

TEST_F(PresetBrowserTest, TagsMarkUserPresetsOfStandardCategories)
{
    // The user files are written before makeBank, so the bank's folder already holds them.
    writeUser("a.vflux", "User Lead", "LEAD");
    writeUser("b.vflux", "Plain", "");
    writeUser("c.vflux", "Hum", "DRONE");
    makeBank({record("INIT"), record("Saw Lead", "LEAD")});
    vf::ui::PresetBrowser browser(bank.get());

    struct Case
    {
        const char* filter;
        const char* name;
        const char* tag;
    };
    // Under ALL a tag shows the category and, for a user preset of a standard category, USER after
    // two spaces; a user preset with no category shows USER alone, and one of a non-standard
    // category (DRONE) shows only that. Under a filter the filter's own name is dropped, leaving
    // USER or nothing.
    const Case cases[] = {
        {"ALL", "INIT", ""},        {"ALL", "Saw Lead", "LEAD"}, {"ALL", "User Lead", "LEAD  USER"},
        {"ALL", "Plain", "USER"},   {"ALL", "Hum", "DRONE"},     {"LEAD", "Saw Lead", ""},
        {"LEAD", "User Lead", "USER"}, {"USER", "Plain", ""},    {"DRONE", "Hum", ""},
    };
    for (const auto& c : cases)
    {
        // filter is set directly, without a click, as getCellTag reads it on each call.
        browser.filter = c.filter;
        EXPECT_EQ(browser.getCellTag(indexOf(c.name)), c.tag) << c.filter << " " << c.name;
    }
}

TEST_F(PresetBrowserTest, SaveToBoxStoresTheTypedCategoryInUpperCase)
{
    makeStandardBank();
    auto& browser = showBrowser();
    EXPECT_EQ(browser.saveToBox.getText(), "USER"); // INIT has no category
    EXPECT_EQ(browser.saveToBox.getNumItems(), 10);
    EXPECT_TRUE(bank->saveCategory.isEmpty()); // filled without notifying

    const auto box = host.boundsOf(browser.saveToBox);
    // Clicking 40 px left of the centre puts the caret in the box's text; the lower-case entry is
    // stored upper-cased once Return commits it.
    host.click(box.getCentre().translated(-40.0f, 0.0f));
    host.type("drones");
    host.key(juce::KeyPress::returnKey);
    EXPECT_TRUE(host.pumpUntil([&] { return bank->saveCategory == "DRONES"; }, 500));

    // Select all, delete and Return commit an empty entry, which is stored as USER.
    host.click(box.getCentre().translated(-40.0f, 0.0f));
    host.key(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0));
    host.key(juce::KeyPress::deleteKey);
    host.key(juce::KeyPress::returnKey);
    EXPECT_TRUE(host.pumpUntil([&] { return bank->saveCategory == "USER"; }, 500));
}

TEST_F(PresetBrowserTest, ChooserResultsAndExportProposal)
{
    makeStandardBank();
    vf::ui::PresetBrowser browser(bank.get());
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    // Unlike the bar's proposal, the browser's carries the .vflux extension; a current reference
    // named ".." falls back to preset.vflux.
    EXPECT_EQ(browser.proposedExportFile(), documents.getChildFile("INIT.vflux"));
    bank->setCurrentPresetRef("none", "..");
    EXPECT_EQ(browser.proposedExportFile(), documents.getChildFile("preset.vflux"));

    // Export the current sound, then import it back: it joins the list as a user preset.
    const auto exported = documents.getChildFile("Mine.vflux");
    // An empty File writes nothing; the real export writes the current sound, and importing it
    // back adds one preset, which lastCount reflects at once.
    browser.exportChosen(juce::File());
    browser.exportChosen(exported);
    ASSERT_TRUE(exported.existsAsFile());
    const int before = bank->getNumPresets();
    browser.importChosen(juce::File());
    EXPECT_EQ(bank->getNumPresets(), before);
    browser.importChosen(exported);
    EXPECT_EQ(bank->getNumPresets(), before + 1);
    EXPECT_EQ(browser.lastCount, before + 1);
}

TEST_F(PresetBrowserTest, TheChoosersTitlesHaveGlyphsInTheDialogsFont)
{
    // The file dialog draws its title in the default font (no glyph fallback): every character
    // of it must be there, in either language.
    makeStandardBank();
    showBrowser();
    // Each button is clicked by its name; the chooser opens without blocking, so the loop pumps up
    // to 5 s until a FileChooserDialogBox appears among the desktop's top-level components.
    for (const char* button : {"browser-import", "browser-export"})
    {
        SCOPED_TRACE(button);
        host.click(button);
        juce::FileChooserDialogBox* dialog = nullptr;
        host.pumpUntil([&] {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && dialog == nullptr; ++i)
                dialog = dynamic_cast<juce::FileChooserDialogBox*>(juce::Desktop::getInstance().getComponent(i));
            return dialog != nullptr;
        }, 5000);
        ASSERT_NE(dialog, nullptr);
        const auto title = dialog->getName();
        EXPECT_TRUE(title.isNotEmpty());
        // A character the font lacks is drawn as its empty box, the outline of a private-use one.
        auto typeface = juce::Font(14.0f).getTypefacePtr();
        const auto outline = [&](juce::juce_wchar c)
        {
            juce::Path path;
            typeface->getOutlineForGlyph((int) c, path);
            return path.toString();
        };
        // The private-use character's outline is the reference for a missing glyph; a space is
        // excepted since it draws no outline.
        const auto box = outline(0xe000);
        for (auto p = title.getCharPointer(); !p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            EXPECT_TRUE(c == ' ' || outline(c) != box) << title << " lacks U+" << juce::String::toHexString((int) c);
        }
        // Closing the dialog and pumping lets it leave the desktop before the next button opens
        // another.
        dialog->exitModalState(0);
        host.pump(100);
    }
}

TEST(DrawableText, ControlAndBidiCharactersGoAndLengthIsBounded)
{
    struct Case
    {
        const char* text; // UTF-8
        int maxChars;
        const char* drawn;
    };
    // Directional overrides, embeddings, isolates and marks, C1 controls and DEL are removed; line
    // breaks and tabs become spaces; maxChars counts only what is kept, so a dropped override
    // before "abcdef" still leaves four letters.
    const Case cases[] = {
        {"Warm Pad", 200, "Warm Pad"},
        {"abc\xe2\x80\xae" "def", 200, "abcdef"},                     // right-to-left override
        {"\xe2\x80\xaa" "a\xe2\x80\xac\xe2\x81\xa6" "b\xe2\x81\xa9\xe2\x80\x8f", 200, "ab"}, // embedding, isolate, mark
        {"line one\nline\ttwo\r", 200, "line one line two "},
        {"a\xc2\x85" "b\x7f" "c", 200, "abc"},                      // C1 control and DEL
        {"\xe6\x9a\x96\xe3\x81\x8b\xe3\x81\x84", 200, "\xe6\x9a\x96\xe3\x81\x8b\xe3\x81\x84"}, // Japanese stays
        {"abcdef", 4, "abcd"},
        {"\xe2\x80\xae" "abcdef", 4, "abcd"}, // dropped marks do not count
        {"", 10, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vf::ui::drawableText(juce::String(juce::CharPointer_UTF8(c.text)), c.maxChars),
                  juce::String(juce::CharPointer_UTF8(c.drawn)))
            << c.text;

    // 12 characters repeated 1,400,000 times is 16.8 million; the result stops exactly at the
    // bound.
    const auto huge = juce::String::repeatedString("description ", 1400000); // about 16 MB
    EXPECT_EQ(vf::ui::drawableText(huge, vf::ui::maxDrawnDescriptionChars).length(), vf::ui::maxDrawnDescriptionChars);
}

TEST_F(PresetBrowserTest, AVeryLongCategoryStaysInItsTagRoomAndTheCellsClip)
{
    auto longDescription = record("Described", "PAD");
    longDescription.description = juce::String::repeatedString("very long text ", 200000);
    // A category of 1 << 20 X's and a description of 15 × 200,000 = 3 million characters stress
    // the tag and the bottom bar.
    makeBank({record("INIT"), record("Huge Tag", juce::String::repeatedString("X", 1 << 20)), longDescription});
    auto& browser = showBrowser();
    // Sorted by name after INIT, Described precedes Huge Tag, so position 2 is Huge Tag's cell.
    ASSERT_EQ(visibleNames(browser), (std::vector<juce::String>{"INIT", "Described", "Huge Tag"}));
    bank->loadPreset(indexOf("Described")); // its description shows in the bottom bar
    host.pump(150);

    // Between the short name and the tag's room nothing is drawn: a tag drawn over the whole
    // cell would fill it.
    const auto shot = host.snapshot();
    const auto cell = browser.getCellBounds(2);
    // For a 342 px cell, nameWidth = 342 + 6 − 26 − 96 = 226: pixels from x + 110 to x + 236 must
    // be background, and the tag's room runs from x + 236 to the cell's right edge.
    const int tagRoom = 96, nameWidth = cell.getWidth() + 6 - 26 - tagRoom;
    // Colours count as alike when their summed channel differences stay under 24, so slightly
    // blended edge pixels still match.
    const auto alike = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) + std::abs(a.getBlue() - b.getBlue()) < 24;
    };
    const juce::Colour tag{0xffa3adb9};
    int tagPixels = 0, strayPixels = 0;
    for (int y = cell.getY(); y < cell.getBottom(); ++y)
    {
        for (int x = cell.getX() + 110; x < cell.getX() + 10 + nameWidth; ++x)
            strayPixels += alike(host.colourAt(shot, {(float) x, (float) y}), juce::Colour(0xff10161d)) ? 0 : 1;
        for (int x = cell.getX() + 10 + nameWidth; x < cell.getRight(); ++x)
            tagPixels += alike(host.colourAt(shot, {(float) x, (float) y}), tag) ? 1 : 0;
    }
    EXPECT_EQ(strayPixels, 0);
    EXPECT_GT(tagPixels, 0) << "the tag is drawn, cut, in its room";
    host.savePng("presets", "browser-long-texts");
}
