/*
 * Tests the arpeggiator's step editor. The view edits the processor's 16 steps through its steps
 * pointer. A gate strip along the top cycles a step's gate, and the area below it sets one lane of
 * the step under the mouse: note degree, velocity, x or y. Every edit is reported through
 * onChange, which the fixture counts. Tests press, drag and double-click at column positions and
 * compare each step's lane value, read through laneValue, with the expected value or the default.
 * Other tests cover cell colours, hover, a view too short for a lane, a null steps pointer and
 * note labels.
 */
#include "KitViewHost.h"

#include "arp/ArpEngine.h"
#include "ui/kit/ArpStepView.h"

using vf::ui::ArpStepView;

namespace
{
// The panel's size: the lane area is y 24..90 (66 px), a column 47 px; v = (90 - y) / 66.
constexpr int arpViewWidth = 752, arpViewHeight = 90;
// Short names for the gate values that the gate cells cycle through.
constexpr int play = vf::synth::gatePlay, rest = vf::synth::gateRest, tie = vf::synth::gateTie;
using Steps = std::array<ArpStep, 16>;

class ArpStepViewTest : public vf::test::KitViewHost
{
protected:
    ArpStepView& showSteps(int height = arpViewHeight)
    {
        auto& view = showView(std::make_unique<ArpStepView>(OmbrivaleTheme::violet), arpViewWidth, height);
        // The view writes the processor's own step array, the same one steps() returns, so the
        // tests see edits without copying.
        view.steps = &host.processor().extraState.step;
        view.onChange = [this] { ++notices; };
        return view;
    }
    Steps& steps() { return host.processor().extraState.step; }

    /** The middle of step i's column at a height. */
    static juce::Point<float> column(int i, float y) { return {47.0f * (float) i + 23.0f, y}; }

    // Counts onChange calls; each test resets it or reads it from zero.
    int notices = 0;
};

// Reads the field the given lane edits; any lane index past the first three reads y.
float laneValue(const ArpStep& s, int lane)
{
    switch (lane)
    {
    case ArpStepView::noteLane:
        return (float) s.deg;
    case ArpStepView::velocityLane:
        return s.vel;
    case ArpStepView::xLane:
        return s.x;
    default:
        return s.y;
    }
}

// Each lane maps v = (90 - y) / 66 onto its range. Note degrees span -7..14 as round-half-even(21
// v) - 7, so y 57 gives v 0.5, 10.5, rounded to 10, degree 3. Velocity is v with a floor of 0.01.
// x and y are 2 v - 1, so y 40.5 gives v 0.75 and a value of 0.5. Rows 22 and 23, above the lane,
// clamp to v = 1.
TEST_F(ArpStepViewTest, ClicksSetTheLaneValue)
{
    using L = ArpStepView;
    const struct
    {
        int lane;
        float y;
        float expected;
        const char* what;
    } cases[] = {
        {L::noteLane, 89.4f, -7, "bottom edge"},
        {L::noteLane, 24, 14, "top of the lane"},
        {L::noteLane, 57, 3, "half way: 10.5 goes to the even 10"},
        {L::noteLane, 79, -3, "11/66 of the way: 3.5 goes to the even 4"},
        {L::noteLane, 68, 0, "22/66: degree 0"},
        {L::noteLane, 22, 14, "the gap row 22 is lane, clamped to the top"},
        {L::noteLane, 23, 14, "the gap row 23"},
        {L::velocityLane, 89.4f, 0.01f, "bottom gives the 0.01 floor"},
        {L::velocityLane, 57, 0.5f, "middle"},
        {L::velocityLane, 22, 1.0f, "gap row"},
        {L::xLane, 57, 0.0f, "middle is 0"},
        {L::xLane, 24, 1.0f, "top is R"},
        {L::xLane, 89.4f, 2.0f * 0.6f / 66.0f - 1.0f, "bottom edge"},
        {L::xLane, 23, 1.0f, "gap row"},
        {L::yLane, 40.5f, 0.5f, "three quarters up"},
        {L::yLane, 22, 1.0f, "gap row"},
    };
    auto& view = showSteps();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "lane " << c.lane << ", y " << c.y << ": " << c.what);
        // Each case starts from default steps, so every other column can be checked against
        // ArpStep{}.
        steps() = Steps{};
        view.lane = c.lane;
        notices = 0;
        // Column 5's middle is x 258.
        host.click(column(5, c.y));
        EXPECT_NEAR(laneValue(steps()[5], c.lane), c.expected, 1e-5f);
        EXPECT_EQ(notices, 1);
        for (int i = 0; i < 16; ++i)
        {
            if (i != 5)
            {
                EXPECT_EQ(laneValue(steps()[(size_t) i], c.lane), laneValue(ArpStep{}, c.lane)) << i;
            }
        }
        EXPECT_EQ(steps()[5].gate, play); // lane clicks leave the gate alone
    }
}

