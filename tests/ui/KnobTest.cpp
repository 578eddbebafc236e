/*
 * Tests the hardware knob driven through real parameter attachments: a drag must wrap its value
 * changes in exactly one host gesture, and clicks that do not change the value must send nothing.
 * The double-click editor is checked for placement, raw text, commit, cancel, commit on an outside
 * click, and clean teardown when its knob is destroyed. Mouse hooks can take a press away from the
 * slider. The KnobText tests check value texts per unit kind, accent colours and number parsing
 * without a window. KnobRingTest reads pixels on the ring radius to check how unipolar, bipolar,
 * segmented, disabled and tiny knobs draw.
 */
#include "support/UiTestHost.h"
#include "ui/WidgetBoard.h"
#include "ui/kit/OmbrivaleHardwareKnob.h"
#include "ui/kit/OmbrivaleTheme.h"

#include <gtest/gtest.h>

#include <cmath>

using vf::test::near;
using vf::test::WidgetBoard;

namespace
{
/** Everything the host hears of one parameter: 'B' gesture begin, 'V' value, 'E' gesture end. */
struct ParameterLog : juce::AudioProcessorParameter::Listener
{
    // Registers in the constructor and unregisters in the destructor, so a log on the stack
    // records only what happens inside its scope.
    explicit ParameterLog(juce::RangedAudioParameter& p) : parameter(p) { parameter.addListener(this); }
    ~ParameterLog() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float) override { events += 'V'; }
    // A well-formed edit therefore reads B, one or more V, then E.
    void parameterGestureChanged(int, bool starting) override { events += starting ? 'B' : 'E'; }

    juce::RangedAudioParameter& parameter;
    std::string events;
};

class KnobTest : public ::testing::Test
{
protected:
    vf::test::UiTestHost host;
    WidgetBoard* board = nullptr;
    OmbrivaleHardwareKnob* level = nullptr; // osca_level, 0..100
    OmbrivaleHardwareKnob* pan = nullptr;   // osca_pan, -100..100
    // The attachments keep the knobs and parameters in step in both directions; TearDown drops
    // them explicitly before the fixture's members go.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> levelAttachment, panAttachment;

    void SetUp() override
    {
        OmbrivaleTheme::loadPanelTypefaces();
        // Knobs are placed under names so the host can find their centres and click them by name.
        board = &host.show(std::make_unique<WidgetBoard>(400, 200));
        level = &board->place(std::make_unique<OmbrivaleHardwareKnob>(0, 0), {40, 40, 100, 100}, "knob-level");
        pan = &board->place(std::make_unique<OmbrivaleHardwareKnob>(2, 0), {240, 40, 100, 100}, "knob-pan");
        auto& apvts = host.processor().parameters;
        levelAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(apvts, "osca_level", *level);
        panAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(apvts, "osca_pan", *pan);
        host.pump(50);
    }

    void TearDown() override
    {
        levelAttachment.reset();
        panAttachment.reset();
    }

    // getParameter is dereferenced without a check, so the id must name an existing parameter.
    juce::RangedAudioParameter& param(const juce::String& id) { return *host.processor().parameters.getParameter(id); }
    // Turns the normalised value back into the parameter's own range; for example, 0.7 on level's
    // 0..100 range gives 70.
    float plain(const juce::String& id) { return param(id).convertFrom0to1(param(id).getValue()); }
};
} // namespace

// An upward 60 px drag in 12 steps must give exactly one B first, one E last and at least one V
// between them, and must raise level above 70.
TEST_F(KnobTest, DragSendsOneGestureAroundItsValues)
{
    ParameterLog log(param("osca_level"));
    const auto c = host.centreOf("knob-level");
    host.drag(c, c.translated(0.0f, -60.0f), 12);

    ASSERT_GE(log.events.size(), 3u) << log.events;
    EXPECT_EQ(log.events.front(), 'B');
    EXPECT_EQ(log.events.back(), 'E');
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), 'B'), 1) << log.events;
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), 'E'), 1) << log.events;
    EXPECT_GT(plain("osca_level"), 70.0f);
}

