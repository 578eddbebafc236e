/*
 * Tests XyPadView against a live processor held by the host. The fixture shows a fresh pad, writes
 * parameters in plain units and reads them back, while a HostLog records the gesture and value
 * events that the pad's mouse handling sends. Mouse tests turn pad coordinates into pixels through
 * the fixed 232 px geometry described below. Paint tests set the pad's voice markers, side points
 * and enabled flag, repaint, pump and sample the snapshot. The expected colours are fills blended
 * over the black window. Each test builds its own pad, so no state carries over between cases.
 */
#include "KitViewHost.h"

#include "harness/EditorHost.h"
#include "ui/kit/XyPadView.h"

#include <functional>

using vf::harness::HostLog;
using vf::harness::HostLogEntry;
using vf::test::coloursMatch;
using vf::test::UiTestHost;
using vf::ui::XyPadView;

namespace
{
// 232 x 232 leaves an inner area of 200 x 200 from (16, 16): pad (px, py) sits at
// (116 + 100 px, 216 - 200 py). Over the host's black window the pad's fills read as their
// colour times their alpha.
constexpr int padSize = 232;

// A raw pixel point in the view. padPoint converts pad coordinates instead.
juce::Point<float> at(float x, float y)
{
    return {x, y};
}

// For example (0.5, 0.5) gives (166, 116), and (-1, 0) gives (16, 216), the bottom-left corner of
// the inner area.
juce::Point<float> padPoint(float px, float py)
{
    return {116.0f + 100.0f * px, 216.0f - 200.0f * py};
}

// The colour the main point is drawn in, and the side points' colour when the loudest voice is at
// level 0.
const juce::Colour pointColour(0xffe8e8e8);

class PadFixture : public vf::test::KitViewHost
{
protected:
    // Each call shows a new pad. doubleClicks is never reset, so a second showPad in the same test
    // keeps the earlier count.
    XyPadView& showPad(float scale = 1.0f, int size = padSize)
    {
        auto& pad = showView(std::make_unique<XyPadView>(host.processor().parameters), size, size, scale);
        pad.onDoubleClick = [this] { ++doubleClicks; };
        return pad;
    }

    // The raw parameter value in plain units, such as -100 to 100 for viren_x in the cases below.
    float plain(const char* id) { return host.processor().parameters.getRawParameterValue(id)->load(); }

    // setValueNotifyingHost takes a 0 to 1 value, so the plain value is normalised first; this
    // also sends the host the value.
    void setPlain(const char* id, float value)
    {
        auto* p = host.processor().parameters.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(value));
    }

    /** Shows the pad with the point and the overlay given, painted. */
    juce::Image paintPad(XyPadView& pad, std::vector<XyPadView::VoiceMarker> markers,
                         std::array<XyPadView::SidePoint, 2> sides, bool enabled = true)
    {
        // All three inputs are set on every call, so nothing from an earlier case carries over
        // into the next picture.
        pad.voiceMarkers = std::move(markers);
        pad.sidePoints = sides;
        pad.enabled = enabled;
        pad.repaint();
        // Pumps the message loop so the repaint happens before the snapshot is taken.
        host.pump();
        return host.snapshot();
    }

    /** The host's log as "begin NAME" / "end NAME" lines, values left out. */
    static juce::StringArray gestures(const HostLog& log)
    {
        // Keeps only the begin and end lines, so the expected order does not depend on how many
        // value changes a drag sends.
        juce::StringArray lines;
        for (const auto& e : log.entries())
            if (e.kind != HostLogEntry::Kind::value)
                lines.add(e.toString());
        return lines;
    }

    int doubleClicks = 0;
};

class XyPadViewTest : public PadFixture
{
};

