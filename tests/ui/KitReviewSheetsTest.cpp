// Review pictures of the theme, the shared painters and the look-and-feel at every UI scale, for a
// person to look at (build/ui-shots/kit/); nothing here is compared with a stored picture.

#include "core/HelpTexts.h"
#include "support/UiTestHost.h"
#include "ui/kit/OmbrivaleLookAndFeel.h"
#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/PanelPainters.h"
#include "ui/kit/UiScaleSettings.h"

#include <gtest/gtest.h>

namespace
{
namespace theme = OmbrivaleTheme;

juce::String utf8(const char* text)
{
    return juce::String(juce::CharPointer_UTF8(text));
}

// Paints on a fixed 1000 x 640 canvas three rows of samples: the named theme colours, the page
// accent colours, and each panel font at four heights.
struct ThemeSheet : juce::Component
{
    ThemeSheet() { setSize(1000, 640); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff101215));
        // The 13 swatches run left to right 74 px apart from x = 20, so the last starts at 908 and
        // its 70 px box ends at 978, inside the 1000 px width.
        const std::pair<const char*, juce::Colour> palette[] = {
            {"bgDeep", theme::bgDeep},
            {"textDisabled", theme::textDisabled},
            {"violet", theme::violet},
            {"textDim", theme::textDim},
            {"textSoft", theme::textSoft},
            {"azure", theme::azure},
            {"cyan", theme::cyan},
            {"rim", theme::rim},
            {"lime", theme::lime},
            {"toggleTrack", theme::toggleTrack},
            {"menuBackground", theme::menuBackground},
            {"outline", theme::outline},
            {"fieldBackground", theme::fieldBackground},
        };
        int x = 20;
        for (const auto& [name, colour] : palette)
        {
            swatch(g, {x, 20, 70, 40}, colour, name);
            x += 74;
        }
        // The loop below is bounded by pageAccentColours but also indexes this array by i, so the
        // array must hold at least as many labels as there are accent colours.
        const char* pages[] = {"OSC", "FILTER", "ENV", "LFO", "MOD", "FX", "PLAY", "ARP / SEQ"};
        // Each accent swatch is 100 wide and starts 110 px after the previous one: the eighth
        // starts at x = 20 + 7 x 110 = 790.
        for (size_t i = 0; i < theme::pageAccentColours.size(); ++i)
            swatch(g, {20 + (int) i * 110, 90, 100, 30}, theme::pageAccentColours[i], pages[i]);

        // The Japanese text of a real help entry, drawn under each font to show how it handles
        // non-Latin glyphs.
        const juce::String japanese = utf8(findHelpText("osca_detune").japanese);
        // Each row holds the font factory that takes a height, so one loop can render all four
        // faces the same way.
        const struct
        {
            const char* name;
            juce::Font (*font)(float);
        } fonts[] = {
            {"sans", theme::sans}, {"sansBold", theme::sansBold}, {"mono", theme::mono}, {"monoBold", theme::monoBold}};
        int y = 170;
        for (const auto& f : fonts)
        {
            int fx = 20;
            // The same sample goes out at four heights along one line, so sizes can be compared
            // side by side.
            for (const float height : {10.0f, 12.0f, 14.0f, 20.0f})
            {
                g.setFont(f.font(height));
                g.setColour(juce::Colour(0xffe8e8e8));
                const auto text = juce::String(f.name) + " " + juce::String(height, 0) + " VIREN FLUX 0123 " +
                                  utf8("\xe2\x86\x90\xe2\x86\x92\xe2\x86\x91\xe2\x86\x93");
                g.drawSingleLineText(text, fx, y);
                // Measuring with the font actually set on g moves the next sample past this one
                // plus a 16 px gap, so samples of different widths never overlap.
                fx += (int) theme::textWidth(g.getCurrentFont(), text) + 16;
            }
            g.setFont(f.font(14.0f));
            g.setColour(theme::textSoft);
            g.drawSingleLineText(japanese, 20, y + 26);
            y += 70;
        }
        // After the four bands y is 450, so this note sits on baseline 460, below the last
        // Japanese line at 406.
        g.setFont(theme::sans(8.0f));
        g.setColour(theme::textDim);
        g.drawSingleLineText("sans asked at 8 (drawn at 10)", 20, y + 10);
    }

    // Fills the top of r with the colour and writes the name in the bottom 14 px strip;
    // removeFromTop leaves r as that strip. A 70 x 40 box gives 26 px of colour over the label.
    static void swatch(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour, const juce::String& name)
    {
        g.setColour(colour);
        g.fillRect(r.removeFromTop(r.getHeight() - 14));
        g.setColour(theme::textDim);
        g.setFont(theme::mono(10.0f));
        g.drawText(name, r, juce::Justification::centredLeft, true);
    }
};

