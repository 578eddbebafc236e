/*
 * Tests the envelope editor against the processor's parameters. The fixture shows an EnvView for
 * one envelope index. It writes and reads that envelope's nine parameters through ids of the form
 * env<n>_<name>, with n one above the index, and counts letter pixels. The layout has six handles:
 * 0 the attack peak, 1 the sustain corner, 2 the release end, and 3 to 5 the middles of attack,
 * decay and release. Tests check where the handles sit, how drags, hover and double-clicks map
 * onto parameters and host gestures, and when stage letters are drawn.
 */
#include "KitViewHost.h"

#include "harness/EditorHost.h"
#include "ui/kit/EnvView.h"

#include <cmath>

using vf::harness::HostLog;
using vf::harness::HostLogEntry;
using vf::test::coloursMatch;
using vf::ui::EnvView;

namespace
{
// 420 x 234 leaves a box of 400 x 200 from (10, 10) and the 14 px letter band under it.
constexpr int envViewWidth = 420, envViewHeight = 234;
// The accent passed to every view; pixel checks compare against it.
const juce::Colour envAccent(0xff2dd4bf);

/** One envelope's settings, plain values. */
struct Env
{
    // The defaults are the standard envelope that the handle points below are worked out for.
    float delay = 0.0f, attack = 0.04f, hold = 0.0f, decay = 0.16f, sustain = 50.0f, release = 0.36f;
    float curveA = 0.0f, curveD = 0.0f, curveR = 0.0f;
};

// The standard envelope's weights: delay 0.04, attack 0.24, hold 0.04, decay 0.44, sustain 0.35
// (a quarter of the others' 1.4), release 0.64; total 1.75, so one weight unit is 400 / 1.75 px.
constexpr float unit = 400.0f / 1.75f;
// The peak comes after delay and attack, 0.04 + 0.24 = 0.28 units, at the top y 10. The sustain
// corner adds hold and decay to reach 0.76 units, at y 110, half of the 200 px box for a sustain
// of 50.
const juce::Point<float> attackPeak{10.0f + 0.28f * unit, 10.0f};
const juce::Point<float> sustainCorner{10.0f + 0.76f * unit, 110.0f};
const juce::Point<float> releaseEnd{410.0f, 210.0f};
// The attack's middle is at 0.16 units, halfway up to the peak. The decay's is at 0.54 units,
// halfway between y 10 and 110. The release's is at 0.76 + 0.35 + 0.32 = 1.43 units, halfway down
// to 210.
const juce::Point<float> attackMiddle{10.0f + 0.16f * unit, 110.0f};
const juce::Point<float> decayMiddle{10.0f + 0.54f * unit, 60.0f};
const juce::Point<float> releaseMiddle{10.0f + 1.43f * unit, 160.0f};

class EnvFixture : public vf::test::KitViewHost
{
protected:
    // scale goes to showView so the same gestures can be replayed at another UI scale.
    EnvView& showEnv(const Env& env, int index = 1, float scale = 1.0f, int width = envViewWidth, int height = envViewHeight)
    {
        auto& view = showView(std::make_unique<EnvView>(host.processor().parameters, envAccent), width, height, scale);
        view.envIndex = index;
        setEnv(env, index);
        view.repaint();
        host.pump();
        return view;
    }

    // Index 1 maps to ids such as env2_attack.
    juce::String id(int index, const char* name) const { return "env" + juce::String(index + 1) + "_" + name; }

    void setEnv(const Env& env, int index)
    {
        const std::pair<const char*, float> values[] = {
            {"delay", env.delay},    {"attack", env.attack},   {"hold", env.hold},
            {"decay", env.decay},    {"sustain", env.sustain}, {"release", env.release},
            {"curve_a", env.curveA}, {"curve_d", env.curveD},  {"curve_r", env.curveR}};
        for (const auto& [name, value] : values)
        {
            auto* p = host.processor().parameters.getParameter(id(index, name));
            // Parameters take normalised values, so each plain value is converted first.
            p->setValueNotifyingHost(p->convertTo0to1(value));
        }
    }

    Env readEnv(int index)
    {
        const auto v = [&](const char* name)
        { return host.processor().parameters.getRawParameterValue(id(index, name))->load(); };
        // Raw parameter values are in plain units, the same as Env holds.
        return {v("delay"),   v("attack"),  v("hold"),    v("decay"),  v("sustain"),
                v("release"), v("curve_a"), v("curve_d"), v("curve_r")};
    }