// Each case starts from x 10, y 90. A click at (66, 166) gives px = (66 - 116) / 100 = -0.5 and py
// = (216 - 166) / 200 = 0.25, which is -50 and 25. Points outside the inner area clamp: (3, 141)
// gives px -1.13, which becomes -100, while py 0.375 gives 37.5.
TEST_F(XyPadViewTest, PressAndDragPlaceThePointClampedToThePad)
{
    struct Case
    {
        const char* name;
        std::function<void(UiTestHost&)> gesture;
        float x, y;
    };
    const Case cases[] = {
        {"a click moves the point to the mouse at once", [](UiTestHost& h) { h.click(at(66, 166)); }, -50.0f, 25.0f},
        {"the centre of the left edge", [](UiTestHost& h) { h.click(at(16, 116)); }, -100.0f, 50.0f},
        {"the top right corner", [](UiTestHost& h) { h.click(at(216, 16)); }, 100.0f, 100.0f},
        {"left of the inner area", [](UiTestHost& h) { h.click(at(3, 141)); }, -100.0f, 37.5f},
        {"right of the inner area", [](UiTestHost& h) { h.click(at(229, 141)); }, 100.0f, 37.5f},
        {"above the inner area", [](UiTestHost& h) { h.click(at(141, 4)); }, 25.0f, 100.0f},
        {"below the inner area", [](UiTestHost& h) { h.click(at(141, 228)); }, 25.0f, 0.0f},
        {"a drag follows the mouse to its release", [](UiTestHost& h) { h.drag(at(116, 116), at(166, 66)); }, 50.0f,
         75.0f},
        {"a drag out past a corner stops at the edges", [](UiTestHost& h) { h.drag(at(116, 116), at(-60, 300)); },
         -100.0f, 0.0f},
    };

    // at() is in the view's own coordinates, so the same points must give the same values at both
    // scales.
    for (const float scale : {1.0f, 1.5f}) // the mapping is the same at any UI scale
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " at scale " << scale);
            showPad(scale);
            setPlain("viren_x", 10.0f);
            setPlain("viren_y", 90.0f);
            // Created after setPlain, so only the gesture's own events are logged.
            HostLog log(host.processor());
            c.gesture(host);
            EXPECT_NEAR(plain("viren_x"), c.x, 1e-3f);
            EXPECT_NEAR(plain("viren_y"), c.y, 1e-3f);
            // One gesture per parameter, x before y, both around the whole press.
            EXPECT_EQ(gestures(log).joinIntoString(", "), "begin VIREN X, begin VIREN Y, end VIREN X, end VIREN Y");
            // With both begins at entries 0 and 1, entry 2 must be the first value change, and it
            // must be x's. Cutting at the last space drops the number from "value VIREN X n".
            const auto entries = log.entries();
            ASSERT_GE(entries.size(), 4u);
            EXPECT_EQ(entries[2].toString().upToLastOccurrenceOf(" ", false, false), "value VIREN X");
        }
    }
}

// A double click is two presses, and each press opens and closes both gestures. The callback runs
// once, and the point is placed at (0.5, 0.5), which reads 50, 50.
TEST_F(XyPadViewTest, DoubleClickGoesToTheOwnerBetweenTwoPresses)
{
    showPad();
    HostLog log(host.processor());
    host.doubleClick(padPoint(0.5f, 0.5f));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(gestures(log).joinIntoString(", "), "begin VIREN X, begin VIREN Y, end VIREN X, end VIREN Y, "
                                                  "begin VIREN X, begin VIREN Y, end VIREN X, end VIREN Y");
    EXPECT_NEAR(plain("viren_x"), 50.0f, 1e-3f);
    EXPECT_NEAR(plain("viren_y"), 50.0f, 1e-3f);

    // Without an owner's callback a double click only places the point.
    auto& pad = showPad();
    pad.onDoubleClick = nullptr;
    host.doubleClick(padPoint(-0.5f, 0.25f));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_NEAR(plain("viren_x"), -50.0f, 1e-3f);
}

TEST_F(XyPadViewTest, DisabledPadDimsItsPointAndHidesTheVoicesButStillEdits)
{
    auto& pad = showPad();
    setPlain("viren_x", 40.0f);
    setPlain("viren_y", 60.0f);
    // (0.4, 0.6) lies at pixel (156, 96).
    const auto point = padPoint(0.4f, 0.6f); // clear of the grid lines
    const std::vector<XyPadView::VoiceMarker> voices{{1.0f, 60}};
    const std::array<XyPadView::SidePoint, 2> sides{{{-0.6f, 0.2f}, {-0.2f, 0.2f}}};

    // With one voice at level 1, the point keeps its own colour and the side points turn cyan.
    auto shot = paintPad(pad, voices, sides, true);
    EXPECT_TRUE(coloursMatch(host.colourAt(shot, point), pointColour, 2));
    EXPECT_TRUE(coloursMatch(host.colourAt(shot, padPoint(-0.6f, 0.2f)), OmbrivaleTheme::cyan, 2));

    // When disabled, the point is drawn at alpha 0.35 over black, and the side points are not
    // drawn at all: their pixels stay black.
    shot = paintPad(pad, voices, sides, false);
    EXPECT_TRUE(coloursMatch(host.colourAt(shot, point),
                             vf::test::blended(juce::Colours::black, pointColour.withAlpha(0.35f)), 2));
    for (const auto& side : sides)
        EXPECT_TRUE(coloursMatch(host.colourAt(shot, padPoint(side.x, side.y)), juce::Colours::black, 2));

    // Disabling only changes the drawing. A drag from the centre to (-0.5, 1) still sets -50 and
    // 100.
    host.drag(padPoint(0.0f, 0.5f), padPoint(-0.5f, 1.0f));
    EXPECT_NEAR(plain("viren_x"), -50.0f, 1e-3f);
    EXPECT_NEAR(plain("viren_y"), 100.0f, 1e-3f);
}

