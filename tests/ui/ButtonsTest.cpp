/*
 * Tests the kit's select button, LED button and lamp toggle by their pixels. Each test places
 * widgets at fixed bounds on a WidgetBoard shown in a UI test host, pumps the host, takes a
 * snapshot and probes colours. An accent bar row tells whether a button is lit, and the brightest
 * label pixel gives its text colour. A paint counter counts repaints, and the lamp tests read the
 * lamp's face and its hover ring.
 */
#include "support/UiTestHost.h"
#include "ui/WidgetBoard.h"
#include "ui/kit/LampToggle.h"
#include "ui/kit/OmbrivaleLedButton.h"
#include "ui/kit/OmbrivaleSelectButton.h"
#include "ui/kit/OmbrivaleTheme.h"

#include <gtest/gtest.h>

using vf::test::near;
using vf::test::WidgetBoard;

namespace
{
class ButtonsTest : public ::testing::Test
{
protected:
    vf::test::UiTestHost host;
    WidgetBoard* board = nullptr;

    void SetUp() override
    {
        // Panel typefaces are loaded before any widget is shown, so the labels draw in them.
        OmbrivaleTheme::loadPanelTypefaces();
        board = &host.show(std::make_unique<WidgetBoard>(500, 200));
    }

    /** The accent bar of a lit 100 x 30 button at (x, y) covers the pixel row y + 25 across its
        middle; an unlit face has its gradient there. */
    juce::Colour barProbe(const juce::Image& shot, juce::Rectangle<int> b)
    {
        // The 0.5 offsets sample pixel centres; for a 100 x 30 button at (10, 10) the probe is
        // (60.5, 35.5).
        return host.colourAt(shot, {static_cast<float>(b.getCentreX()) + 0.5f, static_cast<float>(b.getY() + 25) + 0.5f});
    }

