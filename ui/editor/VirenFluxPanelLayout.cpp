// VirenFluxPanel: where the header and global controls sit, and what the panel draws behind them.

#include "ui/editor/VirenFluxPanel.h"

#include "core/VirenFluxProcessor.h"
#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/PanelPainters.h"

namespace
{
// The preset browser opens below this height, and the panel background draws a header of the same
// height.
constexpr int headerHeight = 80;
const juce::Colour captionCyan = OmbrivaleTheme::cyan;

// Converts a 0..1 alpha into a byte, rounded and capped at 255. For example, 0.35 gives 89.25,
// which rounds to 89.
juce::Colour withAlphaByte(juce::Colour colour, float alpha)
{
    return colour.withAlpha((juce::uint8) juce::jmin(255, juce::roundToInt(255.0f * alpha)));
}

/** The width of the product title in the header, where the edition badge follows it. */
int titleWidth()
{
    // Measured with the same font and size the logo block draws. The edition badge is placed 74 px
    // past this width.
    return juce::roundToInt(OmbrivaleTheme::textWidth(OmbrivaleTheme::sansBold(20.0f), "VIREN FLUX"));
}

// The knob rectangles of an oscillator strip (captions are painted under them).
juce::Rectangle<int> stripKnobBounds(int strip, int knob)
{
    // Each strip is 136 px below the previous one and each knob is 88 px to the right. For
    // example, strip 1, knob 2 is at (352, 302), size 80×80. `resized` and `renderBackground` both
    // use this, so knobs and their captions stay aligned.
    return {176 + 88 * knob, 166 + 136 * strip, 80, 80};
}

// Index n is the same macro in all three arrays and in `macroKnobs` and `macroTrails`. The trail
// sits 12 px right of its knob, and the name starts 2 px below the knob's bottom edge.
const juce::Rectangle<int> macroTrailBounds[] = {{1000, 144, 64, 64}, {1180, 144, 64, 64}, {1000, 268, 64, 64}, {1180, 268, 64, 64}};
const juce::Rectangle<int> macroKnobBounds[] = {{908, 136, 80, 80}, {1088, 136, 80, 80}, {908, 260, 80, 80}, {1088, 260, 80, 80}};
const juce::Rectangle<int> macroNameBounds[] = {{898, 218, 100, 16}, {1078, 218, 100, 16}, {898, 342, 100, 16}, {1078, 342, 100, 16}};
} // namespace