TEST_F(XyPadViewTest, ReadoutIsHalfTransparentWhenDisabled)
{
    auto& pad = showPad();
    // Scans the strip x 8 to 95, y 0 to 19 for its brightest pixel, which is taken as the readout
    // text colour.
    const auto brightestReadout = [this](const juce::Image& shot)
    {
        juce::Colour best(0xff000000);
        for (int y = 0; y < 20; ++y)
            for (int x = 8; x < 96; ++x) // left of "FAR"
                if (const auto c = host.colourAt(shot, at((float) x, (float) y));
                    c.getBrightness() > best.getBrightness())
                    best = c;
        return best;
    };
    // The tolerance of 24 allows for anti-aliased text. Disabled, the readout is expected at alpha
    // 0x80 over black.
    const juce::Colour readout(0xffacb4bf);
    EXPECT_TRUE(coloursMatch(brightestReadout(paintPad(pad, {}, {}, true)), readout, 24));
    EXPECT_TRUE(coloursMatch(brightestReadout(paintPad(pad, {}, {}, false)),
                             vf::test::blended(juce::Colours::black, readout.withAlpha((juce::uint8) 0x80)), 24));
}

TEST_F(XyPadViewTest, SidePointsTakeTheLoudestVoicesColour)
{
    auto& pad = showPad();
    const std::array<XyPadView::SidePoint, 2> sides{{{-0.6f, 0.2f}, {0.2f, 0.8f}}};
    // The side colour blends from pointColour towards cyan by the loudest voice's level, clamped
    // at 1. Levels 0.2, 0.5 and 0.1 give 0.5, which is this halfway colour.
    const juce::Colour half = pointColour.interpolatedWith(OmbrivaleTheme::cyan, 0.5f);
    struct Case
    {
        const char* name;
        std::vector<XyPadView::VoiceMarker> voices;
        juce::Colour colour;
    };
    const Case cases[] = {
        {"level 0 everywhere", {{0.0f, 60}, {0.0f, 64}}, pointColour},
        {"the loudest voice decides", {{0.2f, 60}, {0.5f, 64}, {0.1f, 67}}, half},
        {"a level of 1", {{1.0f, 60}}, OmbrivaleTheme::cyan},
        {"a level above 1 stays cyan", {{1.7f, 60}}, OmbrivaleTheme::cyan},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto shot = paintPad(pad, c.voices, sides);
        for (const auto& side : sides)
        {
            const auto centre = padPoint(side.x, side.y);
            EXPECT_TRUE(coloursMatch(host.colourAt(shot, centre), c.colour, 3));
            // The glow around the dot: its colour at alpha 0x2e.
            EXPECT_TRUE(coloursMatch(host.colourAt(shot, centre.translated(7.0f, 7.0f)),
                                     vf::test::blended(juce::Colours::black, c.colour.withAlpha((juce::uint8) 0x2e)),
                                     3));
        }
    }

    // No voices, no overlay.
    const auto shot = paintPad(pad, {}, sides);
    for (const auto& side : sides)
        EXPECT_TRUE(coloursMatch(host.colourAt(shot, padPoint(side.x, side.y)), juce::Colours::black, 2));
}

