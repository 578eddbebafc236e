// Typing through the host's window into the built .vst3's embedded view: names in the preset bar,
// the browser's search and Save-to boxes, Return and Escape, all through the X server.

#include "HostedEditorFixture.h"
#include "support/PresetBarPoints.h"

#include "core/VirenFluxProcessor.h"

namespace vf::test
{
namespace
{
class KeyboardHostTest : public HostedEditorFixture
{
protected:
    void SetUp() override
    {
        HostedEditorFixture::SetUp();
        if (plugin != nullptr)
            openEditor();
    }

    /** SAVE, the name typed, then the closing key. */
    void saveAs(const juce::String& typed, const juce::String& closingKey = "Return")
    {
        ASSERT_TRUE(window->click(saveStamp));
        settle(100);
        if (typed.isNotEmpty())
        {
            ASSERT_TRUE(window->type(typed));
        }
        ASSERT_TRUE(window->key(closingKey));
        settle(200);
    }
};
} // namespace

TEST_F(KeyboardHostTest, SaveTypedNameAndReturnWriteOneUserPreset)
{
    saveAs("  Lead 1 ");
    ASSERT_TRUE(waitFor([&] { return userFiles().size() == 1; }));
    EXPECT_EQ(userFiles()[0].getFileName(), "Lead 1.vflux");
    EXPECT_EQ(userFiles()[0].getParentDirectory(), presetFolder());
    EXPECT_TRUE(waitFor([&] { return presetName() == "Lead 1"; }));

    // A second save in a row: the keyboard still reaches the view after the first one.
    saveAs("Lead 2");
    EXPECT_TRUE(waitFor([&] { return userFiles().size() == 2; }));
}

TEST_F(KeyboardHostTest, ABlankNameOrEscapeWritesNothing)
{
    saveAs("   ");
    saveAs("", "Return");
    saveAs("Never", "Escape");
    settle(300);
    EXPECT_TRUE(userFiles().isEmpty());

    // The bar is back in its normal state: a name typed now is saved.
    saveAs("After");
    EXPECT_TRUE(waitFor([&] { return userFiles().size() == 1; }));
}

TEST_F(KeyboardHostTest, DeleteThenYesRemovesTheSavedPreset)
{
    saveAs("Doomed");
    ASSERT_TRUE(waitFor([&] { return userFiles().size() == 1; }));
    ASSERT_TRUE(window->click(deleteStamp));
    settle(150);
    ASSERT_TRUE(window->click(saveStamp)); // YES sits where SAVE was
    EXPECT_TRUE(waitFor([&] { return userFiles().isEmpty(); }));
}

TEST_F(KeyboardHostTest, TypingInTheSearchBoxFiltersTheGrid)
{
    ASSERT_TRUE(window->click(lcd));
    settle(300);
    ASSERT_TRUE(window->click(searchBox));
    settle(200);
    ASSERT_TRUE(window->type("pad"));
    settle(500);
    // A click that lands while a slow build is still busy with the new list can be lost: a
    // further click on the same cell is what a user would do.
    bool cellLoaded = false;
    for (int attempt = 0; attempt < 3 && !cellLoaded; ++attempt)
    {
        ASSERT_TRUE(window->click(firstCell));
        cellLoaded = waitFor([&] { return presetName().isNotEmpty(); });
    }
    ASSERT_TRUE(cellLoaded);
    EXPECT_TRUE(presetName().containsIgnoreCase("pad")) << presetName();

    // Escape in the search box closes the browser: the LCD at the probe point is no longer
    // covered, so a click there opens it again rather than loading a cell.
    ASSERT_TRUE(window->click(searchBox));
    ASSERT_TRUE(window->key("Escape"));
    settle(200);
    const auto loaded = presetName();
    ASSERT_TRUE(window->click(firstCell));
    settle(300);
    EXPECT_EQ(presetName(), loaded) << "the grid was still open after Escape";
}

TEST_F(KeyboardHostTest, TheSaveToCategoryTravelsIntoTheSavedPreset)
{
    ASSERT_TRUE(window->click(lcd));
    settle(200);
    ASSERT_TRUE(window->click(saveToBox));
    settle(100);
    ASSERT_TRUE(window->key("ctrl+a"));
    ASSERT_TRUE(window->type("drones"));
    ASSERT_TRUE(window->key("Return"));
    settle(150);
    saveAs("Low Hum");
    ASSERT_TRUE(waitFor([&] { return userFiles().size() == 1; }));

    // The bank of a fresh instance in the same home reads the file back.
    VirenFluxProcessor reader;
    auto& bank = reader.presets;
    bank.rescan();
    int found = -1;
    for (int i = 0; i < bank.getNumPresets(); ++i)
        if (!bank.isFactoryPreset(i) && bank.getPresetName(i) == "Low Hum")
            found = i;
    ASSERT_GE(found, 0);
    EXPECT_EQ(bank.getCategory(found), "DRONES");
}
} // namespace vf::test
