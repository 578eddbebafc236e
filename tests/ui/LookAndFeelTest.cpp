/*
 * Tests the custom look-and-feel by drawing single controls into images with render and checking
 * chosen pixels against expected colours, sizes and placements. The fixture owns one
 * OmbrivaleLookAndFeel. Its helpers attach that look-and-feel to a temporary control, draw, then
 * detach it. The last test shows a StockPanel in a real window, clicks its toggle, opens the combo
 * box's popup menu, checks which row carries the tick, and picks a row by sending mouse events
 * straight to the popup window's peer.
 */
#include "KitTestSupport.h"

#include "support/UiTestHost.h"
#include "ui/kit/OmbrivaleLookAndFeel.h"
#include "ui/kit/OmbrivaleTheme.h"

namespace
{
using vf::test::blended;
using vf::test::coloursMatch;
using vf::test::filledImage;
using vf::test::KitTest;
using vf::test::render;
using vf::test::sameImages;

// Reference colours for the pixel probes. panelColour is also the background that most renders
// start from.
const juce::Colour panelColour{0xff101215};
const juce::Colour blue{0xff378add};
const juce::Colour tickDisabled{0xff4a6070};
const juce::Colour paleText{0xffeef4fb};

/** How far a pixel is from a colour (sum over the channels). */
int distance(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
           std::abs(a.getBlue() - b.getBlue());
}

class LookAndFeelTest : public KitTest
{
protected:
    // Typefaces are loaded before each test because several tests compare typeface pointers and
    // measure text widths.
    void SetUp() override { OmbrivaleTheme::loadPanelTypefaces(); }

    // Draws a button of the given size into an image of at least 1 x 1, so a zero-sized button
    // still gives an image to compare.
    juce::Image toggleImage(int width, int height, bool on, bool enabled, bool highlighted, bool down,
                            const juce::String& text = {})
    {
        juce::ToggleButton button(text);
        button.setLookAndFeel(&lf);
        button.setSize(width, height);
        button.setToggleState(on, juce::dontSendNotification);
        button.setEnabled(enabled);
        auto image = render(juce::jmax(width, 1), juce::jmax(height, 1), panelColour,
                            [&](auto& g) { lf.drawToggleButton(g, button, highlighted, down); });
        button.setLookAndFeel(nullptr);
        return image;
    }

    juce::Image popupRow(int width, int height, bool separator, bool active, bool highlighted, bool ticked)
    {
        // Draws one menu item, labelled "LADDER", filling the whole image, with no shortcut, icon
        // or text colour override.
        return render(width, height, OmbrivaleTheme::menuBackground,
                      [&](auto& g)
                      {
                          lf.drawPopupMenuItem(g, {0, 0, width, height}, separator, active, highlighted, ticked, false,
                                               "LADDER", {}, nullptr, nullptr);
                      });
    }

    OmbrivaleLookAndFeel lf;
};

TEST_F(LookAndFeelTest, ColourTable)
{
    const std::pair<int, juce::Colour> colours[] = {
        {juce::Slider::thumbColourId, blue},
        {juce::Slider::trackColourId, juce::Colour(0xff18181c)},
        {juce::ToggleButton::tickDisabledColourId, tickDisabled},
        {juce::TextButton::buttonColourId, juce::Colour(0x00000000)},
        {juce::TextButton::textColourOffId, juce::Colour(0xff8f9aa6)},
        {juce::ComboBox::backgroundColourId, OmbrivaleTheme::fieldBackground},
        {juce::ComboBox::outlineColourId, OmbrivaleTheme::outline},
        {juce::PopupMenu::backgroundColourId, OmbrivaleTheme::menuBackground},
        {juce::PopupMenu::headerTextColourId, tickDisabled},
        {juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0x29378add)},
    };
    // On a mismatch, the colour id is printed in hex.
    for (const auto& [id, colour] : colours)
        EXPECT_EQ(lf.findColour(id), colour) << std::hex << id;
}