// Places everything at fixed coordinates in the panel's unscaled space. It then lays out the pages
// and rebuilds the cached background. The preset browser fills the area below the header, and its
// height is clamped to zero.
void VirenFluxPanel::resized()
{
    infoBar.setBounds(22, 48, 1136, 28);
    // Shares the info bar's rectangle, so the undo strip appears in the same place.
    arpUndoStrip.setBounds(22, 48, 1136, 28);
    presetBar.setBounds(400, 6, 864, 32);
    if (presetBrowser != nullptr)
        presetBrowser->setBounds(0, headerHeight, getWidth(), juce::jmax(0, getHeight() - headerHeight));
    manualLink.setBounds(266, 2, 52, 24);
    // Badges are cleared before being added, so repeated calls to `resized` do not stack
    // duplicates.
    editionBadges.clear();
    editionBadges.add(*this, {titleWidth() + 74, 23, 40, 18});
    feedbackLink.setBounds(320, 2, 68, 24);
    uiScaleBox.setBounds(1172, 48, 92, 28);

    // This 136 px strip spacing must match `stripKnobBounds` and the recessed slots drawn for the
    // oscillator views.
    for (int i = 0; i < 3; ++i)
    {
        auto& strip = oscStrips[(size_t) i];
        const int dy = 136 * i;
        strip.lamp.setBounds(56, 128 + dy, 20, 20);
        strip.tableBox.setBounds(80, 126 + dy, 264, 24);
        strip.prevButton.setBounds(352, 126 + dy, 38, 24);
        strip.nextButton.setBounds(394, 126 + dy, 38, 24);
        strip.posKnob.setBounds(stripKnobBounds(i, 0));
        strip.levelKnob.setBounds(stripKnobBounds(i, 1));
        strip.unisonKnob.setBounds(stripKnobBounds(i, 2));
    }

    virenOnButton.setBounds(770, 100, 102, 26);
    for (size_t n = 0; n < macroKnobs.size(); ++n)
        macroKnobs[n].setBounds(macroKnobBounds[n]);
    spaceKnob.setBounds(916, 592, 80, 80);
    outKnob.setBounds(1016, 592, 80, 80);
    xyPad.setBounds(476, 132, 308, 216);
    virenResetButton.setBounds(720, 138, 58, 22);
    delayTimeLKnob.setBounds(1056, 400, 80, 80);
    delayTimeRKnob.setBounds(1144, 400, 80, 80);
    virenXKnob.setBounds(792, 136, 80, 80);
    virenYKnob.setBounds(792, 268, 80, 80);
    // Delay knobs sit at x = 704, 792, 880 and 968. Their captions in `paintHeaderCaptions` start
    // 10 px left of each knob, at 694, 782, 870 and 958.
    OmbrivaleHardwareKnob* delayRow[] = {&delaySpeedKnob, &delayRadiusKnob, &delayMixKnob, &delayFeedbackKnob};
    for (int i = 0; i < 4; ++i)
        delayRow[i]->setBounds(704 + 88 * i, 400, 80, 80);
    delayTypeBox.setBounds(476, 410, 104, 26);
    delayMoveBox.setBounds(588, 410, 104, 26);
    // The four lamps are 51 px wide with a 4 px gap, so they step 55 px from x = 476.
    OmbrivaleLedButton* lamps[] = {&delayOnButton, &delaySyncButton, &delayLinkButton, &delayMoveSyncButton};
    for (int i = 0; i < 4; ++i)
        lamps[i]->setBounds(476 + 55 * i, 462, 51, 28);
    for (int i = 0; i < 3; ++i)
        oscViews[(size_t) i].setBounds(28, 167 + 136 * i, 140, 78);
    for (size_t n = 0; n < macroTrails.size(); ++n)
        macroTrails[n].setBounds(macroTrailBounds[n]);
    outMeters[0].setBounds(1184, 590, 22, 188);
    outMeters[1].setBounds(1210, 590, 22, 188);
    layoutPages();

    // The static part of the panel is drawn once, at twice the panel's size, so it stays sharp
    // up to the largest scale; the panel's size never changes (the editor scales it).
    if (getWidth() > 0 && getHeight() > 0)
    {
        // The last argument clears the image to transparent, so areas that `renderBackground`
        // leaves undrawn stay see-through.
        background = juce::Image(juce::Image::ARGB, juce::roundToInt(getWidth() * 2.0), juce::roundToInt(getHeight() * 2.0), true);
        juce::Graphics g(background);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        renderBackground(g);
    }
}

