/*
 * Implements the shared painters with plain Graphics calls, setting colours and gradients on the
 * context as they go, so its fill state afterwards is whatever the painter used last. Two local
 * helpers keep 1 px outlines on whole pixels and set vertical gradients. Button faces, the panel
 * background and module plates are built in layers, each later fill painting over the earlier
 * ones. The grain painter repeats for a given seed, which the background and plates supply. The
 * text painters take their fonts from the theme.
 */
#include "ui/kit/PanelPainters.h"

#include "ui/kit/OmbrivaleTheme.h"

namespace
{
// A rectangle moved in by half a pixel, so that a 1 px outline lies on whole pixels.
juce::Rectangle<float> halfPixelInset(juce::Rectangle<float> r)
{
    // Width and height shrink by 1 so the stroke stays inside the original rectangle, never going
    // below zero.
    return {r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax(r.getWidth() - 1.0f, 0.0f),
            juce::jmax(r.getHeight() - 1.0f, 0.0f)};
}

void setVerticalGradientFill(juce::Graphics& g, juce::Colour top, juce::Colour bottom, juce::Rectangle<float> r)
{
    g.setGradientFill(juce::ColourGradient(top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
}
} // namespace

void drawViewFrame(juce::Graphics& g, juce::Rectangle<float> b)
{
    // The fill is inset 1 px and its outline a further half pixel, so the 1 px stroke lies on
    // whole pixels within the fill.
    const juce::Rectangle<float> f(b.getX() + 1.0f, b.getY() + 1.0f, juce::jmax(b.getWidth() - 2.0f, 0.0f),
                                   juce::jmax(b.getHeight() - 2.0f, 0.0f));
    setVerticalGradientFill(g, juce::Colour(0xff223040), juce::Colour(0xff151d27), f);
    g.fillRoundedRectangle(f, 4.0f);
    g.setColour(juce::Colour(0xff3a4656));
    g.drawRoundedRectangle(halfPixelInset(f), 4.0f, 1.0f);
}

juce::Rectangle<float> drawButtonFace(juce::Graphics& g, juce::Rectangle<float> bounds, bool selected,
                                      juce::Colour accent, bool over, bool down, bool enabled)
{
    const bool lit = enabled && selected;
    // The dark base fills the whole bounds, and the face is 2 px shorter, so the base shows as a
    // shadow along its edge.
    g.setColour(juce::Colour(0xff06080b));
    g.fillRoundedRectangle(bounds, 4.0f);

    // A lit or pressed face drops 1 px. With bounds 30 px high at y 0, the face spans 1..29
    // instead of 0..28, leaving 1 px of base above and below it.
    const float d = (lit || (enabled && down)) ? 1.0f : 0.0f;
    const juce::Rectangle<float> face(bounds.getX(), bounds.getY() + d, bounds.getWidth(),
                                      juce::jmax(bounds.getHeight() - 2.0f, 0.0f));
    // Bounds 2 px high or less give an empty face, which is returned before any gradient is set.
    if (face.isEmpty())
        return face;

    juce::Colour top, bottom, highlight;
    if (lit)
    {
        top = juce::Colour(0xff2e353e).interpolatedWith(accent, 0.22f);
        bottom = juce::Colour(0xff1a1f25).interpolatedWith(accent, 0.14f);
        highlight = juce::Colour(0xff78788a).interpolatedWith(accent, 0.6f);
    }
    else if (enabled)
    {
        top = juce::Colour(0xff3a424d);
        bottom = juce::Colour(0xff1e232a);
        highlight = juce::Colour(0xff5c6673);
    }
    else
    {
        top = juce::Colour(0xff262c34);
        bottom = juce::Colour(0xff181d23);
        highlight = juce::Colour(0xff343c46);
    }
    // Press darkens and hover brightens, but only when enabled; press wins when both hold.
    if (enabled && down)
    {
        top = top.darker(0.12f);
        bottom = bottom.darker(0.12f);
    }
    else if (enabled && over)
    {
        top = top.brighter(0.08f);
        bottom = bottom.brighter(0.08f);
    }

    setVerticalGradientFill(g, top, bottom, face);
    g.fillRoundedRectangle(face, 4.0f);

    // The highlight fills the pixel row one below the face's top.
    g.setColour(highlight);
    g.fillRect(
        juce::Rectangle<float>(face.getX() + 4.0f, face.getY() + 1.0f, juce::jmax(face.getWidth() - 8.0f, 0.0f), 1.0f));

    // Only a lit face gets the accent bar: 2 px high, 4 px above the face's bottom, and inset 6 px
    // on each side.
    if (lit)
    {
        g.setColour(accent);
        g.fillRoundedRectangle(juce::Rectangle<float>(face.getX() + 6.0f, face.getBottom() - 4.0f,
                                                      juce::jmax(face.getWidth() - 12.0f, 0.0f), 2.0f),
                               1.0f);
    }
    return face;
}

void setDiagonalGradientFill(juce::Graphics& g, juce::Rectangle<float> area, const std::vector<juce::Colour>& colours)
{
    // An empty list leaves the fill untouched, and a single colour sets a plain colour instead of
    // a gradient.
    if (colours.empty())
        return;
    if (colours.size() == 1)
    {
        g.setColour(colours.front());
        return;
    }
    juce::ColourGradient gradient(colours.front(), area.getTopLeft(), colours.back(), area.getBottomRight(), false);
    const auto last = colours.size() - 1;
    // The inner colours sit at equal steps: five colours put the middle three at 0.25, 0.5 and
    // 0.75.
    for (size_t i = 1; i < last; ++i)
        gradient.addColour((double) i / (double) last, colours[i]);
    g.setGradientFill(gradient);
}

void drawGrainTexture(juce::Graphics& g, juce::Rectangle<float> r, float amount, int seed)
{
    // The fixed seed makes the dashes repeat exactly on every paint of the same seed, rectangle
    // and amount.
    juce::Random random(seed);
    const float width = r.getWidth();
    for (float y = r.getY(); y < r.getY() + r.getHeight(); y += 1.0f)
    {
        for (int dash = 0; dash < 10; ++dash)
        {
            // Each pixel row gets ten dashes 4% to 29% of the width long. Each starts anywhere
            // from one length left of the area up to its right edge, so a dash may cross either
            // side and is then clipped to the area.
            const float length = (random.nextFloat() * 0.25f + 0.04f) * width;
            const float start = random.nextFloat() * (length + width) + r.getX() - length;
            const auto colour = random.nextFloat() < 0.6f ? juce::Colours::white : juce::Colours::black;
            const float alpha = random.nextFloat() * amount;
            const float left = juce::jmax(start, r.getX());
            const float right = juce::jmin(r.getRight(), start + length);
            // A skipped dash has already taken its random draws, so the dashes after it do not
            // change.
            if (right <= left)
                continue;
            g.setColour(colour.withAlpha(alpha));
            g.fillRect(juce::Rectangle<float>(left, y, right - left, 1.0f));
        }
    }
}

void drawPanelBackground(juce::Graphics& g, int width, int height, int headerHeight, juce::Colour accent)
{
    const float w = (float) width, h = (float) height, hh = (float) headerHeight;
    const juce::Rectangle<float> all(0.0f, 0.0f, w, h);

    // The layers are the five-stop diagonal gradient, a faint grain, a white sheen from 35% to 65%
    // of the width peaking at 6% alpha in the middle, and the header.
    setDiagonalGradientFill(g, all,
                            {juce::Colour(0xff1b1e22), juce::Colour(0xff101215), juce::Colour(0xff22262b),
                             juce::Colour(0xff0d0f12), juce::Colour(0xff191c20)});
    g.fillAll();

    drawGrainTexture(g, all, 0.035f, 7);

    juce::ColourGradient sheen(juce::Colours::white.withAlpha(0.0f), 0.35f * w, 0.0f,
                               juce::Colours::white.withAlpha(0.0f), 0.65f * w, 0.0f, false);
    sheen.addColour(0.5, juce::Colours::white.withAlpha(0.06f));
    g.setGradientFill(sheen);
    g.fillRect(all);

    // The header strip covers rows 0 to headerHeight. A 2 px accent line and a 6 px accent glow at
    // 10% alpha follow below it.
    g.setColour(juce::Colour(0xff121820).withAlpha(0.94f));
    g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, w, hh));
    g.setColour(accent);
    g.fillRect(juce::Rectangle<float>(0.0f, hh, w, 2.0f));
    g.setColour(accent.withAlpha(0.1f));
    g.fillRect(juce::Rectangle<float>(0.0f, hh + 2.0f, w, 6.0f));
}

