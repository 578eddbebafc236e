/*
 * Pixel tests for the panel painters. Each test draws one painter into an image of known size and
 * background with render, then compares chosen pixels with exact colours or with colours worked
 * out for a gradient, within a small tolerance. gradientAt gives the expected colour of a vertical
 * gradient at the centre of a pixel row, so face and frame gradients are checked by computation
 * rather than by stored values. Where a painter places text after measured text, two renders are
 * compared and firstDifferentColumn finds the column where the added text first leaves ink.
 */
#include "KitTestSupport.h"

#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/PanelPainters.h"

namespace
{
using vf::test::blended;
using vf::test::coloursMatch;
using vf::test::KitTest;
using vf::test::render;
using vf::test::sameImages;

const juce::Colour black{0xff000000};
const juce::Colour white{0xffffffff};
const juce::Colour grey{0xff808080};

/** The colour of a vertical gradient at the centre of pixel row y. */
juce::Colour gradientAt(juce::Colour top, float y0, juce::Colour bottom, float y1, int y)
{
    // The gradient position is measured at the pixel's centre (y + 0.5) as a fraction of the span
    // y0..y1; for top 1, bottom 59 and row 30 that is (30.5 - 1) / 58, about 0.51.
    return top.interpolatedWith(bottom, ((float) y + 0.5f - y0) / (y1 - y0));
}

using PanelPainters = KitTest;

TEST_F(PanelPainters, ViewFrameLeavesAPixelAndOutlinesAGradient)
{
    // The frame is drawn over black across the whole image, so any pixel it leaves untouched stays
    // black.
    const auto image = render(100, 60, black, [](auto& g) { drawViewFrame(g, {0.0f, 0.0f, 100.0f, 60.0f}); });
    // Column 0 stays black: the outline is inset by one pixel, so it lies on column 1, column 98
    // and row 1.
    EXPECT_TRUE(coloursMatch(image.getPixelAt(0, 30), black, 0));
    EXPECT_TRUE(coloursMatch(image.getPixelAt(1, 30), juce::Colour(0xff3a4656), 0));
    EXPECT_TRUE(coloursMatch(image.getPixelAt(98, 30), juce::Colour(0xff3a4656), 0));
    EXPECT_TRUE(coloursMatch(image.getPixelAt(50, 1), juce::Colour(0xff3a4656), 0));
    // The fill's gradient runs from y 1 to 59, inside the inset outline. A tolerance of 2 allows
    // for rounding in the gradient.
    for (const int y : {3, 30, 56})
        EXPECT_TRUE(coloursMatch(image.getPixelAt(50, y),
                                 gradientAt(juce::Colour(0xff223040), 1.0f, juce::Colour(0xff151d27), 59.0f, y), 2))
            << "row " << y;
}

TEST_F(PanelPainters, ButtonFaceStates)
{
    // base is the colour of the lip rows left outside the face. accent tints the face and the bar
    // of a selected, enabled button.
    const juce::Colour accent(0xfff5a623), base(0xff06080b);
    // A lit face mixes its top 22% and its bottom 14% toward the accent.
    const juce::Colour litTop = juce::Colour(0xff2e353e).interpolatedWith(accent, 0.22f);
    const juce::Colour litBottom = juce::Colour(0xff1a1f25).interpolatedWith(accent, 0.14f);
    const juce::Colour top(0xff3a424d), bottom(0xff1e232a), offTop(0xff262c34), offBottom(0xff181d23);
    // faceY is where the face rectangle starts. It is 1 for the enabled pressed, lit and lit
    // pressed cases and 0 for the rest, so the face drops one pixel in those three.
    const struct
    {
        const char* name;
        bool selected, over, down, enabled;
        int faceY;
        juce::Colour top, bottom, highlight;
    } cases[] = {
        {"idle", false, false, false, true, 0, top, bottom, juce::Colour(0xff5c6673)},
        {"over", false, true, false, true, 0, top.brighter(0.08f), bottom.brighter(0.08f), juce::Colour(0xff5c6673)},
        {"pressed", false, true, true, true, 1, top.darker(0.12f), bottom.darker(0.12f), juce::Colour(0xff5c6673)},
        {"pressed disabled", false, false, true, false, 0, offTop, offBottom, juce::Colour(0xff343c46)},
        {"selected disabled", true, true, false, false, 0, offTop, offBottom, juce::Colour(0xff343c46)},
        {"lit", true, false, false, true, 1, litTop, litBottom,
         juce::Colour(0xff78788a).interpolatedWith(accent, 0.6f)},
        {"lit pressed", true, false, true, true, 1, litTop.darker(0.12f), litBottom.darker(0.12f),
         juce::Colour(0xff78788a).interpolatedWith(accent, 0.6f)},
    };
    for (const auto& c : cases)
    {
        juce::Rectangle<float> face;
        const auto image = render(
            60, 24, white,
            [&](auto& g) {
                face = drawButtonFace(g, {0.0f, 0.0f, 60.0f, 24.0f}, c.selected, accent, c.over, c.down, c.enabled);
            });
        SCOPED_TRACE(c.name);
        // The face is 22 px tall in a 24 px box. With faceY 1 the lips are rows 0 and 23; with
        // faceY 0 the checked lip is row 22.
        EXPECT_EQ(face, juce::Rectangle<float>(0.0f, (float) c.faceY, 60.0f, 22.0f));
        EXPECT_TRUE(coloursMatch(image.getPixelAt(30, c.faceY + 22), base, 0)) << "the lip below the face";
        if (c.faceY == 1)
        {
            EXPECT_TRUE(coloursMatch(image.getPixelAt(30, 0), base, 0)) << "the lip above the face";
        }
        // The highlight is the first row inside the face. It starts at x 4, so x 3 must differ.
        EXPECT_TRUE(coloursMatch(image.getPixelAt(30, c.faceY + 1), c.highlight, 0)) << "highlight";
        EXPECT_TRUE(coloursMatch(image.getPixelAt(4, c.faceY + 1), c.highlight, 0)) << "highlight starts at 4";
        EXPECT_FALSE(coloursMatch(image.getPixelAt(3, c.faceY + 1), c.highlight, 0)) << "highlight starts at 4";
        // Rows 6 and 12 follow a gradient spanning the face itself; for faceY 1 and row 6 the
        // fraction is (7.5 - 1) / 22, about 0.30.
        for (const int row : {6, 12})
            EXPECT_TRUE(
                coloursMatch(image.getPixelAt(30, c.faceY + row),
                             gradientAt(c.top, (float) c.faceY, c.bottom, (float) c.faceY + 22.0f, c.faceY + row), 2))
                << "face row " << row;
        // The accent bar on face rows 18 and 19 appears only when the button is selected and
        // enabled, so "selected disabled" shows none.
        const bool lit = c.selected && c.enabled;
        EXPECT_EQ(coloursMatch(image.getPixelAt(30, c.faceY + 18), accent, 0), lit) << "accent bar";
        EXPECT_EQ(coloursMatch(image.getPixelAt(30, c.faceY + 19), accent, 0), lit) << "accent bar";
    }
}

// A 2 px box leaves no room for a face. The returned face has height 0 and both rows are base
// colour even when selected, enabled and hovered.
TEST_F(PanelPainters, ButtonFaceOfTwoPixelsIsOnlyTheBase)
{
    juce::Rectangle<float> face;
    const auto image =
        render(60, 2, white,
               [&](auto& g) {
                   face = drawButtonFace(g, {0.0f, 0.0f, 60.0f, 2.0f}, true, OmbrivaleTheme::lime, true, false, true);
               });
    EXPECT_EQ(face.getHeight(), 0.0f);
    for (int x = 4; x < 56; ++x)
        for (int y = 0; y < 2; ++y)
            ASSERT_TRUE(coloursMatch(image.getPixelAt(x, y), juce::Colour(0xff06080b), 0)) << x << ", " << y;
}

// The 101 px square puts pixel 50 exactly midway along the diagonal, so the middle colour of three
// falls on it.
TEST_F(PanelPainters, DiagonalGradientPlacesInnerColoursEvenly)
{
    const juce::Colour red(0xffff0000), green(0xff00ff00), blue(0xff0000ff);
    const auto image = render(101, 101, black,
                              [&](auto& g)
                              {
                                  setDiagonalGradientFill(g, {0.0f, 0.0f, 101.0f, 101.0f}, {red, green, blue});
                                  g.fillAll();
                              });
    EXPECT_TRUE(coloursMatch(image.getPixelAt(0, 0), red, 4));
    EXPECT_TRUE(coloursMatch(image.getPixelAt(50, 50), green, 2));
    EXPECT_TRUE(coloursMatch(image.getPixelAt(100, 100), blue, 4));
    // Along a line at right angles to the diagonal the colour stays.
    EXPECT_TRUE(coloursMatch(image.getPixelAt(100, 0), green, 2));
    EXPECT_TRUE(coloursMatch(image.getPixelAt(0, 100), green, 2));
}

TEST_F(PanelPainters, GrainIsTheSameForTheSameSeed)
{
    // Each call draws grain at strength 0.8 over plain grey, so any changed pixel is grain.
    const auto grain = [](juce::Rectangle<float> r, int seed)
    { return render(120, 40, grey, [=](auto& g) { drawGrainTexture(g, r, 0.8f, seed); }); };
    const juce::Rectangle<float> r(0.0f, 0.0f, 120.0f, 40.0f);
    // The grain depends only on the seed: equal seeds give identical images and seeds 7 and 8
    // differ.
    EXPECT_TRUE(sameImages(grain(r, 7), grain(r, 7)));
    EXPECT_FALSE(sameImages(grain(r, 7), grain(r, 8)));

    // filledImage is the untouched grey canvas, for comparing against a render that draws nothing.
    const auto blank = vf::test::filledImage(120, 40, grey);
    EXPECT_TRUE(sameImages(grain({0.0f, 0.0f, 120.0f, 0.0f}, 7), blank)) << "height 0 draws nothing";

    // A rectangle 0.5 px tall covers only row 0. At least one pixel there must change and row 1
    // must stay grey.
    const auto oneRow = grain({0.0f, 0.0f, 120.0f, 0.5f}, 7);
    int changedInFirstRow = 0;
    for (int x = 0; x < 120; ++x)
    {
        changedInFirstRow += oneRow.getPixelAt(x, 0) != grey ? 1 : 0;
        ASSERT_EQ(oneRow.getPixelAt(x, 1), grey) << "height 0.5 draws one row only";
    }
    EXPECT_GT(changedInFirstRow, 0);

    // Dashes stay inside the rectangle.
    const auto inner = grain({20.0f, 10.0f, 60.0f, 20.0f}, 3);
    // The rectangle spans x 20..79 and y 10..29. Every pixel outside it must still be grey.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (x < 20 || x >= 80 || y < 10 || y >= 30)
            {
                ASSERT_EQ(inner.getPixelAt(x, y), grey) << x << ", " << y;
            }
}

// Rendering the same 240 by 160 panel twice must give identical images, so the panel grain depends
// only on the size given.
TEST_F(PanelPainters, PanelsOfOneSizeShareTheirGrainAndPlatesDoNot)
{
    const auto panel = []
    { return render(240, 160, black, [](auto& g) { drawPanelBackground(g, 240, 160, 40, OmbrivaleTheme::cyan); }); };
    const auto first = panel();
    EXPECT_TRUE(sameImages(first, panel()));

    // The accent line under the header is flat; the glow under it is not the accent.
    for (const int x : {0, 120, 239})
    {
        // With a header of 40 the accent line covers rows 40 and 41 in exact cyan. Rows 39 and 42
        // are more than 8 away from cyan.
        EXPECT_TRUE(coloursMatch(first.getPixelAt(x, 40), OmbrivaleTheme::cyan, 0)) << x;
        EXPECT_TRUE(coloursMatch(first.getPixelAt(x, 41), OmbrivaleTheme::cyan, 0)) << x;
        EXPECT_FALSE(coloursMatch(first.getPixelAt(x, 42), OmbrivaleTheme::cyan, 8)) << x;
        EXPECT_FALSE(coloursMatch(first.getPixelAt(x, 39), OmbrivaleTheme::cyan, 8)) << x;
    }

    // Each plate is cut out of its own render and copied, so plates drawn at different positions
    // compare as images of the same size.
    const auto plateAt = [](float x, float y)
    {
        auto image = render(200, 120, black, [=](auto& g) { drawModulePlate(g, {x, y, 100.0f, 60.0f}); });
        return image.getClippedImage({(int) x, (int) y, 100, 60}).createCopy();
    };
    EXPECT_TRUE(sameImages(plateAt(10.0f, 10.0f), plateAt(10.0f, 10.0f)));
    // Identical positions match and different positions differ, so a plate's texture follows where
    // it is drawn.
    EXPECT_FALSE(sameImages(plateAt(10.0f, 10.0f), plateAt(30.0f, 20.0f)));
}

TEST_F(PanelPainters, ModulePlateEdgeAndBevel)
{
    // The plate covers x 20..119 and y 20..79 on grey. Its edge colour shows on the left, right
    // and top edges.
    const auto image = render(140, 100, grey, [](auto& g) { drawModulePlate(g, {20.0f, 20.0f, 100.0f, 60.0f}); });
    EXPECT_TRUE(coloursMatch(image.getPixelAt(20, 50), juce::Colour(0xff05070a), 0));
    EXPECT_TRUE(coloursMatch(image.getPixelAt(119, 50), juce::Colour(0xff05070a), 0));
    EXPECT_TRUE(coloursMatch(image.getPixelAt(70, 20), juce::Colour(0xff05070a), 0));
    // The bevel darkens above the plate and lightens below it.
    EXPECT_LT(image.getPixelAt(70, 18).getBrightness(), grey.getBrightness() - 0.2f);
    EXPECT_GT(image.getPixelAt(70, 81).getBrightness(), grey.getBrightness() + 0.05f);
    EXPECT_TRUE(coloursMatch(image.getPixelAt(70, 16), grey, 0));
}

TEST_F(PanelPainters, RecessedSlotShadowRunsBetweenTheCorners)
{
    const auto image = render(100, 30, grey, [](auto& g) { drawRecessedSlot(g, {0.0f, 0.0f, 100.0f, 30.0f}, 4.0f); });
    // The expected shadow is half-transparent black over bgDeep. The ASSERT_NE makes sure it
    // differs, so the shadow checks below can fail.
    const auto shadow = blended(OmbrivaleTheme::bgDeep, juce::Colours::black.withAlpha(0.5f));
    ASSERT_NE(shadow, OmbrivaleTheme::bgDeep);
    // Row 0 and column 0 are the rim, row 1 carries the shadow and the middle row is plain bgDeep.
    EXPECT_TRUE(coloursMatch(image.getPixelAt(50, 1), shadow, 0));
    EXPECT_TRUE(coloursMatch(image.getPixelAt(50, 15), OmbrivaleTheme::bgDeep, 0));
    EXPECT_TRUE(coloursMatch(image.getPixelAt(50, 0), OmbrivaleTheme::rim, 0));
    EXPECT_TRUE(coloursMatch(image.getPixelAt(0, 15), OmbrivaleTheme::rim, 0));

    // Row 1 mirrors row 28 (the slot is symmetric); the shadow darkens x = 4 to 95 of it only.
    for (int x = 0; x < 100; ++x)
    {
        // Row 28 is row 1 mirrored in the 30 px slot. Its shadow spans x 4 to 95, which leaves the
        // radius of 4 clear at each end (100 - 4 - 1 = 95).
        const auto below = image.getPixelAt(x, 28), shadowed = image.getPixelAt(x, 1);
        if (x >= 4 && x <= 95)
            EXPECT_TRUE(coloursMatch(shadowed, blended(below, juce::Colours::black.withAlpha(0.5f)), 1)) << x;
        else
            EXPECT_TRUE(coloursMatch(shadowed, below, 1)) << x;
    }
}

TEST_F(PanelPainters, ValueBoxAndBadgeFills)
{
    const auto box = render(80, 20, black,
                            [](auto& g) {
                                drawValueBox(g, {0, 0, 80, 20}, "12.5", OmbrivaleTheme::cyan);
                            });
    // Inside, the value box shows its fill. Its border at x 0 is cyan at 0.6 alpha over that fill.
    EXPECT_TRUE(coloursMatch(box.getPixelAt(4, 10), juce::Colour(0xff0b0f13), 0));
    EXPECT_TRUE(coloursMatch(box.getPixelAt(0, 10),
                             blended(juce::Colour(0xff0b0f13), OmbrivaleTheme::cyan.withAlpha(0.6f)), 1));

    const auto badge = render(40, 18, black, [](auto& g) { drawEditionBadge(g, {0, 0, 40, 18}); });
    // The badge edge is solid violet. Its inside is violet at 15% over the black background.
    EXPECT_TRUE(coloursMatch(badge.getPixelAt(0, 9), OmbrivaleTheme::violet, 0));
    EXPECT_TRUE(coloursMatch(badge.getPixelAt(20, 1), blended(black, OmbrivaleTheme::violet.withAlpha(0.15f)), 1));
}

TEST_F(PanelPainters, LogoDrawingIsFittedIntoFortyPixels)
{
    // A red 200 by 100 rectangle, twice as wide as it is tall, shows how the logo is scaled and
    // centred.
    juce::DrawableRectangle logo;
    logo.setRectangle(juce::Parallelogram<float>(juce::Rectangle<float>(0.0f, 0.0f, 200.0f, 100.0f)));
    logo.setFill(juce::Colour(0xffff0000));
    const auto image = render(300, 80, black,
                              [&](auto& g) {
                                  drawLogoBlock(g, &logo, 10, 10, "VIREN FLUX", true, {60, 60, 120, 14}, "1.0.0");
                              });
    // 200 x 100 scaled to fit 40 x 40 and centred: 40 x 20 at (10, 20).
    EXPECT_TRUE(coloursMatch(image.getPixelAt(30, 30), juce::Colour(0xffff0000), 0));
    // Corner pixels (10, 20) and (49, 39) lie inside the fitted 40 by 20 logo. Rows 18 and 41 lie
    // outside it.
    EXPECT_TRUE(coloursMatch(image.getPixelAt(10, 20), juce::Colour(0xffff0000), 0));
    EXPECT_TRUE(coloursMatch(image.getPixelAt(49, 39), juce::Colour(0xffff0000), 0));
    EXPECT_TRUE(coloursMatch(image.getPixelAt(30, 18), black, 0));
    EXPECT_TRUE(coloursMatch(image.getPixelAt(30, 41), black, 0));
}

/** The first column in which two images differ; -1 when they are the same. */
int firstDifferentColumn(const juce::Image& a, const juce::Image& b)
{
    // Scanning column by column makes the first hit the leftmost differing column. b must be at
    // least as large as a, since a's size bounds the scan.
    for (int x = 0; x < a.getWidth(); ++x)
        for (int y = 0; y < a.getHeight(); ++y)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return x;
    return -1;
}

TEST_F(PanelPainters, TextsAfterAMeasuredTextStartWhereItEnds)
{
    // The panel typefaces are loaded before anything is measured, so the widths below use the
    // fonts that are drawn.
    OmbrivaleTheme::loadPanelTypefaces();

    // The sub-caption starts 8 px after the caption, measured with the caption's wide kerning.
    const auto caption = [](const juce::String& sub)
    {
        return render(400, 40, black,
                      [&](auto& g) { drawSectionCaption(g, 10, 28, "FILTER", sub, OmbrivaleTheme::lime); });
    };
    const auto captionFont = OmbrivaleTheme::monoBold(15.0f).withExtraKerningFactor(0.18f);
    // For example, if "FILTER" measures 60 px, the sub-caption should start at 10 + 60 + 8 = 78.
    const int subX = 10 + juce::roundToInt(OmbrivaleTheme::textWidth(captionFont, "FILTER")) + 8;
    // Renders without and with a sub-caption differ first where the sub-caption's ink begins. The
    // check allows up to 3 px of glyph side bearing.
    const int subStart = firstDifferentColumn(caption({}), caption("LADDER"));
    EXPECT_GE(subStart, subX);
    EXPECT_LE(subStart, subX + 3);

    // " ZINDRA" follows the product name.
    const auto logo = [](bool edition) {
        return render(400, 60, black, [&](auto& g) { drawLogoBlock(g, nullptr, 0, 0, "VIREN FLUX", edition, {}, {}); });
    };
    // The test takes the name to start at x 48 when the block is drawn at 0, so the name ends at
    // 48 plus its measured width.
    const int nameEnd = 48 + juce::roundToInt(OmbrivaleTheme::textWidth(OmbrivaleTheme::sansBold(20.0f), "VIREN FLUX"));
    // Renders with and without the edition text differ first where that text begins. It must start
    // at least 2 px after the name, past the space, and at most 12 px after.
    const int editionStart = firstDifferentColumn(logo(false), logo(true));
    EXPECT_GE(editionStart, nameEnd + 2) << "after the space";
    EXPECT_LE(editionStart, nameEnd + 12);
}
} // namespace