TEST_F(KnobTest, AGestureBeginsOnlyWhenTheValueIsAboutToChange)
{
    struct Case
    {
        const char* what;
        bool right;
        juce::ModifierKeys mods;
    };
    // Each kind of click is tried alone with a fresh log; none may change the value, so none may
    // send a gesture.
    const Case clicks[] = {{"click", false, {}},
                           {"right click", true, {}},
                           {"ctrl click", false, juce::ModifierKeys::ctrlModifier},
                           {"alt click", false, juce::ModifierKeys::altModifier},
                           {"shift click", false, juce::ModifierKeys::shiftModifier}};
    const auto c = host.centreOf("knob-level");
    for (const auto& k : clicks)
    {
        SCOPED_TRACE(k.what);
        ParameterLog log(param("osca_level"));
        if (k.right)
            host.rightClick(c, k.mods);
        else
            host.click(c, k.mods);
        host.pump(400); // apart from the next click: no double click
        EXPECT_EQ(log.events, "");
    }

    // A right-button drag is no edit either; drags with ctrl or alt (the fine mode) still are.
    {
        ParameterLog log(param("osca_level"));
        // The press carries the right-button modifier, making it a right-button drag.
        host.press(c, {}, juce::ModifierKeys::rightButtonModifier);
        host.dragTo(c.translated(0.0f, -40.0f));
        host.release(c.translated(0.0f, -40.0f));
        EXPECT_EQ(log.events, "");
    }
    // The fine mode may move the value by less, so this loop only requires a change and a single
    // gesture around it.
    for (const auto mods : {juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier})
    {
        ParameterLog log(param("osca_level"));
        const float before = plain("osca_level");
        host.drag(c, c.translated(0.0f, -60.0f), 12, mods);
        ASSERT_GE(log.events.size(), 3u) << log.events;
        EXPECT_EQ(log.events.front(), 'B');
        EXPECT_EQ(log.events.back(), 'E');
        EXPECT_EQ(std::count(log.events.begin(), log.events.end(), 'B'), 1) << log.events;
        EXPECT_NE(plain("osca_level"), before);
    }
}

TEST_F(KnobTest, DoubleClickOpensTheRawValueEditorOverTheKnob)
{
    // 42.04 is set so the editor's text can be shown to be the rounded raw number.
    level->setValue(42.04, juce::sendNotificationSync);
    host.doubleClick("knob-level");
    ASSERT_TRUE(level->isValueEditorOpen());
    auto* editor = level->getValueEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getParentComponent(), board);
    // The editor is 100 x 20, centred on the knob's centre (90, 90): x = 90 - 50 = 40 and y = 90 -
    // 10 = 80. It is placed in the board, not inside the knob.
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(40 + 50 - 50, 40 + 50 - 10, 100, 20));
    EXPECT_EQ(editor->getText(), "42"); // the raw value, not the formatted text
    EXPECT_TRUE(editor->hasKeyboardFocus(true));

    // A narrow knob still gets a 54 px editor, centred on it.
    auto& small = board->place(std::make_unique<OmbrivaleHardwareKnob>(0, 1), {150, 150, 40, 40}, "knob-small");
    small.setRange(0.0, 10.0);
    small.setValue(2.75);
    host.doubleClick("knob-small");
    ASSERT_TRUE(small.isValueEditorOpen());
    // The small knob's centre is (170, 170); the 54 px editor starts at 170 - 27 = 143 and 160
    // vertically, and 2.75 shows as "2.8".
    EXPECT_EQ(small.getValueEditor()->getBounds(), juce::Rectangle<int>(150 + 20 - 27, 150 + 20 - 10, 54, 20));
    EXPECT_EQ(small.getValueEditor()->getText(), "2.8");
}