    static void expectEnv(const Env& actual, const Env& expected)
    {
        // Times compare relatively (they are stored on a skewed range), levels and curves absolutely.
        const auto time = [](float a, float e, const char* name)
        { EXPECT_NEAR(a, e, std::abs(e) * 1e-3f + 1e-6f) << name; };
        time(actual.delay, expected.delay, "delay");
        time(actual.attack, expected.attack, "attack");
        time(actual.hold, expected.hold, "hold");
        time(actual.decay, expected.decay, "decay");
        time(actual.release, expected.release, "release");
        EXPECT_NEAR(actual.sustain, expected.sustain, 1e-3f) << "sustain";
        EXPECT_NEAR(actual.curveA, expected.curveA, 1e-3f) << "curve_a";
        EXPECT_NEAR(actual.curveD, expected.curveD, 1e-3f) << "curve_d";
        EXPECT_NEAR(actual.curveR, expected.curveR, 1e-3f) << "curve_r";
    }

    /** textDim pixels (the stage letters) in a rectangle of the view. */
    int letterPixels(const juce::Image& shot, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += host.colourAt(shot, {(float) x, (float) y}).getBrightness() > 0.25f;
        return n;
    }
};

class EnvViewTest : public EnvFixture
{
};

TEST_F(EnvViewTest, HandlesSitWhereTheCurveAndItsWeightsPutThem)
{
    auto& view = showEnv({});
    // computeLayout gives the handle positions without drawing, so they can be compared with the
    // worked points.
    const auto layout = view.computeLayout();
    const juce::Point<float> expected[] = {attackPeak,   sustainCorner, releaseEnd,
                                           attackMiddle, decayMiddle,   releaseMiddle};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(layout.handles[i].x, expected[i].x, 0.02f) << "handle " << i;
        EXPECT_NEAR(layout.handles[i].y, expected[i].y, 0.02f) << "handle " << i;
    }

    // A bent segment moves its middle handle onto the bent curve: k(0.5, c) = 1 / (1 + exp(-3 c)).
    Env bent;
    bent.curveD = 50.0f;
    const auto& v = showEnv(bent);
    // A curveD of 50 gives c = 0.5 in k, hence exp(-1.5) and k ≈ 0.818. The decay falls from level
    // 1 to 0.5, so its middle sits at level 1 - 0.5 k ≈ 0.591, y ≈ 91.8.
    const float k = 1.0f / (1.0f + std::exp(-1.5f));
    EXPECT_NEAR(v.computeLayout().handles[4].y, 210.0f - (1.0f - 0.5f * k) * 200.0f, 0.02f);

    // The curve reaches each handle: the accent on the flat sustain and at the corners' rims.
    const auto shot = host.snapshot();
    // 40 px right of the corner lies on the flat sustain line; the corner's centre is not accent,
    // but its rim 4.5 px below is.
    EXPECT_TRUE(coloursMatch(host.colourAt(shot, {sustainCorner.x + 40.0f, 110.0f}), envAccent, 3));
    EXPECT_TRUE(coloursMatch(host.colourAt(shot, sustainCorner), juce::Colour(0xff06090c), 3));
    EXPECT_TRUE(coloursMatch(host.colourAt(shot, sustainCorner.translated(0.0f, 4.5f)), envAccent, 3));
}