// Draws everything that does not depend on parameter state. The result is either rendered into the
// cached image or drawn straight in `paint` while no cache exists.
void VirenFluxPanel::renderBackground(juce::Graphics& g)
{
    drawPanelBackground(g, getWidth(), getHeight(), headerHeight, OmbrivaleTheme::cyan);
    drawLogoBlock(g, logo.get(), 16, 2, "VIREN FLUX", false, {200, 2, 60, 16}, "v1.0.0");

    for (auto r : {juce::Rectangle<float>(16, 92, 436, 444), juce::Rectangle<float>(896, 92, 368, 280),
                   juce::Rectangle<float>(16, 548, 868, 280), juce::Rectangle<float>(896, 548, 368, 280)})
        drawModulePlate(g, r);

    // The VIREN section's L-shaped plate.
    juce::Path outline;
    // The outline covers x 464–884 at the top and widens to x 1264 below y 384, taking in the
    // delay row.
    outline.startNewSubPath(464, 92);
    outline.lineTo(884, 92);
    outline.lineTo(884, 384);
    outline.lineTo(1264, 384);
    outline.lineTo(1264, 536);
    outline.lineTo(464, 536);
    outline.closeSubPath();
    const auto plate = outline.createPathWithRoundedCorners(6.0f);
    const auto r = plate.getBounds();
    // Both gradient points have x = 0, so the stroke shades vertically from translucent black at
    // the top to translucent white at the bottom.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x8c000000), 0.0f, r.getY() - 1.5f,
                                           juce::Colour(0x38ffffff), 0.0f, r.getBottom() + 1.5f, false));
    g.strokePath(plate, juce::PathStrokeType(3.0f));
    {
        // Saving the state restores the clip afterwards, so later drawing is not confined to the
        // plate.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(plate);
        // The rectangular module plate fills the L shape's bounds and is trimmed to the outline by
        // the clip.
        drawModulePlate(g, r);
    }
    g.setColour(juce::Colour(0xff05070a));
    g.strokePath(plate, juce::PathStrokeType(1.0f));

    // These slots sit behind the info bar and the two output meters, a few pixels larger than
    // those controls' bounds.
    drawRecessedSlot(g, {16, 44, 1148, 36}, 4.0f);
    drawRecessedSlot(g, {1176, 584, 64, 200}, 3.0f);
    for (int i = 0; i < 3; ++i)
        drawRecessedSlot(g, juce::Rectangle<float>(28, 167 + 136.0f * (float) i, 140, 78), 4.0f);
    for (auto trail : macroTrailBounds)
        drawRecessedSlot(g, trail.toFloat(), 4.0f);

    drawSectionCaption(g, 32, 116, "OSC", {}, OmbrivaleTheme::lime);
    drawSectionCaption(g, 480, 116, "VIREN", {}, OmbrivaleTheme::cyan);
    drawSectionCaption(g, 912, 116, "MACRO", {}, OmbrivaleTheme::violet);
    drawSectionCaption(g, 912, 572, "OUTPUT", {}, juce::Colour(0xffe8e8e8));

    static const char* const letters[] = {"A", "B", "C"};
    static const char* const captions[] = {"WT POS", "LEVEL", "UNISON"};
    for (int i = 0; i < 3; ++i)
    {
        const auto colour = oscUnitColour(i);
        g.setFont(OmbrivaleTheme::monoBold(16.0f));
        g.setColour(colour);
        // The unit letter is drawn in its oscillator's colour. WT POS captions are always cyan,
        // and the other two captions take the unit colour.
        g.drawText(letters[i], juce::Rectangle<int>(30, 126 + 136 * i, 28, 24), juce::Justification::centredLeft, false);
        for (int k = 0; k < 3; ++k)
        {
            const auto knob = stripKnobBounds(i, k);
            drawCentredText(g, {knob.getX() - 10, knob.getBottom() + 2, knob.getWidth() + 20, 16}, captions[k],
                            k == 0 ? captionCyan : colour);
        }
    }

    drawCentredText(g, {1006, 674, 100, 16}, "OUT", juce::Colour(0xff7ab6f2));
    drawValueBox(g, {916, 744, 236, 36}, juce::String(juce::CharPointer_UTF8("SYNTH \xc2\xb7 WAVETABLE \xc2\xb7 VF-1")),
                 OmbrivaleTheme::cyan);
}

// The cache was rendered at twice the size, so drawing it at half scale fits the panel. Captions
// and badges are repainted every time because they depend on live state.
void VirenFluxPanel::paint(juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageTransformed(background, juce::AffineTransform::scale(0.5f), false);
    else
        renderBackground(g);
    paintHeaderCaptions(g);
    paintPageCaptions(g);
    editionBadges.paint(g);
}