TEST_F(KnobTest, InlineEditorCommitsCancelsAndCommitsOnAClickElsewhere)
{
    // A text without a number sets the value inside the range nearest to 0.
    pan->setValue(-40.0, juce::sendNotificationSync);
    ASSERT_NEAR(plain("osca_pan"), -40.0f, 1e-3f);
    host.doubleClick("knob-pan");
    host.type("abc");
    host.key(juce::KeyPress::returnKey);
    EXPECT_FALSE(pan->isValueEditorOpen());
    // pumpUntil waits for the parameter to take the committed value, which may arrive only after
    // messages are processed.
    EXPECT_TRUE(host.pumpUntil([&] { return std::abs(plain("osca_pan")) < 1e-3f; })) << plain("osca_pan");
    host.doubleClick("knob-pan");
    host.type("-500x");
    host.key(juce::KeyPress::returnKey);
    EXPECT_TRUE(host.pumpUntil([&] { return std::abs(plain("osca_pan") + 100.0f) < 1e-3f; })) << plain("osca_pan");

    // Escape leaves the value as it was.
    const float before = plain("osca_level");
    host.doubleClick("knob-level");
    // The SafePointer turns null when the editor is deleted, which lets the test wait for the
    // deletion that Escape posts.
    juce::Component::SafePointer<juce::TextEditor> editor(level->getValueEditor());
    host.type("55");
    host.key(juce::KeyPress::escapeKey);
    EXPECT_FALSE(level->isValueEditorOpen());
    EXPECT_TRUE(host.pumpUntil([&] { return editor == nullptr; })); // deleted by the posted call
    host.pump(50);
    EXPECT_EQ(plain("osca_level"), before);

    // A click on another control commits what was typed.
    ParameterLog log(param("osca_level"));
    host.doubleClick("knob-level");
    host.type("33");
    // A click on the pan knob commits 33 to level, and the last thing the log hears is a value
    // change.
    host.click("knob-pan");
    EXPECT_FALSE(level->isValueEditorOpen());
    EXPECT_TRUE(host.pumpUntil([&] { return std::abs(plain("osca_level") - 33.0f) < 1e-3f; })) << plain("osca_level");
    EXPECT_EQ(log.events.back(), 'V') << log.events;

    // Clicking inside the open editor keeps it open.
    host.doubleClick("knob-level");
    // The point 20 px right of the centre, (110, 90), lies inside the open editor's 40..140 x
    // 80..100 box, so the click lands on the editor itself.
    host.click(host.centreOf("knob-level").translated(20.0f, 0.0f));
    EXPECT_TRUE(level->isValueEditorOpen());
    host.key(juce::KeyPress::escapeKey);
}

TEST_F(KnobTest, DestroyingAKnobWithItsEditorOpenLeavesNothingBehind)
{
    host.doubleClick("knob-level");
    ASSERT_TRUE(level->isValueEditorOpen());
    juce::Component::SafePointer<juce::TextEditor> editor(level->getValueEditor());

    // The attachment refers to the knob, so it is released before the knob is destroyed.
    levelAttachment.reset();
    board->destroy(*level);
    level = nullptr;

    EXPECT_EQ(editor, nullptr); // closed and deleted at once, not left in the board
    // Only the pan knob is left; the open editor went with its knob.
    EXPECT_EQ(board->getNumChildComponents(), 1);

    // A press anywhere would reach a left-behind global listener of the dead knob.
    host.click(host.centreOf("knob-pan"));
    host.click({10.0f, 10.0f});
    host.key(juce::KeyPress::returnKey);
    host.pump(100);
    EXPECT_FALSE(pan->isValueEditorOpen());
}

TEST_F(KnobTest, HookedPressNeverReachesTheSlider)
{
    // onMouseDown returning true claims the press, so the drag and release go to the hooks and the
    // slider never sees them.
    int downs = 0, drags = 0, ups = 0;
    level->gestureHooks.onMouseDown = [&](const juce::MouseEvent&) { ++downs; return true; };
    level->gestureHooks.onMouseDrag = [&](const juce::MouseEvent&) { ++drags; };
    level->gestureHooks.onMouseUp = [&](const juce::MouseEvent&) { ++ups; };
    ParameterLog log(param("osca_level"));

    const auto c = host.centreOf("knob-level");
    host.press(c);
    // A single dragTo is one drag event, so each hook counts exactly one call.
    host.dragTo(c.translated(0.0f, -100.0f));
    host.release(c.translated(0.0f, -100.0f));
    host.pump(50);

    EXPECT_EQ(downs, 1);
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(ups, 1);
    // The value stays at the 70 the level knob starts from in this fixture, and no gesture is
    // logged.
    EXPECT_NEAR(plain("osca_level"), 70.0f, 1e-3f);
    EXPECT_TRUE(log.events.empty()) << log.events;

    // A hook that declines leaves the press to the slider.
    level->gestureHooks.onMouseDown = [&](const juce::MouseEvent&) { ++downs; return false; };
    host.drag(c, c.translated(0.0f, -40.0f));
    EXPECT_GT(plain("osca_level"), 70.0f);
    EXPECT_EQ(ups, 1);
}