TEST_F(EnvViewTest, DragsMoveTheirParametersByTheirRules)
{
    // A horizontal drag of dx on a time handle multiplies the time by exp(dx / 35), so 35 px is a
    // factor of e. The attack peak and release end ignore vertical movement.
    const float e = std::exp(1.0f);
    struct Case
    {
        const char* name;
        Env start;
        juce::Point<float> from, to;
        Env expected;
    };
    // Builds an Env from the defaults with one change applied.
    const auto with = [](std::function<void(Env&)> change)
    {
        Env env;
        change(env);
        return env;
    };
    // With attack 0 its weight is 0.04, like the delay's, so the others weigh 1.2 and the total is
    // 1.2 × 1.25 = 1.5; the peak sits at 0.08 of 1.5. A zero time starts the drag from 5 ms, so 70
    // px left gives 0.005 / e². The sustain corner moved 50 px up sits at y 60, level (210 - 60) /
    // 200 = 75. Curve handles change by 50 per 40 px and stop at ±100.
    const Case cases[] = {
        {"35 px right multiply the attack by e",
         {},
         attackPeak,
         attackPeak.translated(35, 30),
         with([e](Env& v) { v.attack = 0.04f * e; })},
        {"35 px left divide the release by e",
         {},
         releaseEnd,
         releaseEnd.translated(-35, -50),
         with([e](Env& v) { v.release = 0.36f / e; })},
        {"an attack of 0 grows from 5 ms",
         with([](Env& v) { v.attack = 0.0f; }),
         {10.0f + 0.08f * 400.0f / 1.5f, 10.0f},
         {10.0f + 0.08f * 400.0f / 1.5f + 35.0f, 10.0f},
         with([e](Env& v) { v.attack = 0.005f * e; })},
        {"an attack of 0 dragged left shrinks below 5 ms but stays above 0",
         with([](Env& v) { v.attack = 0.0f; }),
         {10.0f + 0.08f * 400.0f / 1.5f, 10.0f},
         {10.0f + 0.08f * 400.0f / 1.5f - 70.0f, 10.0f},
         with([e](Env& v) { v.attack = 0.005f / (e * e); })},
        {"the sustain corner sets the decay time and the level under the mouse",
         {},
         sustainCorner,
         sustainCorner.translated(35, -50),
         with(
             [e](Env& v)
             {
                 v.decay = 0.16f * e;
                 v.sustain = 75.0f;
             })},
        {"above the box the sustain is 100",
         {},
         sustainCorner,
         sustainCorner.translated(-20, -160),
         with(
             [](Env& v)
             {
                 v.decay = 0.16f * std::exp(-20.0f / 35.0f);
                 v.sustain = 100.0f;
             })},
        {"below the box the sustain is 0",
         {},
         sustainCorner,
         sustainCorner.translated(0, 140),
         with([](Env& v) { v.sustain = 0.0f; })},
        {"dragging the attack's middle up raises its curve",
         {},
         attackMiddle,
         attackMiddle.translated(10, -40),
         with([](Env& v) { v.curveA = 50.0f; })},
        {"dragging the decay's middle down raises its curve",
         {},
         decayMiddle,
         decayMiddle.translated(-10, 40),
         with([](Env& v) { v.curveD = 50.0f; })},
        {"dragging the release's middle up lowers its curve",
         {},
         releaseMiddle,
         releaseMiddle.translated(0, -40),
         with([](Env& v) { v.curveR = -50.0f; })},
        {"curves stop at +-100",
         {},
         attackMiddle,
         attackMiddle.translated(0, -200),
         with([](Env& v) { v.curveA = 100.0f; })},
        {"a press away from every handle edits nothing", {}, {300.0f, 40.0f}, {360.0f, 200.0f}, {}},
    };

    // The same view points are used at both scales, and the results must not change.
    for (const float scale : {1.0f, 1.5f}) // gestures are the same at any UI scale
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " at scale " << scale);
            auto& view = showEnv(c.start, 1, scale);
            // The handle under the press decides how many gestures the log should hold.
            const int handle = view.hitTestHandle(c.from);
            HostLog log(host.processor());
            host.drag(c.from, c.to);
            expectEnv(readEnv(1), c.expected);
            // Release clears the drag handle.
            EXPECT_EQ(view.getDragHandle(), -1);
            // Every parameter the drag touched was inside a gesture of its own.
            int begins = 0, ends = 0, values = 0;
            for (const auto& entry : log.entries())
            {
                begins += entry.kind == HostLogEntry::Kind::gestureBegin;
                ends += entry.kind == HostLogEntry::Kind::gestureEnd;
                values += entry.kind == HostLogEntry::Kind::value;
            }
            EXPECT_EQ(begins, ends);
            EXPECT_EQ(values > 0, begins > 0) << log.text();
            // The sustain corner edits two parameters, every other handle one.
            EXPECT_EQ(begins, handle < 0 ? 0 : (handle == 1 ? 2 : 1)) << log.text();
        }
    }
}