    /** The brightest pixel of the label area: the label's colour where a stroke covers a pixel. */
    juce::Colour labelColour(const juce::Image& shot, juce::Rectangle<int> b)
    {
        juce::Colour best;
        // The search keeps 8 px off the top and bottom and 20 px off each side, within the label
        // area.
        for (int y = b.getY() + 8; y < b.getY() + 22; ++y)
            for (int x = b.getX() + 20; x < b.getRight() - 20; ++x)
            {
                const auto c = host.colourAt(shot, {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                if (c.getPerceivedBrightness() > best.getPerceivedBrightness())
                    best = c;
            }
        return best;
    }
};

// In every row lit equals on and enabled together; label is the expected text colour as ARGB.
struct ButtonCase
{
    bool led;
    bool on;
    bool enabled;
    bool coloured; // accent or LED colour set, else the default
    bool lit;
    juce::uint32 label;
};
} // namespace

TEST_F(ButtonsTest, LitOnlyWhenEnabledAndOn)
{
    const juce::Colour custom(0xfff5a623);
    // The label colour depends on state alone: one value for every enabled button that is on,
    // textDisabled for every disabled one, and another for enabled and off.
    const ButtonCase cases[] = {
        {false, true, true, true, true, 0xfff0f0f0},
        {false, true, true, false, true, 0xfff0f0f0},
        {false, true, false, true, false, OmbrivaleTheme::textDisabled.getARGB()},
        {false, false, true, true, false, 0xffd4dae1},
        {false, false, false, true, false, OmbrivaleTheme::textDisabled.getARGB()},
        {true, true, true, true, true, 0xfff0f0f0},
        {true, true, true, false, true, 0xfff0f0f0},
        {true, true, false, true, false, OmbrivaleTheme::textDisabled.getARGB()},
        {true, false, true, true, false, 0xffd4dae1},
    };

    std::vector<juce::Rectangle<int>> bounds;
    std::vector<juce::Colour> accents;
    int i = 0;
    for (const auto& c : cases)
    {
        // Four buttons a row, 120 px apart, with rows 50 px apart; case 8 lands at (10, 110).
        const juce::Rectangle<int> b(10 + (i % 4) * 120, 10 + (i / 4) * 50, 100, 30);
        if (c.led)
        {
            auto& button = board->place(std::make_unique<OmbrivaleLedButton>("led", "ON", ""), b);
            if (c.coloured)
                button.setLedColour(custom);
            button.setToggleState(c.on, juce::dontSendNotification);
            button.setEnabled(c.enabled);
            // The colour read back after the optional set is what a lit bar must equal, including
            // the default when none was set.
            accents.push_back(button.getLedColour());
        }
        else
        {
            auto& button = board->place(std::make_unique<OmbrivaleSelectButton>("sel", "MODE", ""), b);
            if (c.coloured)
                button.setAccentColour(custom);
            button.setSelected(c.on);
            button.setEnabled(c.enabled);
            accents.push_back(button.getAccentColour());
        }
        bounds.push_back(b);
        ++i;
    }
    // Unset colours default per kind: cyan for the select button in case 1, lime for the LED
    // button in case 6.
    EXPECT_EQ(accents[1], OmbrivaleTheme::cyan);
    EXPECT_EQ(accents[6], OmbrivaleTheme::lime);

    host.pump(50);
    const auto shot = host.snapshot();
    for (size_t k = 0; k < bounds.size(); ++k)
    {
        const auto& c = cases[k];
        const auto bar = barProbe(shot, bounds[k]);
        if (c.lit)
            EXPECT_EQ(bar, accents[k]) << "case " << k;
        else
            EXPECT_FALSE(near(bar, accents[k], 40)) << "case " << k;
        EXPECT_TRUE(near(labelColour(shot, bounds[k]), juce::Colour(c.label), 12))
            << "case " << k << " " << labelColour(shot, bounds[k]).toDisplayString(false);
    }
}

TEST_F(ButtonsTest, LedTextAndSelectionRepaintOnlyOnAChange)
{
    auto& led = board->place(std::make_unique<OmbrivaleLedButton>("led", "DELAY", ""), {10, 10, 100, 30});
    auto& select = board->place(std::make_unique<OmbrivaleSelectButton>("sel", "LP", ""), {10, 60, 100, 30});
    host.pump(50);
    vf::test::PaintCounter ledPaints(led), selectPaints(select);
    // Settling lets the paints from placing and the first pump finish before any counting.
    vf::test::settle(host, ledPaints);
    vf::test::settle(host, selectPaints);

    // Setting the same text or selection paints nothing; a real change paints exactly once.
    EXPECT_EQ(vf::test::paintsFor(host, ledPaints, [&] { led.setText("DELAY"); }), 0);
    EXPECT_EQ(vf::test::paintsFor(host, selectPaints, [&] { select.setSelected(false); }), 0);
    EXPECT_EQ(vf::test::paintsFor(host, ledPaints, [&] { led.setText("ECHO"); }), 1);
    EXPECT_EQ(vf::test::paintsFor(host, selectPaints, [&] { select.setSelected(true); }), 1);
    EXPECT_EQ(led.getText(), "ECHO");
}

TEST_F(ButtonsTest, LampShowsItsStateAndAClippedHoverRing)
{
    // The names given to place are what click and centreOf look up later.
    auto& small = board->place(std::make_unique<vf::ui::LampToggle>(), {20, 20, 10, 10}, "lamp-small");
    auto& big = board->place(std::make_unique<vf::ui::LampToggle>(), {100, 20, 20, 20}, "lamp-big");
    big.lampColour = juce::Colour(0xff36d6e7);
    small.setToggleState(true, juce::dontSendNotification);
    host.pump(50);
    auto shot = host.snapshot();
    EXPECT_EQ(host.colourAt(shot, {25.5f, 25.5f}), juce::Colour(0xffc5f636)); // lamp at (0, 0) of a 10 x 10
    EXPECT_EQ(host.colourAt(shot, {110.5f, 30.5f}), juce::Colour(0xff2a3038));  // off
    // Without hover, the row 3.5 px inside the big lamp's top edge still shows the board
    // background.
    EXPECT_EQ(host.colourAt(shot, {110.5f, 23.5f}), WidgetBoard::background);   // no ring yet

    // A click toggles it.
    host.click("lamp-big");
    host.pump(50);
    shot = host.snapshot();
    EXPECT_TRUE(big.getToggleState());
    EXPECT_EQ(host.colourAt(shot, {110.5f, 30.5f}), juce::Colour(0xff36d6e7));

    // Hovering draws the half-transparent ring 2 px outside the lamp. (A lamp never clicked: a
    // focused button re-reads the live pointer, parked far away, on every focus change.)
    auto& hovered = board->place(std::make_unique<vf::ui::LampToggle>(), {150, 20, 20, 20}, "lamp-hover");
    hovered.lampColour = juce::Colour(0xfff5a623);
    host.move(host.centreOf("lamp-hover"));
    host.pump(50);
    shot = host.snapshot();
    EXPECT_TRUE(hovered.isOver());
    const auto ring = host.colourAt(shot, {160.5f, 23.5f});
    // The expected ring is the lamp colour at alpha 0x80 laid over the background, within a
    // tolerance of 16.
    EXPECT_TRUE(near(ring, WidgetBoard::background.overlaidWith(hovered.lampColour.withAlpha(static_cast<juce::uint8>(0x80))), 16))
        << ring.toDisplayString(false);

    // The small lamp's ring lies outside its bounds and is clipped away.
    host.move(host.centreOf("lamp-small"));
    host.pump(50);
    shot = host.snapshot();
    EXPECT_TRUE(small.isOver());
    // These probes sit 1.5 px left of and above the small lamp's 20..30 bounds, where its ring
    // would fall, and show only background.
    EXPECT_EQ(host.colourAt(shot, {25.5f, 18.5f}), WidgetBoard::background);
    EXPECT_EQ(host.colourAt(shot, {18.5f, 25.5f}), WidgetBoard::background);
}
