/*
 * Tests the LFO curve editor, which edits a caller-owned list of points through its model pointer
 * and calls onChange once per edit. The test table drives clicks, drags and double clicks at view
 * positions and compares the resulting list; it also counts notices and checks that the drag state
 * is cleared. Further tests cover a null or empty list, views too small to have an inner area,
 * which parts are drawn, and edits reaching the processor's saved state.
 */
#include "KitViewHost.h"

#include "records/ExtraStateXml.h"
#include "records/StateBlob.h"
#include "ui/kit/LfoEditorView.h"

#include <functional>

using vf::synth::LfoPoint;
using vf::test::UiTestHost;
using vf::ui::LfoEditorView;

namespace
{
// 416 x 216 leaves an inner area of 400 x 200 from (8, 8): curve (x, y) sits at
// (8 + 400 x, 208 - 200 y).
constexpr int lfoViewWidth = 416, lfoViewHeight = 216;
using Curve = std::vector<LfoPoint>;

// Points read (x, y, curve): x and y run 0..1 across the inner area, and curve is the bend of the
// segment that starts at the point.
const Curve triangle{{0.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
const Curve fourPoints{{0.0f, 0.0f, 0.0f}, {0.25f, 0.5f, 0.0f}, {0.5f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};

juce::Point<float> at(float x, float y)
{
    return {x, y};
}

// Prints the whole list so a failure shows the curve the view actually left.
juce::String describe(const Curve& curve)
{
    juce::String s;
    for (const auto& p : curve)
        s << "(" << p.x << ", " << p.y << ", " << p.curve << ") ";
    return s;
}

// Compares each field of every point within 1e-5. When the sizes differ, ASSERT_EQ returns from
// this helper before the per-point loop runs.
void expectCurve(const Curve& actual, const Curve& expected)
{
    ASSERT_EQ(actual.size(), expected.size()) << describe(actual);
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5f) << "point " << i << ": " << describe(actual);
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5f) << "point " << i << ": " << describe(actual);
        EXPECT_NEAR(actual[i].curve, expected[i].curve, 1e-5f) << "point " << i << ": " << describe(actual);
    }
}

class LfoEditorViewTest : public vf::test::KitViewHost
{
protected:
    // The view keeps only a pointer to curve, so the caller's list must outlive its use; each
    // onChange call adds to changes.
    LfoEditorView& showEditor(Curve& curve, int width = lfoViewWidth, int height = lfoViewHeight, float scale = 1.0f)
    {
        auto& view = showView(std::make_unique<LfoEditorView>(OmbrivaleTheme::violet), width, height, scale);
        view.model = &curve;
        view.onChange = [this] { ++changes; };
        return view;
    }

