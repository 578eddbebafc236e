/*
 * Checks that user text in many scripts is drawn by each of the theme's four font functions. For
 * each font and text, every longer prefix must measure wider than the last, and the middle of
 * every non-space glyph's box must hold ink. Each drawn row is also copied into one sheet, which
 * is saved as a PNG under the build's shots folder. Two further tests compare borrowed glyphs with
 * the fonts' own glyphs by height and width. A last test reads the embedded font bytes through
 * FontCharacterMap, checking which characters each face covers and how bad or cut-short data is
 * handled.
 */
#include "ui/kit/FontCharacterMap.h"
#include "ui/kit/OmbrivaleTheme.h"

#include "FontResources.h"

#include <gtest/gtest.h>

// Users name presets, categories and descriptions in their own scripts; every character must be
// drawn by each of the theme's fonts, on every platform, through the fonts embedded in the module.
namespace
{
namespace theme = OmbrivaleTheme;

juce::String utf8(const char* text)
{
    return juce::String(juce::CharPointer_UTF8(text));
}

struct UserText
{
    const char* script;
    const char* text;
};

// The script label only names the text in failure messages; each entry becomes one 30-pixel row of
// the sheet, in this order.
const UserText userTexts[] = {
    {"English", "Warm Pad 2 (dark)"}, {"Japanese", "ベース 音色 「明るい」"}, {"Polish", "Łódź źdźbło żółć Ęą"},
    {"Czech", "Dvořák ůžasně Ťďň"},   {"Turkish", "İğdır Şişli ılık"},        {"Greek", "Ωμέγα άλφα ΐΰ Ώ"},
    {"Russian", "Ёжик в тумане ЩЪ"},  {"Ukrainian", "Їжак ґанок Єнот і ₴5"},     {"Korean", "한국 신디사이저 똠방각하"},
    {"JIS level 2", "鬱 齟齬 麒麟"},  {"mixed", "Łódź Dvořák 鬱 한국 Ωμ"},
};

struct ThemeFont
{
    const char* name;
    juce::Font (*font)(float);
};

// Each font gets one 640-wide column of the sheet, in this order, so a failing row can be found by
// column and row.
const ThemeFont themeFonts[] = {
    {"sans", theme::sans}, {"sansBold", theme::sansBold}, {"mono", theme::mono}, {"monoBold", theme::monoBold}};

constexpr float textHeight = 20.0f;

/** Pixels of ink (alpha above a quarter) inside an area of an image. */
int inkIn(const juce::Image& image, juce::Rectangle<int> area)
{
    // Clipping first keeps getPixelAt inside the image when a glyph's box reaches past the row's
    // edge.
    area = area.getIntersection(image.getBounds());
    int ink = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ink += image.getPixelAt(x, y).getAlpha() > 64 ? 1 : 0;
    return ink;
}

// Two parent directories up from the test executable, so the shots land beside the tests folder in
// the build tree.
juce::File shotsFolder()
{
    // build/tests/<program> -> build/ui-shots (build-win/ under Wine).
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("ui-shots")
        .getChildFile("fonts");
}

class UserTextGlyphs : public ::testing::Test
{
protected:
    void SetUp() override { theme::loadPanelTypefaces(); }
};

TEST_F(UserTextGlyphs, EveryCharacterInksAndAdvancesInEveryThemeFont)
{
    constexpr int rowHeight = 30, width = 640;
    // For example, 4 fonts × 640 gives 2560 wide and 11 texts × 30 gives 330 high; the sheet
    // starts transparent.
    juce::Image sheet(juce::Image::ARGB, width * 4, rowHeight * (int) std::size(userTexts), true);
    juce::Graphics sheetGraphics(sheet);

    for (size_t f = 0; f < std::size(themeFonts); ++f)
    {
        const auto font = themeFonts[f].font(textHeight);
        for (size_t t = 0; t < std::size(userTexts); ++t)
        {
            const auto text = utf8(userTexts[t].text);
            const auto where = juce::String(themeFonts[f].name) + ", " + userTexts[t].script + ": ";

            // No character dropped: the text widens with every character, spaces included.
            float lastWidth = 0.0f;
            // For example, at k = 5 "Warm " must measure more than 2 pixels wider than "Warm", so
            // a space or any character that adds no width fails.
            for (int k = 1; k <= text.length(); ++k)
            {
                const float w = theme::textWidth(font, text.substring(0, k));
                EXPECT_GT(w, lastWidth + 2.0f) << where << "no advance for '" << text.substring(k - 1, k) << "'";
                lastWidth = w;
            }

            // No gap: drawn, every character's own box holds ink.
            juce::Image row(juce::Image::ARGB, width, rowHeight, true);
            juce::GlyphArrangement glyphs;
            // Starting 8 in, with the baseline at 22, leaves room in the 30-high row for
            // descenders and accents.
            glyphs.addLineOfText(font, text, 8.0f, 22.0f);
            {
                juce::Graphics g(row);
                g.setColour(juce::Colours::white);
                glyphs.draw(g);
            }
            // Glyph i is reported as the i-th character, which holds only when each character
            // yields exactly one glyph.
            ASSERT_EQ(glyphs.getNumGlyphs(), text.length()) << where;
            for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            {
                const auto& glyph = glyphs.getGlyph(i);
                if (glyph.isWhitespace())
                    continue;
                // The middle of the character's advance: a neighbour's overhang cannot fill it.
                const auto box = glyph.getBounds().reduced(glyph.getBounds().getWidth() * 0.25f, 0.0f);
                EXPECT_GE(inkIn(row, box.getSmallestIntegerContainer()), 4)
                    << where << "no ink for '" << juce::String::charToString(glyph.getCharacter()) << "'";
            }
            sheetGraphics.drawImageAt(row, width * (int) f, rowHeight * (int) t);
        }
    }

    const auto folder = shotsFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile("user-texts-in-theme-fonts.png");
    // Deleting first means a failed write cannot leave an older sheet in place.
    file.deleteFile();
    juce::FileOutputStream out(file);
    // Drawing the transparent sheet onto an opaque dark fill makes the white text visible in the
    // saved PNG.
    juce::Image opaque(juce::Image::RGB, sheet.getWidth(), sheet.getHeight(), true);
    {
        juce::Graphics g(opaque);
        g.fillAll(juce::Colour(0xff10161d));
        g.drawImageAt(sheet, 0, 0);
    }
    EXPECT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(opaque, out)) << file.getFullPathName();
}