//==============================================================================
namespace
{
// One formatting case: a unit kind, the knob's range, a value and the text expected for it.
struct TextCase
{
    int unitKind;
    double minimum, maximum, value;
    const char* text;
};
} // namespace

TEST(KnobText, ValueTextsPerUnitKind)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Worked cases. Kind 0 rounds to one decimal and drops a ".0": 2.96 gives "3" while 2.9 stays
    // "2.9". Kind 1 rounds halves away from zero: 12.5 gives "13 ms". Kind 3 signs positive dB,
    // but exactly 0 stays "0.0 dB". Kind 4 uses two decimals below 10 Hz and whole numbers from
    // 10. Kind 7 is a percentage of the range: (60 - 20) / 80 = 50%. Kind 8 scales each side by
    // its own end: -25 / 50 gives -50% and 25 / 100 gives +25%. Kind 42 falls back to one decimal.
    const TextCase cases[] = {
        {0, 0, 10, 2.96, "3"},      {0, 0, 10, 2.9, "2.9"},    {0, -10, 10, -2.96, "-3"},  {0, -10, 10, -0.01, "0"},
        {1, 0, 100, 12.5, "13 ms"}, {1, -100, 100, -12.5, "-13 ms"}, // halves away from zero
        {2, 0, 100, 50.0, "50 %"},  {2, 0, 100, 0.5, "1 %"},
        {3, -24, 6, 0.04, "+0.0 dB"}, {3, -24, 6, -1.0, "-1.0 dB"}, {3, -24, 6, 0.0, "0.0 dB"}, {3, -24, 6, 2.26, "+2.3 dB"},
        {4, 0, 20000, 9.5, "9.50 Hz"}, {4, 0, 20000, 10.0, "10 Hz"}, {4, 0, 20000, 440.5, "441 Hz"},
        {5, 0, 1, 0.5, "0.50"},
        {6, 0, 8, 12.0, "1/16T"},   {6, -5, 8, -3.0, "1/1"},   {6, 0, 8, 2.5, "1/4"},    {6, 0, 8, 4.0, "1/8D"},
        {7, 20, 100, 60.0, "50%"},  {7, 0, 200, 1.0, "1%"},    {7, 0, 1000, 5.0, "1%"},
        {8, -50, 100, 25.0, "+25%"}, {8, -50, 100, -25.0, "-50%"}, {8, -50, 100, 0.0, "0%"},
        {8, -200, 200, -1.0, "-1%"}, {8, 0, 100, 0.0, "0%"},
        {42, 0, 10, 1.26, "1.3"},
    };
    for (const auto& c : cases)
    {
        // The second constructor argument is the unit kind each case tests.
        OmbrivaleKnob knob(0, c.unitKind);
        knob.setRange(c.minimum, c.maximum);
        EXPECT_EQ(knob.formatValue(c.value), juce::String(c.text)) << "kind " << c.unitKind << " value " << c.value;
    }

    OmbrivaleKnob knob(0, 1);
    // A custom formatter replaces the kind's text, and nullptr restores the kind's own format: "2
    // ms" for kind 1.
    knob.setTextFormatter([](double v) { return "x" + juce::String(v); });
    EXPECT_EQ(knob.formatValue(2.0), "x2");
    knob.setTextFormatter(nullptr);
    EXPECT_EQ(knob.formatValue(2.0), "2 ms");
}

TEST(KnobText, AccentByKindAndCustomColour)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Kinds 0, 7 and -1 share one accent, while kind 4 has another; the check for -1 shows that an
    // out-of-range kind also gets that shared accent.
    EXPECT_EQ(OmbrivaleKnob::accentForKind(0), juce::Colour(0xffc5f536));
    EXPECT_EQ(OmbrivaleKnob::accentForKind(4), juce::Colour(0xffa78bfa));
    EXPECT_EQ(OmbrivaleKnob::accentForKind(7), juce::Colour(0xffc5f536));
    EXPECT_EQ(OmbrivaleKnob::accentForKind(-1), juce::Colour(0xffc5f536));
    // A knob built with first argument 1 takes yet another accent, and setting customColour
    // overrides it.
    OmbrivaleKnob knob(1, 0);
    EXPECT_EQ(knob.getAccentColour(), juce::Colour(0xfff5a623));
    knob.customColour = juce::Colour(0xff102030);
    EXPECT_EQ(knob.getAccentColour(), juce::Colour(0xff102030));
}

