/*
 * Tests which text InfoBar shows, how often it repaints and how it lays out when narrow, with each
 * bar placed on a WidgetBoard shown by a UiTestHost. A bar gets its text from TextProviders, a
 * hover-text lookup by id plus an idle text, and the tests show that a set message outranks the
 * hover text and that an empty hover text falls back to the idle text. The Japanese test reruns
 * this executable with a Japanese locale and checks that every parameter's help text has glyphs in
 * the panel font.
 */
#include "core/HelpTexts.h"
#include "core/InterfaceLanguage.h"
#include "support/UiTestHost.h"
#include "ui/WidgetBoard.h"
#include "ui/kit/InfoBar.h"
#include "ui/kit/OmbrivaleTheme.h"

#include <gtest/gtest.h>

using vf::test::WidgetBoard;

namespace
{
// Hover text is "help of " plus the id, except "silent", which gives an empty string; when
// hoverCalls is non-null it counts each lookup, so a test can check that the bar resolves its
// hover text only on a change.
InfoBar::TextProviders testProviders(int* hoverCalls = nullptr)
{
    InfoBar::TextProviders p;
    p.hoverText = [hoverCalls](const juce::String& id) {
        if (hoverCalls != nullptr)
            ++*hoverCalls;
        return id == "silent" ? juce::String() : "help of " + id;
    };
    p.idleText = [] { return juce::String("idle"); };
    return p;
}

class InfoBarTest : public ::testing::Test
{
protected:
    vf::test::UiTestHost host;
    WidgetBoard* board = nullptr;

    // Panel typefaces are loaded before any bar is made; each test then places its bar on this 600
    // x 100 board.
    void SetUp() override
    {
        OmbrivaleTheme::loadPanelTypefaces();
        board = &host.show(std::make_unique<WidgetBoard>(600, 100));
    }
};
} // namespace

TEST_F(InfoBarTest, MessageBeforeHoverBeforeIdle)
{
    auto& bar = board->place(std::make_unique<InfoBar>(testProviders()), {0, 0, 600, 40});
    host.pump(50);
    EXPECT_EQ(bar.getShownText(), "idle"); // the first paint shows the idle text

    bar.setHoverId("osca-level");
    EXPECT_EQ(bar.getShownText(), "help of osca-level");
    bar.setMessage("missing table");
    EXPECT_EQ(bar.getShownText(), "missing table");
    bar.setHoverId("flt-cutoff");
    EXPECT_EQ(bar.getShownText(), "missing table");
    bar.setMessage({});
    EXPECT_EQ(bar.getShownText(), "help of flt-cutoff");
    bar.setHoverId("silent"); // no help: the idle text
    EXPECT_EQ(bar.getShownText(), "idle");
    bar.setHoverId({});
    EXPECT_EQ(bar.getShownText(), "idle");

    // With no providers at all, the bar's text stays empty even while a hover id is set.
    InfoBar bare{InfoBar::TextProviders{}};
    bare.setHoverId("x");
    EXPECT_EQ(bare.getShownText(), "");
    // Both flags start true so the assertions prove getInterceptsMouseClicks cleared them: neither
    // the bar nor its children take clicks.
    bool self = true, children = true;
    bar.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}

TEST_F(InfoBarTest, OneRepaintPerChange)
{
    int hoverCalls = 0;
    auto& bar = board->place(std::make_unique<InfoBar>(testProviders(&hoverCalls)), {0, 0, 600, 40});
    host.pump(50);
    vf::test::PaintCounter paints(bar);
    // Lets the paints from placing the bar run out first, so each step below counts only the
    // paints its own change caused.
    vf::test::settle(host, paints);

    const auto step = [&](const std::function<void()>& change) { return vf::test::paintsFor(host, paints, change); };
    EXPECT_EQ(step([&] { bar.setHoverId("a"); }), 1);
    EXPECT_EQ(step([&] { bar.setHoverId("a"); }), 0);
    EXPECT_EQ(step([&] { bar.setMessage("m"); }), 1);
    EXPECT_EQ(step([&] { bar.setMessage("m"); }), 0);
    EXPECT_EQ(step([&] { bar.setFont(OmbrivaleTheme::sans(13.5f)); }), 1);
    EXPECT_EQ(step([&] { bar.setFont(OmbrivaleTheme::sans(13.5f)); }), 0);
    EXPECT_EQ(step([&] { bar.setMessage({}); }), 1);
    // Two lookups: one when the hover id became "a" and one when clearing the message brought the
    // hover text back; repeating a value, setting a message and changing the font made none.
    EXPECT_EQ(hoverCalls, 2); // resolved on the hover change and when the message went
}