TEST_F(ArpStepViewTest, DoubleClickResetsTheLane)
{
    auto& view = showSteps();
    // Defaults in lane order: note, velocity, x, y.
    const float defaults[] = {0.0f, 1.0f, 0.0f, 0.0f};
    for (int lane = 0; lane < 4; ++lane)
    {
        SCOPED_TRACE(lane);
        view.lane = lane;
        // Each lane holds a non-default value before the reset, and oct is 1, which the reset must
        // keep.
        steps()[7] = {play, 0.3f, -0.6f, 0.7f, 9, 1};
        // At y 80 a double-click resets the shown lane of step 7 to its default.
        host.doubleClick(column(7, 80));
        EXPECT_NEAR(laneValue(steps()[7], lane), defaults[lane], 1e-6f);
        EXPECT_EQ(steps()[7].oct, 1); // the octave is not edited here
    }
}

TEST_F(ArpStepViewTest, DragsPaintTheStepUnderTheMouseAndOnlyFromTheLane)
{
    auto& view = showSteps();

    // y 41 is v = 49/66; the six drag positions x 10, 58, 106, 154, 202, 250 fall on steps 0..5.
    const float v = 49.0f / 66.0f;
    // 16 - 7 gives degree 9; x and y both store 2 v - 1.
    const float painted[] = {9.0f /* 15.59 rounds to 16 */, v, 2.0f * v - 1.0f, 2.0f * v - 1.0f};
    for (int lane = 0; lane < 4; ++lane)
    {
        SCOPED_TRACE(lane);
        steps() = Steps{};
        notices = 0;
        view.lane = lane;
        // Five steps of 48 px from x 10 reach x 250; dividing by the 47 px column puts the six
        // positions on steps 0 to 5.
        host.drag({10.0f, 41.0f}, {250.0f, 41.0f}, 5);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(laneValue(steps()[(size_t) i], lane), i <= 5 ? painted[lane] : laneValue(ArpStep{}, lane),
                        1e-6f)
                << i;
        EXPECT_EQ(notices, 6); // the press and every drag event
    }

    // A drag that goes up and down over one column leaves that step at the last height.
    view.lane = ArpStepView::yLane;
    // The drag ends at y 85, v = 5 / 66, and that last height is what the step keeps.
    host.drag(column(11, 30), column(11, 85), 3);
    EXPECT_NEAR(steps()[11].y, 2.0f * 5.0f / 66.0f - 1.0f, 1e-6f);

    // A press in the gate strip cycles that step's gate, and the drag down into the lane paints nothing.
    view.lane = ArpStepView::xLane;
    steps() = Steps{};
    notices = 0;
    host.drag(column(2, 10), column(9, 80), 6);
    EXPECT_EQ(steps()[2].gate, rest);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(steps()[(size_t) i].x, 0.0f) << i;
    // Only the press's gate change is reported; the drag after it sends no notice.
    EXPECT_EQ(notices, 1);
}

TEST_F(ArpStepViewTest, GateCellsCycleAndShowTheirKind)
{
    auto& view = showSteps();
    // From the default play, each click moves to the next gate: rest, tie, then back to play.
    const int expected[] = {rest, tie, play};
    for (const int gate : expected)
    {
        host.click(column(3, 10));
        EXPECT_EQ(steps()[3].gate, gate);
    }
    EXPECT_EQ(notices, 3);

    // Cells over the window's black: play 0xff8b95a5 at 0.7, tie the same at half brightness,
    // rest 0xff151a20 at 0.7; steps at or past stepCount at 0.25; the playing step in the accent.
    steps()[1].gate = tie;
    steps()[2].gate = rest;
    view.stepCount = 8;
    // stepCount 8 dims steps 8 to 15; currentStep 4 is drawn in the accent.
    view.currentStep = 4;
    view.repaint();
    host.pump();
    // Probes x 47 i + 6 at y 10, inside step i's cell in the gate strip.
    const auto cellColour = [&](int i) { return host.colourAt({47.0f * (float) i + 6.0f, 10.0f}); };
    const juce::Colour black(0xff000000);
    const juce::Colour stepGrey(0xff8b95a5);
    EXPECT_TRUE(vf::test::coloursMatch(cellColour(0), black.interpolatedWith(stepGrey, 0.7f), 3));
    EXPECT_TRUE(vf::test::coloursMatch(cellColour(1),
                                       black.interpolatedWith(stepGrey.withMultipliedBrightness(0.5f), 0.7f), 3));
    EXPECT_TRUE(vf::test::coloursMatch(cellColour(2), black.interpolatedWith(juce::Colour(0xff151a20), 0.7f), 3));
    EXPECT_TRUE(vf::test::coloursMatch(cellColour(4), OmbrivaleTheme::violet, 3));
    EXPECT_TRUE(vf::test::coloursMatch(cellColour(10), black.interpolatedWith(stepGrey, 0.25f), 3));

    // Dimmed steps stay editable.
    view.lane = ArpStepView::velocityLane;
    // Step 12 lies past stepCount, yet it takes both a velocity click and a gate click.
    host.click(column(12, 57));
    EXPECT_NEAR(steps()[12].vel, 0.5f, 1e-6f);
    host.click(column(12, 10));
    EXPECT_EQ(steps()[12].gate, rest);
}