void drawModulePlate(juce::Graphics& g, juce::Rectangle<float> r)
{
    // The bevel ring lies 1.5 px outside the plate, shading from dark at the top to light at the
    // bottom.
    const juce::Rectangle<float> bevel(r.getX() - 1.5f, r.getY() - 1.5f, juce::jmax(r.getWidth() + 3.0f, 0.0f),
                                       juce::jmax(r.getHeight() + 3.0f, 0.0f));
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.55f), 0.0f, r.getY() - 1.5f,
                                           juce::Colours::white.withAlpha(0.22f), 0.0f, r.getBottom() + 1.5f, false));
    g.drawRoundedRectangle(bevel, 7.5f, 1.5f);

    setDiagonalGradientFill(g, r, {juce::Colour(0xff16191d), juce::Colour(0xff0e1013), juce::Colour(0xff14171a)});
    g.fillRoundedRectangle(r, 6.0f);

    {
        // Saving the state lets the grain be clipped to the rounded body and the clip be restored
        // before the outline is drawn.
        juce::Graphics::ScopedSaveState saved(g);
        juce::Path body;
        body.addRoundedRectangle(r, 6.0f);
        g.reduceClipRegion(body);
        // The seed comes from the plate's position, so each plate keeps its own grain between
        // paints: a plate at x 10, y 20 gets seed 330.
        drawGrainTexture(g, r, 0.03f, (int) r.getX() * 31 + (int) r.getY());
    }

    g.setColour(juce::Colour(0xff05070a));
    g.drawRoundedRectangle(halfPixelInset(r), 6.0f, 1.0f);
}