TEST_F(InfoBarTest, ANarrowBarShowsOnlyTheDot)
{
    // A 40 x 24 bar at (10, 10) with a long message: the dot's centre, at (14, 12) inside the bar,
    // must be the accent colour, and every pixel from x = 20 to 39 must stay the board background,
    // so no text is drawn beside the dot.
    auto& bar = board->place(std::make_unique<InfoBar>(testProviders()), {10, 10, 40, 24});
    bar.setMessage("WWWWWWWWWWWWWWWW");
    host.pump(50);
    const auto shot = host.snapshot();
    EXPECT_EQ(host.colourAt(shot, {10.0f + 14.0f, 10.0f + 12.0f}), juce::Colour(0xffc5f536)); // the dot's centre
    juce::String marked;
    for (int y = 0; y < 24; ++y)
        for (int x = 20; x < 40; ++x)
            if (host.colourAt(shot, {10.5f + static_cast<float>(x), 10.5f + static_cast<float>(y)}) != WidgetBoard::background)
                marked << " (" << x << ", " << y << ")";
    EXPECT_TRUE(marked.isEmpty()) << "drawn right of the dot at" << marked;
}

// The Japanese half runs in a child process whose display language is Japanese: the language is
// fixed once per process.
TEST(InfoBarJapanese, HelpTextsHaveGlyphsInThePanelFont)
{
    // In the English process the test reruns this executable through env with LANGUAGE and LANG
    // set to Japanese and LC_ALL and LC_MESSAGES cleared, filtered to this test alone; it passes
    // only if the child exits with 0 and reports one passed test.
    if (useEnglish())
    {
        juce::ChildProcess child;
        const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
        ASSERT_TRUE(child.start(juce::StringArray{"env", "LANGUAGE=ja", "LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.UTF-8",
                                                  self, "--gtest_filter=InfoBarJapanese.*"}));
        const auto output = child.readAllProcessOutput();
        EXPECT_EQ(child.getExitCode(), 0u) << output;
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output;
        return;
    }

    vf::test::UiTestHost host;
    OmbrivaleTheme::loadPanelTypefaces();
    auto& board = host.show(std::make_unique<WidgetBoard>(900, 60));
    InfoBar::TextProviders providers;
    providers.hoverText = [](const juce::String& id) { return helpText(id); };
    providers.idleText = [] { return tr(u8"つまみにマウスを合わせると説明が出ます", "Hover a control for help"); };
    auto& bar = board.place(std::make_unique<InfoBar>(std::move(providers)), {0, 0, 900, 60});
    bar.setFont(OmbrivaleTheme::sans(13.5f));

    const auto typeface = bar.getFont().getTypefacePtr();
    ASSERT_NE(typeface, nullptr);
    // Texts with any character at U+3000 or above count as Japanese; requiring more than 50 fails
    // the test if the help texts came out in English.
    int japaneseTexts = 0;
    for (auto* parameter : host.processor().getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter)->paramID;
        bar.setHoverId(id);
        const auto text = bar.getShownText();
        for (auto c : text)
            if (c >= 0x3000)
            {
                ++japaneseTexts;
                break;
            }

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions(text, glyphs, offsets);
        // One glyph per character is required, and each non-whitespace character needs a positive
        // glyph index and a non-empty outline, so a character the typeface lacks is reported with
        // its code point and the parameter id.
        ASSERT_EQ(glyphs.size(), text.length()) << id;
        for (int i = 0; i < text.length(); ++i)
        {
            if (juce::CharacterFunctions::isWhitespace(text[i]))
                continue;
            juce::Path outline;
            typeface->getOutlineForGlyph(glyphs[i], outline);
            EXPECT_TRUE(glyphs[i] > 0 && !outline.isEmpty())
                << id << ": no glyph for U+" << juce::String::toHexString(static_cast<int>(text[i])) << " in " << text;
        }
    }
    EXPECT_GT(japaneseTexts, 50);

    // Leaves one help text on the bar for the saved picture, which is for a person to look at.
    bar.setHoverId("fx_delay_move");
    host.pump(50);
    host.savePng("widgets", "info-bar");
}