TEST_F(LookAndFeelTest, ComboBoxFrameAndChevron)
{
    juce::ComboBox box;
    box.setLookAndFeel(&lf);
    const auto draw = [&](int w, int h, bool down)
    {
        box.setSize(w, h);
        return render(juce::jmax(w, 1), juce::jmax(h, 1), panelColour,
                      [&](auto& g) { lf.drawComboBox(g, w, h, down, 0, 0, w, h, box); });
    };

    // A zero-width box is drawn into a 1-pixel-wide image, which must stay plain panel colour.
    EXPECT_TRUE(sameImages(draw(0, 28, false), filledImage(1, 28, panelColour))) << "0 wide draws nothing";
    // Only checks that a 1 x 1 box draws without failing; the image is not inspected.
    draw(1, 1, false); // degenerate, without failure

    const auto closed = draw(120, 28, false);
    EXPECT_TRUE(coloursMatch(closed.getPixelAt(50, 14), OmbrivaleTheme::fieldBackground, 0));
    // The leftmost column is the outline, and the inside at x 50 is the field background, both
    // exact.
    EXPECT_TRUE(coloursMatch(closed.getPixelAt(0, 14), OmbrivaleTheme::outline, 0));
    const auto open = draw(120, 28, true);
    EXPECT_TRUE(coloursMatch(open.getPixelAt(0, 14), blue, 0)) << "1.4 px focused outline";
    EXPECT_TRUE(coloursMatch(open.getPixelAt(50, 14), OmbrivaleTheme::fieldBackground, 0));

    // Chevron at cx = 106.5, cy = 14: its tip is below the centre when closed, above when open.
    const auto tipBelow = [](const juce::Image& image)
    {
        return distance(image.getPixelAt(106, 16), OmbrivaleTheme::fieldBackground) >
               distance(image.getPixelAt(106, 11), OmbrivaleTheme::fieldBackground) + 30;
    };
    EXPECT_TRUE(tipBelow(closed));
    EXPECT_FALSE(tipBelow(open));
    // In the open state the pixel above the centre holds ink.
    EXPECT_GT(distance(open.getPixelAt(106, 11), OmbrivaleTheme::fieldBackground), 30);
    box.setLookAndFeel(nullptr);
}

TEST_F(LookAndFeelTest, ComboBoxTextPlacement)
{
    juce::ComboBox box;
    box.setLookAndFeel(&lf);
    box.setSize(92, 28);
    box.setColour(juce::ComboBox::textColourId, OmbrivaleTheme::lime);
    juce::Label label;
    lf.positionComboBoxText(box, label);
    // For a 92 x 28 box, the label is inset to x 9 and y 1 and is 68 wide and 26 high, which
    // leaves 15 px on the right for the chevron.
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(9, 1, 68, 26));
    EXPECT_EQ(label.getFont().getTypefacePtr(), OmbrivaleTheme::monoTypeface());
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 12.0f);
    EXPECT_EQ(label.findColour(juce::Label::textColourId), OmbrivaleTheme::lime) << "the box's own colour first";
    EXPECT_EQ(label.getJustificationType(), juce::Justification::centredLeft);
    box.setLookAndFeel(nullptr);
}

TEST_F(LookAndFeelTest, PopupRows)
{
    // Probes 6 px from the right end of the row at mid-height, clear of the text and the tick.
    const auto fillPoint = [](const juce::Image& row) { return row.getPixelAt(row.getWidth() - 6, 12); };
    // The expected highlight is the highlight colour blended over the menu background, matched
    // within 1.
    const auto highlightFill = blended(OmbrivaleTheme::menuBackground, juce::Colour(0x29378add));

    EXPECT_TRUE(coloursMatch(fillPoint(popupRow(200, 24, false, true, true, false)), highlightFill, 1));
    EXPECT_TRUE(
        coloursMatch(fillPoint(popupRow(200, 24, false, false, true, false)), OmbrivaleTheme::menuBackground, 0))
        << "an inactive row gets no highlight";
    EXPECT_TRUE(
        coloursMatch(fillPoint(popupRow(200, 24, false, true, false, false)), OmbrivaleTheme::menuBackground, 0));

    // The tick dot: 5 x 5 at (r.x + 7, r.y + r.height / 2 - 2.5) in the text colour.
    const struct
    {
        bool active, highlighted, ticked;
        juce::Colour dot;
    } ticks[] = {
        {true, false, true, paleText},
        {true, true, true, blue},
        {false, false, true, blended(OmbrivaleTheme::menuBackground, juce::Colour(0x994a6070))},
        {true, false, false, OmbrivaleTheme::menuBackground},
    };
    // A ticked active row shows a pale dot, a highlighted one shows a blue dot, an inactive one
    // shows a faded dot, and an unticked row shows only background.
    for (const auto& t : ticks)
        EXPECT_TRUE(
            coloursMatch(popupRow(200, 24, false, t.active, t.highlighted, t.ticked).getPixelAt(12, 11), t.dot, 1))
            << t.active << t.highlighted << t.ticked;

    // A separator: one line across the middle, 8 px in from both sides.
    const auto separator = popupRow(200, 8, true, true, true, false);
    const std::pair<juce::Point<int>, juce::Colour> separatorProbes[] = {
        {{100, 4}, OmbrivaleTheme::outline},        {{8, 4}, OmbrivaleTheme::outline},
        {{191, 4}, OmbrivaleTheme::outline},        {{7, 4}, OmbrivaleTheme::menuBackground},
        {{192, 4}, OmbrivaleTheme::menuBackground}, {{100, 3}, OmbrivaleTheme::menuBackground},
        {{100, 5}, OmbrivaleTheme::menuBackground},
    };
    for (const auto& [p, colour] : separatorProbes)
        EXPECT_TRUE(coloursMatch(separator.getPixelAt(p.x, p.y), colour, 0)) << p.toString();
}