// Calls the shared panel painters at fixed spots on a 1000 x 600 canvas so each can be judged by
// eye: logo, plates, captions, slots, seven button states, grain and a gradient.
struct PaintersSheet : juce::Component
{
    PaintersSheet() { setSize(1000, 600); }

    void paint(juce::Graphics& g) override
    {
        // The background goes first because every later painter draws over it.
        drawPanelBackground(g, getWidth(), getHeight(), 80, theme::cyan);
        drawLogoBlock(g, nullptr, 16, 18, "VIREN FLUX", true, {64, 58, 200, 14}, "WAVETABLE SYNTHESIZER");
        drawEditionBadge(g, {300, 23, 40, 18});

        drawModulePlate(g, {20.0f, 110.0f, 440.0f, 220.0f});
        drawSectionCaption(g, 36, 136, "OSC",
                           utf8("\xe3\x82\xaa\xe3\x82\xb7\xe3\x83\xac\xe3\x83\xbc\xe3\x82\xbf\xe3\x83\xbc"),
                           theme::lime);
        drawViewFrame(g, {36.0f, 150.0f, 200.0f, 120.0f});
        drawRecessedSlot(g, {250.0f, 150.0f, 190.0f, 40.0f}, 4.0f);
        drawValueBox(g, {260, 158, 80, 24}, "-12.5 dB", theme::cyan);
        drawCentredText(g, {250, 200, 190, 24}, "CENTRED TEXT", theme::violet);

        // Seven combinations of selected, hover, pressed and enabled; the two disabled rows show
        // how a lit or pressed face looks when off.
        const struct
        {
            const char* label;
            bool selected, over, down, enabled;
        } faces[] = {{"IDLE", false, false, false, true},   {"OVER", false, true, false, true},
                     {"DOWN", false, false, true, true},    {"LIT", true, false, false, true},
                     {"LIT OVER", true, true, false, true}, {"OFF", false, false, false, false},
                     {"OFF LIT", true, false, true, false}};
        float x = 500.0f;
        for (const auto& f : faces)
        {
            // The label is centred in the rectangle drawButtonFace returns rather than in the one
            // passed in, so any inset the face applies is respected.
            const auto face = drawButtonFace(g, {x, 120.0f, 64.0f, 26.0f}, f.selected, theme::pageAccentColours[1],
                                             f.over, f.down, f.enabled);
            g.setColour(f.enabled ? juce::Colour(0xffe8e8e8) : theme::textDisabled);
            g.setFont(theme::monoBold(10.0f));
            g.drawText(f.label, face, juce::Justification::centred, false);
            x += 70.0f;
        }

        drawModulePlate(g, {500.0f, 180.0f, 460.0f, 150.0f});
        drawSectionCaption(g, 516, 206, "GRAIN", "seed 7, 11, amount 0.3", theme::azure);
        // Each grain patch sits on a mid-grey fill so the texture shows; the same amount with
        // seeds 7 and 11 side by side shows that the seed changes the pattern.
        g.setColour(juce::Colour(0xff303438));
        g.fillRect(516, 220, 200, 90);
        drawGrainTexture(g, {516.0f, 220.0f, 200.0f, 90.0f}, 0.3f, 7);
        g.fillRect(740, 220, 200, 90);
        drawGrainTexture(g, {740.0f, 220.0f, 200.0f, 90.0f}, 0.3f, 11);

        // setDiagonalGradientFill only sets the fill; the following fillRect over the same area
        // paints it.
        setDiagonalGradientFill(g, {20.0f, 360.0f, 940.0f, 200.0f},
                                {theme::lime, theme::cyan, theme::violet, theme::azure});
        g.fillRect(20, 360, 940, 200);
    }
};