    int changes = 0;
};

TEST_F(LfoEditorViewTest, GesturesEditThePointList)
{
    struct Case
    {
        const char* name;
        Curve start;
        std::function<void(UiTestHost&, LfoEditorView&)> gesture;
        Curve expected;
        int changes;
    };
    // Worked positions: (58, 158) maps to x = 50 / 400 = 0.125 and y = 50 / 200 = 0.25. (0, 108)
    // falls left of the area and is pulled in to 0.001. Dragging on to (78, 188) gives (0.175,
    // 0.1) and 4 drag notices plus the insert, 5 in all. The point at (108, 108) dragged to (300,
    // 58) would reach x 0.73 but stops at 0.499. A 40 px lift bends by 0.5, so 107 px down stops
    // at -1.
    const Case cases[] = {
        {"click on empty space inserts a point where it fell",
         triangle,
         [](UiTestHost& h, LfoEditorView&) { h.click(at(58, 158)); },
         {{0, 0, 0}, {0.125f, 0.25f, 0}, {0.5f, 1, 0}, {1, 0, 0}},
         1},
        {"a click at the far left inserts at 0.001",
         triangle,
         [](UiTestHost& h, LfoEditorView&) { h.click(at(0, 108)); },
         {{0, 0, 0}, {0.001f, 0.5f, 0}, {0.5f, 1, 0}, {1, 0, 0}},
         1},
        {"a click at the far right inserts at 0.999",
         triangle,
         [](UiTestHost& h, LfoEditorView&) { h.click(at(415, 108)); },
         {{0, 0, 0}, {0.5f, 1, 0}, {0.999f, 0.5f, 0}, {1, 0, 0}},
         1},
        {"the inserting press goes on as a drag, one notice per drag event",
         triangle,
         [](UiTestHost& h, LfoEditorView&) { h.drag(at(58, 158), at(78, 188), 4); },
         {{0, 0, 0}, {0.175f, 0.1f, 0}, {0.5f, 1, 0}, {1, 0, 0}},
         5},
        {"a middle point dragged past its right neighbour stops 0.001 short",
         fourPoints,
         [](UiTestHost& h, LfoEditorView&) { h.drag(at(108, 108), at(300, 58)); },
         {{0, 0, 0}, {0.499f, 0.75f, 0}, {0.5f, 1, 0}, {1, 0, 0}},
         8},
        {"a middle point dragged past its left neighbour stops 0.001 short",
         fourPoints,
         [](UiTestHost& h, LfoEditorView&) { h.drag(at(108, 108), at(0, 158)); },
         {{0, 0, 0}, {0.001f, 0.25f, 0}, {0.5f, 1, 0}, {1, 0, 0}},
         8},
        {"the first point moves only up and down",
         triangle,
         [](UiTestHost& h, LfoEditorView&) { h.drag(at(8, 208), at(100, 108)); },
         {{0, 0.5f, 0}, {0.5f, 1, 0}, {1, 0, 0}},
         8},
        {"the last point moves only up and down",
         triangle,
         [](UiTestHost& h, LfoEditorView&) { h.drag(at(408, 208), at(300, 8)); },
         {{0, 0, 0}, {0.5f, 1, 0}, {1, 1, 0}},
         8},
        {"a value dragged beyond the area stops at 0 and 1",
         triangle,
         [](UiTestHost& h, LfoEditorView&) { h.drag(at(208, 8), at(208, 260)); },
         {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}},
         8},
        {"a double click on a middle point removes it",
         triangle,
         [](UiTestHost& h, LfoEditorView&) { h.doubleClick(at(208, 8)); },
         {{0, 0, 0}, {1, 0, 0}},
         1},
        {"the first and last points survive a double click", triangle,
         [](UiTestHost& h, LfoEditorView&)
         {
             h.doubleClick(at(8, 208));
             h.doubleClick(at(408, 208));
         },
         triangle, 0},
        {"a double click on empty space inserts, then removes the new point", triangle,
         [](UiTestHost& h, LfoEditorView&) { h.doubleClick(at(58, 158)); }, triangle, 2},
        {"a double click on a handle straightens only its segment",
         {{0, 0, 0.6f}, {0.5f, 1, 0.4f}, {1, 0, 0}},
         [](UiTestHost& h, LfoEditorView& v) { h.doubleClick(v.segmentHandle(0)); },
         {{0, 0, 0}, {0.5f, 1, 0.4f}, {1, 0, 0}},
         1},
        {"dragging a rising segment's handle up 40 px bends it by +0.5",
         triangle,
         [](UiTestHost& h, LfoEditorView&) { h.drag(at(108, 108), at(108, 68)); },
         {{0, 0, 0.5f}, {0.5f, 1, 0}, {1, 0, 0}},
         8},
        {"dragging a falling segment's handle up 40 px bends it by -0.5",
         triangle,
         [](UiTestHost& h, LfoEditorView&) { h.drag(at(308, 108), at(308, 68)); },
         {{0, 0, 0}, {0.5f, 1, -0.5f}, {1, 0, 0}},
         8},
        {"a flat segment bends like a rising one",
         {{0, 0.5f, 0}, {1, 0.5f, 0}},
         [](UiTestHost& h, LfoEditorView&) { h.drag(at(208, 108), at(208, 68)); },
         {{0, 0.5f, 0.5f}, {1, 0.5f, 0}},
         8},
        {"bends stop at -1 and +1",
         triangle,
         [](UiTestHost& h, LfoEditorView&)
         {
             h.drag(at(108, 108), at(108, 215));
             h.drag(at(308, 108), at(308, 215));
         },
         {{0, 0, -1}, {0.5f, 1, 1}, {1, 0, 0}},
         16},
    };

    // Gesture positions are given in view coordinates, so the same table must give the same edits
    // at scale 1.5.
    for (const float scale : {1.0f, 1.5f}) // gestures are the same at any UI scale
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " at scale " << scale);
            Curve curve = c.start;
            auto& view = showEditor(curve, lfoViewWidth, lfoViewHeight, scale);
            changes = 0;
            c.gesture(host, view);
            expectCurve(curve, c.expected);
            EXPECT_EQ(changes, c.changes);
            // -1 shows that no segment is still held once the gesture ends.
            EXPECT_EQ(view.dragSegment, -1); // released
        }
    }
}