void drawRecessedSlot(juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    g.setColour(OmbrivaleTheme::bgDeep);
    g.fillRoundedRectangle(r, corner);
    g.setColour(OmbrivaleTheme::rim);
    g.drawRoundedRectangle(halfPixelInset(r), corner, 1.0f);
    // The top shadow spans the straight edge between the corners, so a slot no wider than two
    // corner radii gets none.
    const float shadowWidth = r.getWidth() - 2.0f * corner;
    if (shadowWidth > 0.0f)
    {
        g.setColour(juce::Colours::black.withAlpha(0.5f));
        g.fillRect(juce::Rectangle<float>(r.getX() + corner, r.getY() + 1.0f, shadowWidth, 1.0f));
    }
}

void drawValueBox(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour)
{
    const auto r = area.toFloat();
    g.setColour(juce::Colour(0xff0b0f13));
    g.fillRoundedRectangle(r, 3.0f);
    g.setColour(colour.withAlpha(0.6f));
    g.drawRoundedRectangle(halfPixelInset(r), 3.0f, 1.0f);
    g.setColour(colour);
    g.setFont(OmbrivaleTheme::mono(12.0f));
    g.drawText(text, area, juce::Justification::centred, false);
}

void drawEditionBadge(juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto r = halfPixelInset(area.toFloat());
    g.setColour(OmbrivaleTheme::violet.withAlpha(0.15f));
    g.fillRoundedRectangle(r, 3.0f);
    g.setColour(OmbrivaleTheme::violet);
    g.drawRoundedRectangle(r, 3.0f, 1.0f);
    g.setColour(juce::Colour(0xffc4b5fd));
    g.setFont(OmbrivaleTheme::monoBold(12.0f));
    g.drawText("ZINDRA", area, juce::Justification::centred, false);
}

void drawCentredText(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour)
{
    g.setColour(colour);
    g.setFont(OmbrivaleTheme::monoBold(13.0f));
    g.drawText(text, area, juce::Justification::centred, false);
}

void drawSectionCaption(juce::Graphics& g, int x, int baselineY, const juce::String& caption,
                        const juce::String& subCaption, juce::Colour colour)
{
    const auto captionFont = OmbrivaleTheme::monoBold(15.0f).withExtraKerningFactor(0.18f);
    const auto shadow = juce::Colours::black.withAlpha(0.6f);

    g.setFont(captionFont);
    g.setColour(shadow);
    // The caption is drawn twice: first 1 px lower in translucent black as a shadow, then in its
    // colour on top.
    g.drawSingleLineText(caption, x, baselineY + 1);
    g.setColour(colour);
    g.drawSingleLineText(caption, x, baselineY);

    if (subCaption.isEmpty())
        return;
    // The sub-caption starts 8 px after the caption's measured width, with its kerning counted, so
    // it follows a caption of any length.
    const int subX = x + juce::roundToInt(OmbrivaleTheme::textWidth(captionFont, caption)) + 8;
    g.setFont(OmbrivaleTheme::sans(14.0f));
    g.setColour(shadow);
    g.drawSingleLineText(subCaption, subX, baselineY + 1);
    g.setColour(OmbrivaleTheme::textDim);
    g.drawSingleLineText(subCaption, subX, baselineY);
}

void drawLogoBlock(juce::Graphics& g, const juce::Drawable* logo, int x, int y, const juce::String& productName,
                   bool showEdition, juce::Rectangle<int> subtitleArea, const juce::String& subtitle)
{
    if (logo != nullptr)
        logo->drawWithin(g, juce::Rectangle<float>((float) x, (float) y, 40.0f, 40.0f),
                         juce::RectanglePlacement::centred, 1.0f);

    g.setFont(OmbrivaleTheme::mono(12.0f));
    g.setColour(OmbrivaleTheme::azure);
    g.drawText("OMBRIVALE STUDIO", juce::Rectangle<int>(x + 48, y + 2, 116, 14), juce::Justification::centredLeft,
               false);

    const auto nameFont = OmbrivaleTheme::sansBold(20.0f);
    g.setFont(nameFont);
    g.setColour(juce::Colour(0xffe8e8e8));
    g.drawSingleLineText(productName, x + 48, y + 36);
    if (showEdition)
    {
        // The suffix starts at the product name's measured width, on the same baseline.
        const int w = juce::roundToInt(OmbrivaleTheme::textWidth(nameFont, productName));
        g.setColour(OmbrivaleTheme::lime);
        g.drawSingleLineText(" ZINDRA", x + 48 + w, y + 36);
    }

    g.setFont(OmbrivaleTheme::mono(12.0f));
    g.setColour(juce::Colour(0xff9d9ba3));
    g.drawText(subtitle, subtitleArea, juce::Justification::centredLeft, false);
}