void VirenFluxPanel::paintHeaderCaptions(juce::Graphics& g)
{
    // VIREN captions are drawn at 35% alpha while VIREN is shown as off.
    const float a = virenOnShown ? 1.0f : 0.35f;
    // The pad's recess is drawn here, with the same rectangle as `xyPad`, instead of in the cached
    // background.
    drawRecessedSlot(g, {476, 132, 308, 216}, 4.0f);
    drawCentredText(g, {906, 674, 100, 16}, "SPACE", withAlphaByte(captionCyan, a));
    drawCentredText(g, {782, 218, 100, 16}, "X", withAlphaByte(captionCyan, a));
    drawCentredText(g, {782, 350, 100, 16}, "Y", withAlphaByte(captionCyan, a));

    const float b = isParameterOn("fx_delay_on") ? 1.0f : 0.35f;
    const bool link = isParameterOn("fx_delay_link");
    drawCentredText(g, {1046, 482, 100, 16}, "TIME L", withAlphaByte(captionCyan, b));
    // TIME R stays dim whenever link is on, even while the delay is on.
    drawCentredText(g, {1134, 482, 100, 16}, "TIME R", withAlphaByte(captionCyan, link ? 0.35f : b));
    // The movement knobs' captions are never dimmed, in line with MOVE working while the delay is
    // off.
    drawCentredText(g, {694, 482, 100, 16}, "M.SPEED", captionCyan);
    drawCentredText(g, {782, 482, 100, 16}, "M.RADIUS", captionCyan);
    drawCentredText(g, {870, 482, 100, 16}, "MIX", withAlphaByte(captionCyan, b));
    drawCentredText(g, {958, 482, 100, 16}, "FEEDBACK", withAlphaByte(captionCyan, b));

    const juce::Colour label(0xffacb4bf);
    g.setFont(OmbrivaleTheme::monoBold(12.0f));
    g.setColour(withAlphaByte(label, b));
    g.drawText("TYPE", juce::Rectangle<int>(476, 394, 104, 14), juce::Justification::centredLeft, false);
    // The delay's movement works while the delay is off.
    g.setColour(label);
    g.drawText("MOVE", juce::Rectangle<int>(588, 394, 104, 14), juce::Justification::centredLeft, false);

    // `macroNamesShown` must not hold more entries than `macroNameBounds`.
    for (size_t k = 0; k < macroNamesShown.size(); ++k)
        drawCentredText(g, macroNameBounds[k], macroNamesShown[k], juce::Colour(0xffbba6fc));
}

// Draws each visible control's caption centred on it. A caption is dimmed to 35% of `textSoft`'s
// own alpha when the control or its parent is disabled. Combo boxes get their caption 18 px above,
// and other controls get it 2 px below.
void VirenFluxPanel::paintPageCaptions(juce::Graphics& g)
{
    for (const auto& [control, caption] : controlCaptions)
    {
        if (!control->isVisible() || caption.isEmpty())
            continue;
        const bool dim = !control->isEnabled() || (control->getParentComponent() != nullptr && !control->getParentComponent()->isEnabled());
        const auto colour = withAlphaByte(OmbrivaleTheme::textSoft, OmbrivaleTheme::textSoft.getFloatAlpha() * (dim ? 0.35f : 1.0f));
        const auto b = control->getBounds();
        const bool above = dynamic_cast<juce::ComboBox*>(control) != nullptr;
        drawCentredText(g, {b.getX() - 10, above ? b.getY() - 18 : b.getBottom() + 2, b.getWidth() + 20, 16}, caption, colour);
    }

    // On tab 5, the selected FX unit's name is drawn. The unit index goes through `clampFxUnit`
    // before indexing the captions.
    if (getCurrentTab() == 5)
    {
        g.setFont(OmbrivaleTheme::monoBold(12.0f));
        g.setColour(juce::Colour(0xffacb4bf));
        g.drawText(fxUnitCaptions()[clampFxUnit(getFxUnit())], juce::Rectangle<int>(28, 694, 200, 14),
                   juce::Justification::centredLeft, false);
    }
}