TEST_F(EnvViewTest, ShownEnvelopeDecidesWhichParametersMove)
{
    // Index 3 shows env4's parameters. env2 is set to the standard values so that any edit to it
    // would show.
    auto& view = showEnv({}, 3);
    setEnv({}, 1);
    host.drag(decayMiddle, decayMiddle.translated(0, 40));
    EXPECT_NEAR(readEnv(3).curveD, 50.0f, 1e-3f);
    EXPECT_NEAR(readEnv(1).curveD, 0.0f, 1e-3f);
    EXPECT_EQ(view.envIndex, 3);
}

TEST_F(EnvViewTest, CornersWinOverCurveHandlesAndLowerNumbersAmongEquals)
{
    // A 20 s release squeezes the other segments into about 3 px each of a 10 px high box: the
    // handles crowd the left end.
    Env crowded;
    crowded.attack = 0.0f;
    crowded.decay = 0.001f;
    crowded.release = 20.0f;
    auto& view = showEnv(crowded, 1, 1.0f, envViewWidth, 44);
    const auto h = view.computeLayout().handles;
    struct Case
    {
        juce::Point<float> point;
        int handle;
    };
    // Any corner within reach wins over a curve handle, and among handles that reach, the lower
    // index wins.
    const Case cases[] = {
        {h[3], 0},                        // the attack's middle, within reach of its peak
        {h[4], 0},                        // the decay's middle: peak and sustain corner both reach it
        {h[1].translated(3.0f, 3.0f), 1}, // only the sustain corner and curve handles reach
        {h[5], 5},                        // the release's middle, far from every corner
        {h[5].translated(0.0f, 7.5f), -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.toString());
        // hitTestHandle must agree with what a real press selects.
        ASSERT_EQ(view.hitTestHandle(c.point), c.handle);
        host.press(c.point);
        EXPECT_EQ(view.getDragHandle(), c.handle);
        host.release(c.point);
    }
}

TEST_F(EnvViewTest, HoverSetsTheHandlesCursorAndLightsIt)
{
    auto& view = showEnv({});
    struct Case
    {
        juce::Point<float> point;
        int handle;
        juce::MouseCursor::StandardCursorType cursor;
    };
    // Corners still reach at 7.5 px (the release end, and the sustain corner's 5, 5 diagonal of
    // about 7.1 px); curve handles reach at 6.5 px but not at 7.5.
    const Case cases[] = {
        {attackPeak, 0, juce::MouseCursor::LeftRightResizeCursor},
        {sustainCorner.translated(5.0f, 5.0f), 1, juce::MouseCursor::DraggingHandCursor},
        {releaseEnd.translated(-7.5f, 0.0f), 2, juce::MouseCursor::LeftRightResizeCursor},
        {attackMiddle, 3, juce::MouseCursor::UpDownResizeCursor},
        {decayMiddle, 4, juce::MouseCursor::UpDownResizeCursor},
        {releaseMiddle.translated(0.0f, 6.5f), 5, juce::MouseCursor::UpDownResizeCursor},
        {{300.0f, 40.0f}, -1, juce::MouseCursor::NormalCursor},
        {attackMiddle.translated(0.0f, 7.5f), -1, juce::MouseCursor::NormalCursor},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.handle);
        host.move(c.point);
        EXPECT_EQ(view.getHoverHandle(), c.handle);
        // The sustain corner, which moves both time and level, shows a hand; the other handles
        // show resizing along their one axis.
        EXPECT_TRUE(view.getMouseCursor() == c.cursor);
    }

    // A lit curve handle is drawn at full strength, an unlit one at 0.55 (a pixel inside the dot,
    // clear of the decay's stroke).
    const auto inDot = decayMiddle.translated(2.0f, -1.5f);
    host.move(decayMiddle);
    EXPECT_TRUE(coloursMatch(host.colourAt(inDot), envAccent, 3));
    host.move({300.0f, 40.0f});
    // Unlit, the dot is dim enough to fail even a tolerance of 30 against the accent.
    EXPECT_FALSE(coloursMatch(host.colourAt(inDot), envAccent, 30));
    // A lit corner's rim turns white.
    const auto rim = sustainCorner.translated(0.0f, 4.5f);
    host.move(sustainCorner);
    EXPECT_TRUE(coloursMatch(host.colourAt(rim), juce::Colours::white, 3));

    // Leaving the view puts the hover and the cursor back.
    host.move({(float) envViewWidth + 40.0f, 40.0f});
    EXPECT_EQ(view.getHoverHandle(), -1);
    EXPECT_TRUE(view.getMouseCursor() == juce::MouseCursor::NormalCursor);
}

