// Users' presets named, filed and described in other scripts, as the built .vst3's editor draws
// them: every character of each text leaves ink where the theme's font places it, and the drawn
// text is as wide as the whole text (no character left out, no gap).

#include "HostedPluginTest.h"
#include "core/InterfaceLanguage.h"
#include "support/PresetBarPoints.h"
#include "support/UserFolderOddities.h"
#include "ui/kit/OmbrivaleTheme.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vf::test
{
namespace
{
juce::String utf8(const char* text)
{
    return juce::String(juce::CharPointer_UTF8(text));
}

const char* const userNames[] = {
    "Łódź Dvořák 鬱 한국 Ωμ", // mixed
    "Żółć gęślą jaźń",        // Polish
    "Příliš žluťoučký kůň",   // Czech
    "Işık Ağaç Şöyle İyi",    // Turkish
    "Ωραίο άλφα ΐΰ",          // Greek
    "Съешь же ещё булок",     // Russian
    "Їжак ґанок Єнот",        // Ukrainian
    "한국어 신디사이저",      // Korean
    "鬱蒼 齟齬 麒麟",         // JIS level-2 kanji
};
const char* const userCategory = "ŁÓDŹ 鬱 한";
const char* const userDescription = "Ciepły pad, Ελληνικά, Українська, 한국어, 鬱蒼とした森";

// The panel's layout at scale 1: the browser below the 80-high header, its category column and
// its grid (three columns of 348, rows of 28 from y 52, the name 10 in and 44 short of the tag).
constexpr int browserTop = 80, userCategoryRow = 10, columnWidth = 348, nameWidth = 278;

/** Text on the panel's dark fills: any channel this bright (the fills stay below 60). */
bool isInk(juce::Colour c)
{
    return std::max({c.getRed(), c.getGreen(), c.getBlue()}) >= 110;
}

/** The preset bar's name colour, and not the azure badge and star beside it. */
bool isNameInk(juce::Colour c)
{
    return std::min({c.getRed(), c.getGreen(), c.getBlue()}) >= 190;
}

/** Expects `text`, drawn with `font` left-aligned somewhere in `band` (panel coordinates), to have
    ink in the middle of every character's advance, and to be as wide as the theme draws it here. */
void expectEveryCharacterDrawn(const juce::Image& shot, float scale, juce::Rectangle<int> band, const juce::Font& font,
                               const juce::String& text, bool (*ink)(juce::Colour), const juce::String& where)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath(outline);
    const auto drawn = outline.getBounds();

    const auto area = (band.toFloat() * scale).getSmallestIntegerContainer().getIntersection(shot.getBounds());
    const auto inkBetween = [&](int x0, int x1)
    {
        int count = 0;
        for (int x = std::max(x0, area.getX()); x < std::min(x1, area.getRight()); ++x)
            for (int y = area.getY(); y < area.getBottom(); ++y)
                count += ink(shot.getPixelAt(x, y)) ? 1 : 0;
        return count;
    };
    int first = -1, last = -1;
    for (int x = area.getX(); x < area.getRight(); ++x)
        if (inkBetween(x, x + 1) > 0)
        {
            first = first < 0 ? x : first;
            last = x;
        }
    ASSERT_GE(first, 0) << where << ": nothing drawn";
    EXPECT_NEAR((float) (last + 1 - first), drawn.getWidth() * scale, 2.0f + scale) << where << ": " << text;

    const float origin = (float) first - drawn.getX() * scale;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph(i);
        if (glyph.isWhitespace())
            continue;
        const float quarter = glyph.getBounds().getWidth() * 0.25f;
        const int x0 = juce::roundToInt(origin + (glyph.getLeft() + quarter) * scale);
        const int x1 = juce::roundToInt(origin + (glyph.getRight() - quarter) * scale);
        EXPECT_GE(inkBetween(x0, std::max(x1, x0 + 1)), 2)
            << where << ": no ink for '" << juce::String::charToString(glyph.getCharacter()) << "' in " << text;
    }
}

class UserScriptsEditorTest : public HostedPluginTest
{
protected:
    std::unique_ptr<vf::harness::EditorWindow> window;