TEST(KnobText, TypedNumbers)
{
    // Reads a number at the start of the text after spaces and ignores what follows. No number,
    // NaN, infinity and overflow ("1e999") all give 0.
    EXPECT_EQ(vf::ui::leadingNumber("12.5abc"), 12.5);
    EXPECT_EQ(vf::ui::leadingNumber("  -3"), -3.0);
    EXPECT_EQ(vf::ui::leadingNumber(".5"), 0.5);
    EXPECT_EQ(vf::ui::leadingNumber("abc"), 0.0);
    EXPECT_EQ(vf::ui::leadingNumber("nan"), 0.0);
    EXPECT_EQ(vf::ui::leadingNumber("inf"), 0.0);
    EXPECT_EQ(vf::ui::leadingNumber("1e999"), 0.0);
    EXPECT_EQ(vf::ui::leadingNumber(""), 0.0);
}

//==============================================================================
namespace
{
class KnobRingTest : public ::testing::Test
{
protected:
    vf::test::UiTestHost host;
    WidgetBoard* board = nullptr;

    void SetUp() override
    {
        OmbrivaleTheme::loadPanelTypefaces();
        board = &host.show(std::make_unique<WidgetBoard>(300, 150));
    }

    /** The colour on the ring (radius 42 around the centre of a 100 x 100 knob at (x, y)) at an
        angle in JUCE's convention (0 at twelve o'clock, clockwise). */
    juce::Colour ringColour(const juce::Image& shot, juce::Point<float> knobTopLeft, float angle)
    {
        // x uses sin and y uses minus cos, so angle 0 is straight up and pi / 2 is to the right,
        // matching JUCE's rotary angles.
        const auto c = knobTopLeft + juce::Point<float>(50.0f, 50.0f);
        return host.colourAt(shot, {c.x + 42.0f * std::sin(angle), c.y - 42.0f * std::cos(angle)});
    }
};

// Shared by the ring tests for writing angles as fractions of pi.
constexpr float pi = juce::MathConstants<float>::pi;
} // namespace

TEST_F(KnobRingTest, BipolarArcGrowsFromZero)
{
    const auto accent = OmbrivaleKnob::accentForKind(0);
    const HardwareKnobStyle style;
    // The plain knob is attached to osca_pan; the segmented one, built with segmentedFlag, is
    // attached to osca_fine.
    auto& plainKnob = board->place(std::make_unique<OmbrivaleHardwareKnob>(0, 0), {0, 0, 100, 100});
    auto& segmented = board->place(std::make_unique<OmbrivaleHardwareKnob>(0, 0, OmbrivaleHardwareKnob::segmentedFlag),
                                   {150, 0, 100, 100});
    auto& apvts = host.processor().parameters;
    juce::AudioProcessorValueTreeState::SliderAttachment a1(apvts, "osca_pan", plainKnob);
    juce::AudioProcessorValueTreeState::SliderAttachment a2(apvts, "osca_fine", segmented);

    // At zero: the track everywhere, no arc.
    host.pump(50);
    auto shot = host.snapshot();
    // At zero, points on both sides of the top and far round the ring all show the track colour.
    for (float angle : {-0.1f, 0.0f, 0.1f, 1.3f * pi, 0.7f * pi})
        EXPECT_TRUE(near(ringColour(shot, {0, 0}, angle), style.trackColour)) << angle;

    // At -50: the value sits at 1.25 pi + 0.25 x 1.5 pi; the arc runs anticlockwise from the top to it.
    plainKnob.setValue(-50.0);
    segmented.setValue(-50.0);
    host.pump(50);
    shot = host.snapshot();
    // -50 on pan's -100..100 range is 0.25 normalised: 1.25 pi + 0.25 x 1.5 pi = 1.625 pi. The arc
    // runs from the top (2 pi) back to there, so 1.8 pi and 1.7 pi are lit, while 0.15 pi and a
    // point just past the value are not.
    const float valueAngle = 1.625f * pi;
    EXPECT_TRUE(near(ringColour(shot, {0, 0}, 1.8f * pi), accent));
    EXPECT_TRUE(near(ringColour(shot, {0, 0}, 1.7f * pi), accent));
    EXPECT_TRUE(near(ringColour(shot, {0, 0}, 0.15f * pi), style.trackColour)); // clockwise of the top: none
    EXPECT_TRUE(near(ringColour(shot, {0, 0}, valueAngle - 0.15f), style.trackColour));

    // Segmented: dark at the origin, bright at the value.
    const auto nearValue = ringColour(shot, {150, 0}, valueAngle + 0.05f);
    // 2 pi - 0.05 lies just anticlockwise of the top, where the segmented arc starts.
    const auto nearOrigin = ringColour(shot, {150, 0}, 2.0f * pi - 0.05f);
    EXPECT_GT(nearValue.getBrightness(), nearOrigin.getBrightness() + 0.2f);
    // The arc runs from 0.45 x brightness at its origin to 0.35 brighter at the value, each
    // checked within 24.
    EXPECT_TRUE(near(nearOrigin, accent.withMultipliedBrightness(0.45f), 24));
    EXPECT_TRUE(near(nearValue, accent.brighter(0.35f), 24));
}