TEST_F(XyPadViewTest, SidePointsUnderOnePixelApartAreDrawnOnce)
{
    auto& pad = showPad();
    const std::vector<XyPadView::VoiceMarker> voices{{0.0f, 60}};
    const XyPadView::SidePoint s0{-0.46f, 0.56f}; // at (70, 104), its glow clear of the grid lines
    // Sampled 10 px left of s0, at (60, 104), where only s0's glow reaches.
    const auto glow = padPoint(s0.x, s0.y).translated(-10.0f, 0.0f);

    // Apart, the second side point adds nothing at the first one's glow.
    const auto apart = host.colourAt(paintPad(pad, voices, {{s0, {0.5f, 0.5f}}}), glow);
    EXPECT_TRUE(
        coloursMatch(apart, vf::test::blended(juce::Colours::black, pointColour.withAlpha((juce::uint8) 0x2e)), 3));
    // 0.4 px apart: still one glow, as bright as a single one; 1.2 px apart: two glows.
    EXPECT_TRUE(coloursMatch(host.colourAt(paintPad(pad, voices, {{s0, {s0.x + 0.004f, s0.y}}}), glow), apart, 2));
    const auto twice = host.colourAt(paintPad(pad, voices, {{s0, {s0.x + 0.012f, s0.y}}}), glow);
    // Two overlapping glows must be brighter than one by more than 0.03.
    EXPECT_GT(twice.getBrightness(), apart.getBrightness() + 0.03f);
}

TEST_F(XyPadViewTest, NoteLabelListsFourDistinctNamesBesideTheRightHandPoint)
{
    // Octave = note / 12 - 1: 60 gives C4, 0 gives C-1, and 127 = 10 * 12 + 7 gives G9.
    EXPECT_EQ(XyPadView::noteName(60), "C4");
    EXPECT_EQ(XyPadView::noteName(0), "C-1");
    EXPECT_EQ(XyPadView::noteName(61), "C#4");
    EXPECT_EQ(XyPadView::noteName(127), "G9");

    auto& pad = showPad();
    // Sides at the left, low; the right-hand one at (76, 176): its label in (86, 182, 140, 16).
    const std::array<XyPadView::SidePoint, 2> sides{{{-0.8f, 0.2f}, {-0.4f, 0.2f}}};
    const juce::Rectangle<int> label(86, 182, 140, 16);
    const juce::Rectangle<int> besideLeft(46, 184, 20, 14); // where a label of the left point would start
    const auto labelOf = [&](std::vector<XyPadView::VoiceMarker> voices)
    {
        // Level 0 keeps the side points grey-white, and the overlay's label is the only text there.
        const auto shot = paintPad(pad, std::move(voices), sides);
        // Copied so that each later comparison sees a picture of its own and not a view into the
        // shot.
        return shot.getClippedImage(label).createCopy();
    };
    // Counts the pixels brighter than 0.6, which in this region can only be label text.
    const auto brightPixels = [](const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt(x, y).getBrightness() > 0.6f;
        return n;
    };

    // Four distinct names give visible text. A repeated name and a fifth name leave the picture
    // unchanged, while three names change it.
    const auto four = labelOf({{0.0f, 60}, {0.0f, 64}, {0.0f, 67}, {0.0f, 72}});
    EXPECT_GT(brightPixels(four), 40);
    EXPECT_TRUE(vf::test::sameImages(labelOf({{0.0f, 60}, {0.0f, 64}, {0.0f, 67}, {0.0f, 60}, {0.0f, 72}}), four))
        << "a repeated name is not added twice";
    EXPECT_TRUE(vf::test::sameImages(labelOf({{0.0f, 60}, {0.0f, 64}, {0.0f, 67}, {0.0f, 72}, {0.0f, 74}}), four))
        << "a fifth name is dropped";
    EXPECT_FALSE(vf::test::sameImages(labelOf({{0.0f, 60}, {0.0f, 64}, {0.0f, 67}}), four));

    // The left-hand point has no label beside it.
    const auto shot = paintPad(pad, {{0.0f, 60}}, sides);
    EXPECT_EQ(brightPixels(shot.getClippedImage(besideLeft).createCopy()), 0);
}

// 232 px holds a 200 px inner area, so the margins take 32 px. At 32 px the inner area is empty,
// and neither the click nor the drag may change the value or log any event.
TEST_F(XyPadViewTest, PadWithoutInnerAreaIgnoresTheMouse)
{
    showPad(1.0f, 32);
    setPlain("viren_x", 10.0f);
    HostLog log(host.processor());
    host.click(at(10, 10));
    host.drag(at(16, 16), at(30, 2));
    EXPECT_NEAR(plain("viren_x"), 10.0f, 1e-3f);
    EXPECT_TRUE(log.entries().empty()) << log.text();
}
} // namespace