// Lays out live JUCE controls that take the kit look-and-feel from this parent, plus a popup menu
// drawn by hand, on a 640 x 240 canvas.
struct LookSheet : juce::Component
{
    LookSheet()
    {
        // Set before any child is added so every control created below draws through lf.
        setLookAndFeel(&lf);
        // The states enabled and on cross in all four ways; the last entry has no text, to show
        // the box without a label.
        const struct
        {
            const char* text;
            bool on, enabled;
        } toggles[] = {{"VIREN ON", false, true},
                       {"VIREN ON", true, true},
                       {"DISABLED", false, false},
                       {"DISABLED ON", true, false},
                       {"", true, true}};
        // Toggles stack 34 px apart from y = 20, giving 26 px buttons with 8 px gaps.
        int y = 20;
        for (const auto& t : toggles)
        {
            auto& b = *buttons.add(new juce::ToggleButton(t.text));
            b.setToggleState(t.on, juce::dontSendNotification);
            b.setEnabled(t.enabled);
            b.setBounds(20, y, 150, 26);
            addAndMakeVisible(b);
            y += 34;
        }
        for (int i = 0; i < 2; ++i)
        {
            auto& c = *combos.add(new juce::ComboBox());
            // Items get ids 1 to 4 from the first id given, so i + 1 selects CLEAN in the first
            // box and LADDER in the second.
            c.addItemList({"CLEAN", "LADDER", "COMB", "FORMANT"}, 1);
            c.setSelectedId(i + 1, juce::dontSendNotification);
            c.setBounds(200, 20 + i * 40, 120, 28);
            addAndMakeVisible(c);
        }
        slider.setSliderStyle(juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange(0.0, 1.0);
        slider.setValue(0.4);
        slider.setBounds(200, 110, 160, 24);
        addAndMakeVisible(slider);
        text.setBounds(200, 150, 120, 28);
        addAndMakeVisible(text);
        setSize(640, 240);
    }
    // The destructor body runs before the members are destroyed, so clearing the pointer here
    // means no component still refers to lf when it goes.
    ~LookSheet() override { setLookAndFeel(nullptr); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff101215));
        // A popup menu as the look-and-feel draws it.
        juce::Graphics::ScopedSaveState saved(g);
        // Moves the drawing origin so the menu background and rows can use local coordinates
        // starting at (0, 0); the saved state above undoes this when paint returns.
        g.setOrigin(400, 20);
        lf.drawPopupMenuBackground(g, 200, 160);
        const struct
        {
            const char* text;
            bool separator, active, highlighted, ticked, subMenu;
        } rows[] = {{"CLEAN", false, true, false, false, false},
                    {"LADDER", false, true, true, true, false},
                    {"COMB", false, true, false, false, true},
                    {"", true, true, false, false, false},
                    {"INACTIVE", false, false, true, false, false},
                    {"A NAME TOO LONG FOR THE ROW", false, true, false, true, false}};
        // Rows stack downward from 4 px, each as tall as the look-and-feel asks for its text with
        // a standard height of 20, so separators take their own height.
        int y = 4;
        for (const auto& r : rows)
        {
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSize(r.text, r.separator, 20, w, h);
            // Rows are 196 wide inside the 200 px background, leaving 2 px each side; the last
            // row's name is longer than that width on purpose, to show how overflow is drawn.
            lf.drawPopupMenuItem(g, {2, y, 196, h}, r.separator, r.active, r.highlighted, r.ticked, r.subMenu, r.text,
                                 {}, nullptr, nullptr);
            y += h;
        }
    }

    // Declared before the controls, so lf is built before them and destroyed after them.
    OmbrivaleLookAndFeel lf;
    juce::OwnedArray<juce::ToggleButton> buttons;
    juce::OwnedArray<juce::ComboBox> combos;
    juce::Slider slider;
    juce::TextButton text{"TEXT BUTTON"};
};

// A review test: it only checks that each PNG was written, for every scale the settings allow.
TEST(KitReviewSheets, ThemePaintersAndLookAndFeelAtEveryScale)
{
    vf::test::UiTestHost host;
    // Loaded once before any sheet is shown so every picture uses the panel typefaces.
    theme::loadPanelTypefaces();
    for (const float scale : UiScaleSettings::instance().allowedScales)
    {
        host.show(std::make_unique<ThemeSheet>(), scale);
        EXPECT_TRUE(host.savePng("kit", "theme").existsAsFile());
        host.show(std::make_unique<PaintersSheet>(), scale);
        EXPECT_TRUE(host.savePng("kit", "painters").existsAsFile());
        host.show(std::make_unique<LookSheet>(), scale);
        EXPECT_TRUE(host.savePng("kit", "look-and-feel").existsAsFile());
    }
}
} // namespace