TEST_F(KnobRingTest, UnipolarArcAndDisabledKnob)
{
    const HardwareKnobStyle style;
    // Range 0..1 starting at 0 means no arc; at 1 the arc fills the sweep, so 1.3 pi near the
    // start and 2.7 pi near the end are both in the accent colour.
    auto& knob = board->place(std::make_unique<OmbrivaleHardwareKnob>(4, 0), {0, 0, 100, 100});
    knob.setRange(0.0, 1.0);
    knob.setValue(0.0);
    host.pump(50);
    auto shot = host.snapshot();
    EXPECT_TRUE(near(ringColour(shot, {0, 0}, 1.3f * pi), style.trackColour)); // at its minimum: no arc

    knob.setValue(1.0);
    host.pump(50);
    shot = host.snapshot();
    EXPECT_TRUE(near(ringColour(shot, {0, 0}, 1.3f * pi), OmbrivaleKnob::accentForKind(4)));
    EXPECT_TRUE(near(ringColour(shot, {0, 0}, 2.7f * pi), OmbrivaleKnob::accentForKind(4)));

    // Disabled: the ring's top shows the disabled track, and the centre and 20 px above it show
    // only the disabled cap.
    knob.setEnabled(false);
    host.pump(50);
    shot = host.snapshot();
    EXPECT_TRUE(near(ringColour(shot, {0, 0}, 2.0f * pi), style.trackColourDisabled));
    EXPECT_TRUE(near(host.colourAt(shot, {50.0f, 50.0f}), style.capDisabled)); // no pointer, no text
    EXPECT_TRUE(near(host.colourAt(shot, {50.0f, 30.0f}), style.capDisabled));
}

TEST_F(KnobRingTest, TooSmallAKnobDrawsNothing)
{
    // Per the radius comments, a 30 px knob is too small to draw and a 32 px one draws; each is
    // scanned over a 50 x 50 block from the board's top left.
    board->place(std::make_unique<OmbrivaleHardwareKnob>(0, 0), {10, 10, 30, 30});  // r = 7
    board->place(std::make_unique<OmbrivaleHardwareKnob>(0, 0), {60, 10, 32, 32});  // r = 8
    host.pump(50);
    const auto shot = host.snapshot();
    int changed30 = 0, changed32 = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
        {
            // Sampling at pixel centres (+0.5) avoids reading across the boundary between two
            // pixels.
            changed30 += host.colourAt(shot, {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}) != WidgetBoard::background;
            changed32 += host.colourAt(shot, {static_cast<float>(x) + 50.5f, static_cast<float>(y) + 0.5f}) != WidgetBoard::background;
        }
    EXPECT_EQ(changed30, 0);
    EXPECT_GT(changed32, 50);
}