TEST_F(UserTextGlyphs, BorrowedGlyphsStandAsTallAsTheFontsOwn)
{
    // The sans faces borrow L with stroke from the proportional Latin faces, the mono faces kanji
    // from the sans.
    const auto heightOf = [](const juce::Font& font, const char* text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(font, utf8(text), 0.0f, 0.0f);
        // The height of the box around the glyphs' ink, so the comparisons below measure drawn
        // size and not line metrics.
        return glyphs.getBoundingBox(0, -1, false).getHeight();
    };
    for (const auto& themeFont : themeFonts)
    {
        const auto font = themeFont.font(40.0f);
        // The tolerance is 5% of the 40-pixel size, or 2 pixels.
        EXPECT_NEAR(heightOf(font, "Ł"), heightOf(font, "L"), 40.0f * 0.05f) << themeFont.name;
    }
    // Monospaced texts stay monospaced where they are ASCII.
    EXPECT_FLOAT_EQ(theme::textWidth(theme::mono(14.0f), "iiii"), theme::textWidth(theme::mono(14.0f), "WWWW"));
    // The wider 12% tolerance, or 4.8 pixels, allows for the mono face's kanji coming from another
    // face.
    EXPECT_NEAR(heightOf(theme::mono(40.0f), "国"), heightOf(theme::sans(40.0f), "国"), 40.0f * 0.12f);
}

TEST_F(UserTextGlyphs, SansFontsBorrowLatinLettersFromAProportionalFace)
{
    // Dotless i and W with circumflex are both borrowed: a monospaced face would draw them alike.
    for (const auto& font : {theme::sans(20.0f), theme::sansBold(20.0f)})
    {
        // Four dotless i must measure under half the width of four Ŵ, which a monospaced face
        // would draw equally wide.
        const auto narrow = theme::textWidth(font, utf8("ıııı")), wide = theme::textWidth(font, utf8("ŴŴŴŴ"));
        EXPECT_LT(narrow, wide * 0.5f) << font.getTypefaceStyle();
        EXPECT_LT(theme::textWidth(font, utf8("ł")), theme::textWidth(theme::mono(20.0f), utf8("ł")) * 0.7f)
            << font.getTypefaceStyle();
    }
}

TEST(FontCharacterMap, ReadsTheCharactersOfEachEmbeddedFont)
{
    const struct
    {
        const char* font;
        const char* data;
        int size;
        const char* has;
        const char* lacks;
    } cases[] = {
        {"sans", FontResources::NotoSansJPSubset_ttf, FontResources::NotoSansJPSubset_ttfSize, "Aaé€→あア一鬱齟한ㄱΩЖ",
         "ŁřїΐὯ\xee\x80\x80"},
        {"sans bold", FontResources::NotoSansJPBoldSubset_ttf, FontResources::NotoSansJPBoldSubset_ttfSize,
         "Aaé€→あア一鬱齟한ㄱΩЖ", "ŁřїΐὯ"},
        {"latin", FontResources::NotoSansSubset_ttf, FontResources::NotoSansSubset_ttfSize, "AaéŁřїΐΩЖ€₴Ǆ", "→あ鬱한"},
        {"latin bold", FontResources::NotoSansBoldSubset_ttf, FontResources::NotoSansBoldSubset_ttfSize, "AaéŁřїΐΩЖ€₴Ǆ",
         "→あ鬱한"},
        {"mono", FontResources::JetBrainsMonoRegular_ttf, FontResources::JetBrainsMonoRegular_ttfSize, "AaéŁřїΐΩЖ→",
         "あ鬱한"},
        {"mono bold", FontResources::JetBrainsMonoBoldSubset_ttf, FontResources::JetBrainsMonoBoldSubset_ttfSize,
         "AaéŁřїΐΩЖ→", "あ鬱한"},
    };
    for (const auto& c : cases)
    {
        const auto map = FontCharacterMap::read(c.data, (size_t) c.size);
        for (const auto ch : utf8(c.has))
            EXPECT_TRUE(map.contains(ch)) << c.font << " should have U+" << juce::String::toHexString((int) ch);
        for (const auto ch : utf8(c.lacks))
            EXPECT_FALSE(map.contains(ch)) << c.font << " should lack U+" << juce::String::toHexString((int) ch);
    }

    // Bytes that are no font, or a font cut short, give fewer characters and read nothing beyond.
    const char notAFont[] = "not a font at all";
    EXPECT_TRUE(FontCharacterMap::read(notAFont, sizeof(notAFont)).isEmpty());
    // Only the first 40 bytes of a real font are passed, which must give an empty map.
    EXPECT_TRUE(FontCharacterMap::read(FontResources::JetBrainsMonoRegular_ttf, 40).isEmpty());
    // The results are not checked: these calls only have to return on fonts cut off at each
    // length.
    for (const size_t cut : {(size_t) 2000, (size_t) 20000, (size_t) 100000})
        FontCharacterMap::read(FontResources::NotoSansJPSubset_ttf, cut).contains('A');
}
} // namespace