TEST_F(EnvViewTest, DoubleClickResetsOnlyTheHandlesParameters)
{
    Env changed;
    changed.attack = 1.5f;
    changed.decay = 2.0f;
    changed.sustain = 40.0f;
    changed.release = 3.0f;
    changed.curveA = 30.0f;
    changed.curveD = -60.0f;
    changed.curveR = 20.0f;
    // Envelope 2's defaults: attack 0.002, decay 0.5, sustain 0, release 0.3, curves 0.
    struct Case
    {
        const char* name;
        int handle;
        std::function<void(Env&)> reset;
    };
    // Each handle resets only its own parameters to envelope 2's defaults. The sustain corner
    // resets two, and a double-click away from the handles resets nothing.
    const Case cases[] = {
        {"the attack peak", 0, [](Env& v) { v.attack = 0.002f; }},
        {"the sustain corner resets decay and sustain", 1,
         [](Env& v)
         {
             v.decay = 0.5f;
             v.sustain = 0.0f;
         }},
        {"the release end", 2, [](Env& v) { v.release = 0.3f; }},
        {"the attack's curve", 3, [](Env& v) { v.curveA = 0.0f; }},
        {"the decay's curve", 4, [](Env& v) { v.curveD = 0.0f; }},
        {"the release's curve", 5, [](Env& v) { v.curveR = 0.0f; }},
        {"away from the handles", -1, [](Env&) {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto& view = showEnv(changed);
        // (200, 190) lies low in the box, beyond every handle's reach, which the hit test below
        // confirms.
        const auto point =
            c.handle >= 0 ? view.computeLayout().handles[(size_t) c.handle] : juce::Point<float>(200.0f, 190.0f);
        ASSERT_EQ(view.hitTestHandle(point), c.handle);
        HostLog log(host.processor());
        host.doubleClick(point);
        Env expected = changed;
        c.reset(expected);
        expectEnv(readEnv(1), expected);
        int begins = 0, ends = 0;
        for (const auto& entry : log.entries())
        {
            begins += entry.kind == HostLogEntry::Kind::gestureBegin;
            ends += entry.kind == HostLogEntry::Kind::gestureEnd;
        }
        // Resets, like drags, pair every gesture begin with an end.
        EXPECT_EQ(begins, ends) << log.text();
    }
}

TEST_F(EnvViewTest, StageLettersShowOnlyForSegmentsOverThreePercent)
{
    // Times at their lowest (decay and release cannot go under 1 ms): every time segment weighs
    // over 12 % of the total.
    Env zero;
    zero.attack = 0.0f;
    zero.decay = zero.release = 0.001f;
    const auto layout = showEnv(zero).computeLayout();
    auto shot = host.snapshot();
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_GT(layout.weights[i], 0.12f * layout.total);
        // The layout's startX and endX place each segment's letter band under the box, rows 211 to
        // 224; trimming 1 px per side keeps neighbouring letters out.
        const auto band = juce::Rectangle<float>(layout.startX[i], 211.0f, layout.endX[i] - layout.startX[i], 14.0f)
                              .reduced(1.0f, 0.0f)
                              .toNearestInt();
        if (i == 4)
            EXPECT_EQ(letterPixels(shot, band), 0) << "the sustain has no letter";
        else
            EXPECT_GT(letterPixels(shot, band), 5) << "segment " << i;
    }

    // A 20 s release leaves the short segments under 3 %: only the release's letter remains.
    Env longRelease = zero;
    longRelease.release = 20.0f;
    showEnv(longRelease);
    shot = host.snapshot();
    // The left 60 px, where the short segments' letters would be, stays empty, while the release's
    // band keeps its letter.
    EXPECT_EQ(letterPixels(shot, {10, 211, 60, 14}), 0);
    EXPECT_GT(letterPixels(shot, {150, 211, 260, 14}), 5);
    // The curve still spans the box, down to its bottom right corner.
    EXPECT_TRUE(coloursMatch(host.colourAt(shot, releaseEnd.translated(0.0f, 4.5f)), envAccent, 3));
}
} // namespace