    void SetUp() override
    {
        // The user folder is filled before the plug-in's bank first reads it.
        const auto folder = presetFolder();
        ASSERT_TRUE(folder.createDirectory().wasOk());
        int n = 0;
        for (const auto* name : userNames)
        {
            const auto document = "<VFPack><VFPreset category=\"" + std::string(userCategory) + "\" name=\"" + name +
                                  "\" description=\"" + userDescription + "\"/></VFPack>";
            const auto bytes = presetFileOfDocument(document);
            ASSERT_TRUE(
                folder.getChildFile("user" + juce::String(++n) + ".vflux").replaceWithData(bytes.data(), bytes.size()));
        }
        HostedPluginTest::SetUp();
        ASSERT_NE(plugin, nullptr);
        window = std::make_unique<vf::harness::EditorWindow>(plugin->instance());
        ASSERT_TRUE(window->waitUntilShown());
        // The same fonts in this process: where each character lands.
        OmbrivaleTheme::loadPanelTypefaces();
    }

    void TearDown() override
    {
        window.reset();
        HostedPluginTest::TearDown();
    }

    juce::Image capture(const juce::String& name)
    {
        const auto file =
            UiTestHost::shotsFolder().getChildFile("editor").getChildFile(name + (useEnglish() ? "" : "-ja") + ".png");
        file.getParentDirectory().createDirectory();
        if (!window->capturePng(file))
            return {};
        return juce::ImageFileFormat::loadFrom(file);
    }
};

TEST_F(UserScriptsEditorTest, NamesCategoryAndDescriptionInOtherScriptsDrawEveryCharacter)
{
    // The browser filtered to the users' own category, then the first of its presets loaded.
    vf::harness::pumpMessages(300);
    ASSERT_TRUE(window->click(lcd));
    vf::harness::pumpMessages(800);
    const juce::Point<float> categoryRow{110.0f, (float) (browserTop + 52 + 28 * userCategoryRow + 14)};
    ASSERT_TRUE(window->click(categoryRow));
    vf::harness::pumpMessages(500);
    ASSERT_TRUE(window->click({(float) (228 + 100), (float) (browserTop + 52 + 14)}));

    // The bank lists user presets by name, in natural order.
    std::vector<juce::String> names;
    for (const auto* name : userNames)
        names.push_back(utf8(name));
    std::stable_sort(names.begin(), names.end(),
                     [](const juce::String& a, const juce::String& b) { return a.compareNatural(b) < 0; });
    ASSERT_TRUE(vf::harness::pumpMessagesUntil([&] { return presetName() == names.front(); }, 10000)) << presetName();
    vf::harness::pumpMessages(500);

    const auto shot = capture("user-scripts-browser");
    ASSERT_TRUE(shot.isValid());
    const float scale = window->scale();
    namespace theme = OmbrivaleTheme;

    // The grid: three rows, filled column by column.
    for (size_t p = 0; p < names.size(); ++p)
    {
        const int column = (int) p / 3, row = (int) p % 3;
        const juce::Rectangle<int> name{228 + columnWidth * column + 10, browserTop + 52 + 28 * row, nameWidth, 28};
        expectEveryCharacterDrawn(shot, scale, name, theme::sans(14.0f), names[p], isInk, "grid");
    }
    // The category column (its count stays right of the band), the description of the current
    // preset in the bottom bar, and the preset bar's display.
    expectEveryCharacterDrawn(shot, scale, {18, browserTop + 52 + 28 * userCategoryRow, 140, 28},
                              theme::sansBold(14.0f), utf8(userCategory), isInk, "category column");
    const int panelHeight = juce::roundToInt((float) shot.getHeight() / scale);
    expectEveryCharacterDrawn(shot, scale, {16, panelHeight - 46, 1248, 40}, theme::sans(13.0f), utf8(userDescription),
                              isInk, "description");
    expectEveryCharacterDrawn(shot, scale, {776, 8, 350, 28}, theme::sansBold(12.5f), names.front(), isNameInk,
                              "preset bar");
}
} // namespace
} // namespace vf::test