TEST_F(ArpStepViewTest, HoverStepFollowsTheLaneArea)
{
    auto& view = showSteps();
    host.move(column(6, 50));
    EXPECT_EQ(view.hoverStep, 6);
    host.move(column(6, 22));
    EXPECT_EQ(view.hoverStep, 6);
    // Row 21 is above the two gap rows that count as lane, so the hover clears to -1.
    host.move(column(6, 21));
    EXPECT_EQ(view.hoverStep, -1);
    host.move(column(15, 60));
    EXPECT_EQ(view.hoverStep, 15);
}

TEST_F(ArpStepViewTest, WithoutALaneAreaLaneEditsDoNothing)
{
    // 24 px tall leaves no lane to map a height into; the gate strip still works.
    auto& view = showSteps(24);
    view.lane = ArpStepView::noteLane;
    host.click(column(4, 23));
    host.drag(column(4, 22), column(8, 23));
    host.doubleClick(column(6, 23));
    EXPECT_TRUE(ExtraState::stepsEqual(steps(), Steps{}));
    EXPECT_EQ(notices, 0);

    host.click(column(4, 10));
    EXPECT_EQ(steps()[4].gate, rest);
    EXPECT_EQ(notices, 1);
}

TEST_F(ArpStepViewTest, NullStepsMakeTheViewInert)
{
    auto& view = showSteps();
    // With no steps pointer every gesture is ignored and the processor's steps stay default.
    view.steps = nullptr;
    host.click(column(3, 10));
    host.click(column(3, 50));
    host.doubleClick(column(3, 50));
    EXPECT_TRUE(ExtraState::stepsEqual(steps(), Steps{}));
    EXPECT_EQ(notices, 0);
}

// Outside KEY mode a label names the note that deg reaches from baseNote in the scale, plus one
// arrow per octave: floor((note - base) / 12) + oct. So degree -8 in minor is 46, floor(-14 / 12)
// = -2, two down arrows; degree 6 is 70, no arrow.
TEST(ArpStepLabels, NoteNamesWithOctaveArrows)
{
    const juce::String up(juce::CharPointer_UTF8("\xe2\x86\x91")), down(juce::CharPointer_UTF8("\xe2\x86\x93"));
    constexpr int minor = 0, major = 1;
    const struct
    {
        int base, scale, keyMode, key, deg, oct;
        juce::String label;
    } cases[] = {
        {60, minor, 0, 0, 0, 0, "C"},
        {60, minor, 0, 0, 7, 0, "C" + up},
        {60, minor, 0, 0, -1, 0, "A#" + down}, // 58: floor(-2 / 12) is -1
        {60, minor, 0, 0, 2, 1, "D#" + up},
        {60, major, 0, 0, -2, -1, "A" + down + down},
        {60, minor, 0, 0, 14, 0, "C" + up + up},
        {60, minor, 0, 0, -7, 0, "C" + down},
        {60, minor, 0, 0, -8, 0, "A#" + down + down},
        {60, minor, 0, 0, 6, 0, "A#"},
        {60, minor, 0, 0, 0, -1, "C" + down},
        {60, major, 1, 2, 0, 0, "B"}, // KEY mode: degree 0 is the scale note nearest 60
        {60, major, 1, 2, 1, 0, "C#"},
        {3, minor, 0, 0, -7, 0, "D#" + down}, // below note 0 the names still wrap
    };
    ArpStepView view(OmbrivaleTheme::violet);
    for (const auto& c : cases)
    {
        // Each case sets all four fields, so nothing carries over from the case before.
        view.baseNote = c.base;
        view.scaleIndex = c.scale;
        view.keyMode = c.keyMode;
        view.key = c.key;
        ArpStep step;
        step.deg = c.deg;
        step.oct = c.oct;
        EXPECT_EQ(view.makeStepNoteLabel(step), c.label) << "degree " << c.deg << " octave " << c.oct;
    }
}
} // namespace