TEST_F(LookAndFeelTest, IdealPopupItemSize)
{
    // Item widths are measured from the width of "LADDER" in the 12 px mono font, rounded.
    const auto textWidth = juce::roundToInt(OmbrivaleTheme::textWidth(OmbrivaleTheme::mono(12.0f), "LADDER"));
    const struct
    {
        bool separator;
        int standardHeight, width, height;
    } cases[] = {
        {true, 30, 50, 9},
        {false, 20, textWidth + 38, 24},
        {false, 24, textWidth + 38, 24},
        {false, 30, textWidth + 38, 30},
    };
    for (const auto& c : cases)
    {
        int w = 0, h = 0;
        lf.getIdealPopupMenuItemSize("LADDER", c.separator, c.standardHeight, w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    EXPECT_EQ(lf.getPopupMenuFont().getTypefacePtr(), OmbrivaleTheme::monoTypeface());
}

TEST_F(LookAndFeelTest, ToggleLampSize)
{
    // Lamp ring of diameter s = clamp(0.28 x (h - 1), 5, 8) from x = 6.5, stroked 1.2 px: its outer
    // edge is at 6.5 + s + 0.6, and the column holding it shows unless its share is tiny.
    const std::pair<int, float> cases[] = {{20, 5.32f}, {40, 8.0f}, {60, 8.0f}, {14, 5.0f}};
    // Worked cases: h 20 gives s = 0.28 x 19 = 5.32 and an edge at 12.42, so column 12; h 40 gives
    // 10.92, clamped to 8, so 15.1 and column 15; h 14 gives 3.64, raised to 5, so column 12.
    for (const auto& [height, s] : cases)
    {
        const auto image = toggleImage(60, height, false, true, false, false);
        const int row = height / 2;
        int last = -1;
        // Finds the last non-background pixel in the middle row, scanning x 2 to 39.
        for (int x = 2; x < 40; ++x)
            if (image.getPixelAt(x, row) != panelColour)
                last = x;
        const int edgeColumn = (int) std::floor(6.5f + s + 0.6f);
        // Allowing the column to the left as well covers an edge whose share of its pixel is too
        // faint to show.
        EXPECT_TRUE(last == edgeColumn || last == edgeColumn - 1) << "height " << height << ": " << last;
    }
}

TEST_F(LookAndFeelTest, ToggleStates)
{
    const int w = 80, h = 24;
    // The lamp is probed at its centre, the chip 4 px in from the right end, and the outline at
    // the left edge, all on the middle row.
    const juce::Point<int> lampCentre(9, 12), chipPoint(w - 4, 12), edge(0, 12);
    const struct
    {
        const char* name;
        bool on, enabled, down;
        juce::Colour lamp, chip, outline;
    } cases[] = {
        {"off", false, true, false, panelColour, panelColour, OmbrivaleTheme::toggleTrack},
        {"on", true, true, false, blue, blended(panelColour, blue.withAlpha((juce::uint8) 31)), blue},
        {"on pressed", true, true, true, blue, blended(panelColour, blue.withAlpha((juce::uint8) 51)), blue},
        {"on disabled", true, false, false, blended(panelColour, tickDisabled.withAlpha((juce::uint8) 31)),
         blended(panelColour, tickDisabled.withAlpha((juce::uint8) 31)), tickDisabled},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto image = toggleImage(w, h, c.on, c.enabled, false, c.down);
        EXPECT_TRUE(coloursMatch(image.getPixelAt(lampCentre.x, lampCentre.y), c.lamp, 1)) << "lamp";
        EXPECT_TRUE(coloursMatch(image.getPixelAt(chipPoint.x, chipPoint.y), c.chip, 1)) << "chip";
        EXPECT_TRUE(coloursMatch(image.getPixelAt(edge.x, edge.y), c.outline, 1)) << "outline";
    }
}

TEST_F(LookAndFeelTest, ToggleTextOnlyWhenItHasRoom)
{
    // Height 20: s = 5.32, text from x = 18.82; a 25 px button leaves 0.68 px for it.
    EXPECT_TRUE(sameImages(toggleImage(25, 20, false, true, false, false, "ON"),
                           toggleImage(25, 20, false, true, false, false)));
    EXPECT_FALSE(sameImages(toggleImage(60, 20, false, true, false, false, "ON"),
                            toggleImage(60, 20, false, true, false, false)));
    // The temporary button only needs to live until the font is returned; it is destroyed at the
    // end of the statement.
    EXPECT_EQ(lf.getToggleButtonFont(*std::make_unique<juce::ToggleButton>()).getTypefacePtr(),
              OmbrivaleTheme::sansTypeface());
}

TEST_F(LookAndFeelTest, LinearSliderOfNoSizeDrawsNothing)
{
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel(&lf);
    const auto image =
        render(10, 10, panelColour,
               [&](auto& g)
               { lf.drawLinearSlider(g, 0, 0, 0, 10, 0.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider); });
    // A slider with zero width and zero positions must leave the image untouched.
    EXPECT_TRUE(sameImages(image, filledImage(10, 10, panelColour)));
    slider.setLookAndFeel(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Stock controls clicked for real in a window.

struct StockPanel : juce::Component
{
    // The children pick up the panel's look-and-feel through their parent. lf is declared before
    // the controls, so it is built before them and destroyed after them.
    StockPanel()
    {
        setLookAndFeel(&lf);
        toggle.setComponentID("kit-toggle");
        combo.setComponentID("kit-combo");
        // Item ids start at 1, so id 2 is LADDER. It is selected without a notification, before
        // the window is shown.
        combo.addItemList({"CLEAN", "LADDER", "COMB", "FORMANT"}, 1);
        combo.setSelectedId(2, juce::dontSendNotification);
        addAndMakeVisible(toggle);
        addAndMakeVisible(combo);
        toggle.setBounds(20, 20, 120, 24);
        combo.setBounds(20, 60, 120, 28);
        setSize(300, 120);
    }
    ~StockPanel() override { setLookAndFeel(nullptr); }
    void paint(juce::Graphics& g) override { g.fillAll(panelColour); }

    OmbrivaleLookAndFeel lf;
    juce::ToggleButton toggle{"VIREN ON"};
    juce::ComboBox combo;
};

/** The open popup menu's window, if any. */
juce::Component* openPopup(const juce::Component& hostWindow)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != &hostWindow && c->isShowing())
            return c;
    return nullptr;
}

TEST(LookAndFeelInWindow, ToggleComboAndPopupClickedForReal)
{
    vf::test::UiTestHost host;
    OmbrivaleTheme::loadPanelTypefaces();
    auto& panel = host.show(std::make_unique<StockPanel>());

    // The toggle's lamp: hollow, then lit once clicked.
    const juce::Point<float> lamp(20.0f + 9.72f, 20.0f + 12.0f);
    EXPECT_TRUE(coloursMatch(host.colourAt(lamp), panelColour, 0));
    host.click("kit-toggle");
    EXPECT_TRUE(panel.toggle.getToggleState());
    EXPECT_TRUE(coloursMatch(host.colourAt(lamp), blue, 0));

    // The combo box's chevron points up while its popup is open.
    const auto chevronTipBelow = [&]
    {
        // The same probes as ComboBoxFrameAndChevron, moved by the combo's position (20, 60) and
        // set to pixel centres.
        const auto below = host.colourAt({20.0f + 106.5f, 60.0f + 16.5f});
        const auto above = host.colourAt({20.0f + 106.5f, 60.0f + 11.5f});
        return distance(below, OmbrivaleTheme::fieldBackground) > distance(above, OmbrivaleTheme::fieldBackground);
    };
    EXPECT_TRUE(chevronTipBelow());
    // JUCE closes a menu that sees no focused window; on a bare X server the focus hand-over from
    // the host window to the new menu window can fall into that gap, so the menu is opened again
    // until it stays.
    const auto openMenu = [&]() -> juce::Component::SafePointer<juce::Component>
    {
        // Clicks only while no popup is active, because clicking a box whose menu is already open
        // would toggle the menu closed.
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            if (!panel.combo.isPopupActive())
                host.click("kit-combo");
            host.pumpUntil([&] { return panel.combo.isPopupActive() && openPopup(host.window()) != nullptr; });
            // The extra wait and the second check catch a menu that opens and then closes when
            // focus moves away from it.
            host.pump(150);
            if (panel.combo.isPopupActive())
                if (auto* popup = openPopup(host.window()))
                    return popup;
        }
        return nullptr;
    };
    const auto rowsOf = [](juce::Component& popup)
    {
        // Only visible children with non-zero height count as rows, sorted top to bottom, so index
        // 2 is COMB.
        std::vector<juce::Rectangle<int>> rows;
        for (auto* child : popup.getChildren())
            if (child->isVisible() && child->getHeight() > 0)
                rows.push_back(child->getBounds());
        std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.getY() < b.getY(); });
        return rows;
    };

    auto popup = openMenu();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(chevronTipBelow());

    // The popup's rows: the current item carries the tick dot.
    const auto shot = popup->createComponentSnapshot(popup->getLocalBounds());
    const auto rows = rowsOf(*popup);
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // The dot probe is 12 px in from the row's left edge at its vertical middle; for a 24 px
        // row that is y 12.
        const auto dotCentre = rows[i].getTopLeft() + juce::Point<int>(12, 1 + (rows[i].getHeight() - 2) / 2);
        const auto colour = shot.getPixelAt(dotCentre.x, dotCentre.y);
        // Either tick colour counts, because the row under the mouse may be highlighted and show
        // the blue dot instead of the pale one.
        const bool dot = coloursMatch(colour, blue, 0) || coloursMatch(colour, paleText, 0);
        EXPECT_EQ(dot, i == 1) << "row " << i << ": " << colour.toDisplayString(true);
    }

    // Pick COMB with a real click on its row, through the popup window's peer.
    for (int attempt = 0; attempt < 5 && panel.combo.getSelectedId() != 3; ++attempt)
    {
        if (popup == nullptr)
            popup = openMenu();
        ASSERT_NE(popup, nullptr);
        const auto target = rowsOf(*popup)[2].getCentre().toFloat();
        const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        const auto time = juce::Time::currentTimeMillis();
        // A move with no buttons, a left press 30 ms later, and then a release 80 ms after the
        // start, all at the row centre.
        const std::pair<juce::ModifierKeys, int> steps[] = {{{}, 0}, {left, 30}, {{}, 80}};
        for (const auto& [mods, delay] : steps)
        {
            if (popup == nullptr || popup->getPeer() == nullptr)
                break;
            // The global modifier state is set to match each event, so JUCE sees the same button
            // state as the event carries. It is reset afterwards so no button stays held.
            juce::ModifierKeys::currentModifiers = mods;
            popup->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, target, mods, 0.0f, 0.0f,
                                               time + delay);
            host.pump(10);
        }
        juce::ModifierKeys::currentModifiers = {};
        // Waits until the menu has closed, whether or not the selection took.
        host.pumpUntil([&] { return !panel.combo.isPopupActive(); });
    }
    EXPECT_EQ(panel.combo.getSelectedId(), 3);
    host.pump(50);
    // With the menu closed again, the chevron tip must point down once more.
    EXPECT_TRUE(chevronTipBelow());
}
} // namespace