TEST_F(LfoEditorViewTest, NullListIgnoresTheMouseAndAnEmptyOneTakesItsFirstPoint)
{
    Curve unused = triangle;
    auto& view = showEditor(unused);
    // With no model the view must ignore clicks, drags and double clicks, and send no notice.
    view.model = nullptr;
    host.click(at(58, 158));
    host.drag(at(208, 8), at(100, 100));
    host.doubleClick(at(208, 8));
    EXPECT_EQ(changes, 0);
    expectCurve(unused, triangle);

    Curve empty;
    view.model = &empty;
    // The centre of the inner area maps to (0.5, 0.5), which becomes the empty list's only point.
    host.click(at(208, 108));
    expectCurve(empty, {{0.5f, 0.5f, 0.0f}});
    EXPECT_EQ(changes, 1);
}

TEST_F(LfoEditorViewTest, WithoutAnInnerAreaMouseEditsDoNothing)
{
    // 16 px wide or tall leaves no inner area to map a position into.
    for (const auto size : {juce::Point<int>(16, 120), juce::Point<int>(200, 16)})
    {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        Curve curve = triangle;
        // 8 px margins on both sides use up all 16 px, leaving nothing to map a position into.
        showEditor(curve, size.x, size.y);
        changes = 0;
        host.click(at(5, 5));
        host.drag(at(8, 8), at(12, 12));
        host.doubleClick(at(8, 8));
        expectCurve(curve, triangle);
        EXPECT_EQ(changes, 0);
    }
}

TEST_F(LfoEditorViewTest, ShapeIsDrawnOnlyWithAList)
{
    Curve curve = triangle;
    auto& view = showEditor(curve);
    host.pump();
    // (57, 158) lies on the rising stroke x + y = 216; (300, 150) is empty inner area.
    EXPECT_TRUE(vf::test::coloursMatch(host.colourAt(at(57, 158)), OmbrivaleTheme::violet, 40));
    const auto background = host.colourAt(at(300, 150));
    EXPECT_FALSE(vf::test::coloursMatch(background, OmbrivaleTheme::violet, 40));

    // The playhead at 0.75 is drawn at x = 8 + 0.75 x 400 = 308, a column that shows more blue
    // than the plain background.
    view.playhead = 0.75f; // x = 8 + 300
    view.repaint();
    host.pump();
    EXPECT_GT(host.colourAt(at(308, 150)).getBlue(), background.getBlue() + 40);

    // Without a list, and with an empty one, only "RANDOM" stands in the middle.
    Curve empty;
    // With no curve, the point on the stroke matches plain background, and the brightest pixel in
    // a box around the middle should be the dim "RANDOM" text.
    for (Curve* model : {(Curve*) nullptr, &empty})
    {
        view.model = model;
        view.playhead = -1.0f;
        view.repaint();
        host.pump();
        const auto shot = host.snapshot();
        EXPECT_TRUE(vf::test::coloursMatch(host.colourAt(shot, at(57, 158)), host.colourAt(shot, at(300, 158)), 4));
        juce::Colour brightest;
        for (int y = 100; y < 116; ++y)
            for (int x = 180; x < 236; ++x)
                if (const auto c = host.colourAt(shot, at((float) x, (float) y));
                    c.getBrightness() > brightest.getBrightness())
                    brightest = c;
        EXPECT_TRUE(vf::test::coloursMatch(brightest, OmbrivaleTheme::textDim, 24));
    }
}

TEST_F(LfoEditorViewTest, EditsReachTheProcessorsSavedState)
{
    auto& processor = host.processor();
    auto& curve = processor.extraState.lfoCurve[2];
    auto& view = showView(std::make_unique<LfoEditorView>(OmbrivaleTheme::violet), lfoViewWidth, lfoViewHeight);
    view.model = &curve;
    // The edits go straight into the processor's third LFO curve, and each notice recompiles its
    // modulation as the panel's own would.
    view.onChange = [&processor] { processor.compileModulation(); };

    host.drag(at(58, 158), at(78, 188), 4);  // a new point at (0.175, 0.1)
    host.drag(at(308, 108), at(308, 68), 4); // the falling segment bent by -0.5
    const Curve edited{{0, 0, 0}, {0.175f, 0.1f, 0}, {0.5f, 1, -0.5f}, {1, 0, 0}};
    expectCurve(curve, edited);

    // The state is saved to a blob and read back the way the processor stores it, so the edited
    // third curve must survive the round trip while the second stays at the default.
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    const auto xml = readStateBlob(blob.getData(), (int) blob.getSize());
    ASSERT_NE(xml, nullptr);
    const auto* extraXml = xml->getChildByName("EXTRA");
    ASSERT_NE(extraXml, nullptr);
    const ExtraState saved = readExtraState(treeFromXml(*extraXml));
    expectCurve(saved.lfoCurve[2], edited);
    expectCurve(saved.lfoCurve[1], ExtraState::defaultLfoCurve());
}
} // namespace
