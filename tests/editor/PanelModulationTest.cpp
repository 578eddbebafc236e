// Modulation in the main panel, by real input in a real window on the real processor: a source
// selector dragged onto a knob connects it, the rings around modulated knobs show, drag and
// remove the connections, and the host sees what it should (values, gestures, the saved state).

#include "PanelTestSupport.h"
#include "records/ExtraStateXml.h"
#include "records/StateBlob.h"
#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/UiScaleSettings.h"

#include <cmath>

namespace vf::test
{
namespace
{
// Row 0 gives "mod01_amt" and row 11 gives "mod12_amt": rows are numbered from one and padded to
// two digits.
juce::String amountId(int row)
{
    return "mod" + juce::String(row + 1).paddedLeft('0', 2) + "_amt";
}

// When the blob or its EXTRA child is missing, a failure is recorded and a default ExtraState is
// returned, so the test can go on to its other checks.
ExtraState savedExtraState(VirenFluxProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    auto xml = readStateBlob(block.getData(), (int) block.getSize());
    EXPECT_NE(xml, nullptr);
    auto* extra = xml != nullptr ? xml->getChildByName("EXTRA") : nullptr;
    EXPECT_NE(extra, nullptr);
    return extra != nullptr ? readExtraState(treeFromXml(*extra)) : ExtraState();
}

// Compares every routing field of all 64 rows. The amount is not compared because it lives in a
// parameter, not in the row.
bool sameRows(const std::array<ModRow, 64>& a, const std::array<ModRow, 64>& b)
{
    for (size_t r = 0; r < a.size(); ++r)
        if (a[r].src != b[r].src || a[r].dst != b[r].dst || a[r].bipolar != b[r].bipolar || a[r].curve != b[r].curve
            || a[r].on != b[r].on)
            return false;
    return true;
}

// Matches per channel within the tolerance and ignores alpha.
bool near(juce::Colour a, juce::Colour b, int tolerance = 10)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// Used only in failure messages, without the alpha part.
juce::String describe(juce::Colour c)
{
    return c.toDisplayString(false);
}

// The VIREN X knob: 792, 136, 80, 80, so its centre is 832, 176 and its innermost ring's radius 38.
constexpr float knobCentreX = 832.0f, knobCentreY = 176.0f, baseRadius = 38.0f;

/** The point of a ring at a position of the knob's travel (rotary angles 1.25 pi to 2.75 pi). */
juce::Point<float> ringPoint(float position, float radius)
{
    // Position 0 maps to 1.25 π and 1 maps to 2.75 π, with angles measured clockwise from straight
    // up. Position 0.5 gives 2 π, the top: with radius 38 that is (832, 138).
    const float angle = juce::MathConstants<float>::pi * (1.25f + 1.5f * position);
    return {knobCentreX + radius * std::sin(angle), knobCentreY - radius * std::cos(angle)};
}

// Fixture for the modulation tests. As in the mode tests, show() must run before anything that
// uses panel.
class PanelModulation : public ::testing::Test
{
protected:
    VirenFluxPanel& show(float scale = 1.0f)
    {
        panel = &showPanel(host, scale);
        return *panel;
    }
    VirenFluxProcessor& proc() { return host.processor(); }
    // The live 64 modulation rows in the processor's extra state, written directly by some tests.
    std::array<ModRow, 64>& rows() { return proc().extraState.mod; }

    // A row is free only when both its source and its destination are empty; -1 means all 64 are
    // taken.
    int firstFreeRow()
    {
        for (int r = 0; r < 64; ++r)
            if (rows()[(size_t) r].src.isEmpty() && rows()[(size_t) r].dst.isEmpty())
                return r;
        return -1;
    }

    /** Writes a connection straight into the state, as a preset would bring it. */
    void connect(int row, const char* source, const char* destination, bool bipolar, float amount, bool on = true)
    {
        // Curve 0, and the amount goes through its own parameter. compileModulation follows so
        // that the engine and the rings see the new row.
        rows()[(size_t) row] = ModRow{source, destination, bipolar, 0.0f, on};
        setPlain(proc(), amountId(row), amount);
        proc().compileModulation();
    }

    /** Presses a source selector, moves past the drag threshold, then in steps to the target,
        and releases there. */
    void dropSource(const char* selectorId, juce::Point<float> target)
    {
        // The drag must be idle before the press, or the press would belong to the previous drop.
        const auto from = host.centreOf(selectorId);
        ASSERT_FALSE(panel->isDragAndDropActive());
        host.press(from);
        // 12 px is past the 8-pixel start threshold that a later test checks.
        host.dragTo(from.translated(0.0f, 12.0f));
        ASSERT_TRUE(panel->isDragAndDropActive()) << selectorId;
        moveInSteps(from.translated(0.0f, 12.0f), target);
        host.release(target);
        // The drag's picture goes a moment after the drop; a new drag starts only then.
        host.pumpUntil([&] { return !panel->isDragAndDropActive(); });
    }

    // Steps from 1 to steps, so the last move lands exactly on the target and the first is already
    // away from the start. The intermediate moves let hover-driven behaviour, such as the tab
    // hold, see the pointer travel.
    void moveInSteps(juce::Point<float> from, juce::Point<float> to, int steps = 10)
    {
        for (int i = 1; i <= steps; ++i)
            host.dragTo(from + (to - from) * ((float) i / (float) steps));
    }

    void setNormalised(const char* id, float value)
    {
        // Takes a 0..1 value, unlike setPlain, which takes the parameter's own units.
        proc().parameters.getParameter(id)->setValueNotifyingHost(value);
    }

    UiTestHost host;
    VirenFluxPanel* panel = nullptr;
};
} // namespace

//==============================================================================
// Drag-and-drop.

TEST_F(PanelModulation, LfoOneDroppedOnAHeaderDestinationFillsTheFirstFreeRowOnce)
{
    auto& p = proc();
    show();
    host.click("tab-lfo");
    const int k = firstFreeRow();
    ASSERT_GE(k, 0);

    HostLog log(p);
    // A new connection fills the first free row with an amount of 25, written as a single value
    // notice with no gesture.
    dropSource("lfo-sel-1", host.centreOf("viren-x"));
    EXPECT_NEAR(rawValue(p, amountId(k)), 25.0f, 1e-4f);
    // Written as automation: one value, no gesture; nothing else moves.
    EXPECT_EQ(log.events, std::vector<juce::String>{amountId(k) + " value"});

    const auto saved = savedExtraState(p).mod[(size_t) k];
    EXPECT_EQ(saved.src, "LFO1");
    EXPECT_EQ(saved.dst, "viren_x");
    EXPECT_TRUE(saved.bipolar);
    EXPECT_TRUE(saved.on);
    EXPECT_EQ(saved.curve, 0.0f);

    // The same connection again: nothing at all.
    const auto before = rows();
    log.events.clear();
    // Dropping the same source on the same destination again finds the existing row and writes
    // nothing. The next free row is still k+1, so no second row was taken.
    dropSource("lfo-sel-1", host.centreOf("viren-x"));
    EXPECT_TRUE(log.events.empty()) << log.events.front();
    EXPECT_TRUE(sameRows(rows(), before));
    EXPECT_EQ(firstFreeRow(), k + 1);
}

TEST_F(PanelModulation, EachSourceButtonNamesItsSourceByItsPlaceAndEnvelopesAreUnipolar)
{
    struct Case
    {
        const char* tab;
        const char* selector;
        const char* source;
        bool bipolar;
    };
    // Envelope selectors make unipolar rows and LFO selectors bipolar ones. Selectors 9 and 10
    // name the random sources RND1 and RND2 by their place.
    const Case cases[] = {{"tab-env", "env-sel-2", "ENV2", false}, {"tab-env", "env-sel-6", "ENV6", false},
                          {"tab-lfo", "lfo-sel-8", "LFO8", true},  {"tab-lfo", "lfo-sel-9", "RND1", true},
                          {"tab-lfo", "lfo-sel-10", "RND2", true}};
    auto& p = proc();
    show();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.selector);
        host.click(c.tab);
        const int k = firstFreeRow();
        dropSource(c.selector, host.centreOf("viren-y"));
        const auto& row = rows()[(size_t) k];
        EXPECT_EQ(row.src, c.source);
        EXPECT_EQ(row.dst, "viren_y");
        EXPECT_EQ(row.bipolar, c.bipolar);
        EXPECT_TRUE(row.on);
        EXPECT_NEAR(rawValue(p, amountId(k)), 25.0f, 1e-4f);
    }
}

// The first envelope selector never starts a drag, even after 60 px. An LFO selector starts only
// when the pointer is more than 8 px away, so 8 px does not start and 9 px does. A drop back on
// the selector connects nothing.
TEST_F(PanelModulation, AmpNeverDragsAndASourceDragStartsPastEightPixels)
{
    show();
    host.click("tab-env");
    auto from = host.centreOf("env-sel-1");
    host.press(from);
    moveInSteps(from, from.translated(0.0f, 60.0f));
    EXPECT_FALSE(panel->isDragAndDropActive());
    host.release(from.translated(0.0f, 60.0f));

    host.click("tab-lfo");
    from = host.centreOf("lfo-sel-1");
    host.press(from);
    host.dragTo(from.translated(8.0f, 0.0f));
    EXPECT_FALSE(panel->isDragAndDropActive());
    host.dragTo(from.translated(9.0f, 0.0f));
    EXPECT_TRUE(panel->isDragAndDropActive());
    const auto before = rows();
    host.release(from.translated(9.0f, 0.0f));
    host.pumpUntil([&] { return !panel->isDragAndDropActive(); });
    EXPECT_TRUE(sameRows(rows(), before)) << "a drop on the selector itself connects nothing";
}

// Dragging a source over the effects tab opens it only after a hold of about 350 ms. A 120 ms
// hover followed by moving away leaves tab 3 showing. Once the tab opens, the same drag can drop
// on an effects knob.
TEST_F(PanelModulation, HoldingOverTheFxTabForThreeHundredFiftyMillisecondsOpensItForTheDrop)
{
    auto& p = proc();
    show();
    host.click("tab-lfo");
    const int k = firstFreeRow();
    const auto from = host.centreOf("lfo-sel-1");
    const auto fxTab = host.centreOf("tab-fx");
    const juce::Point<float> away{640.0f, 700.0f};

    host.press(from);
    host.dragTo(from.translated(0.0f, 12.0f));
    ASSERT_TRUE(panel->isDragAndDropActive());
    moveInSteps(from.translated(0.0f, 12.0f), fxTab);
    host.pump(120);
    moveInSteps(fxTab, away);
    host.pump(450);
    EXPECT_EQ(panel->getCurrentTab(), 3) << "a short hold opens nothing";

    moveInSteps(away, fxTab);
    EXPECT_TRUE(host.pumpUntil([&] { return panel->getCurrentTab() == 5; }, 1500));
    EXPECT_TRUE(panel->isDragAndDropActive()) << "the drag goes on";

    auto* knob = host.find("fx-knob-1");
    ASSERT_NE(knob, nullptr);
    ASSERT_TRUE(knob->isVisible());
    const auto target = host.centreOf("fx-knob-1");
    moveInSteps(fxTab, target);
    host.release(target);
    host.pump(30);
    // The row's destination is whatever parameter the first effects knob is bound to at the drop,
    // which here is the reverb size.
    const auto paramId = panel->boundParameterId(knob);
    EXPECT_EQ(paramId, "fx_reverb_size");
    EXPECT_EQ(rows()[(size_t) k].src, "LFO1");
    EXPECT_EQ(rows()[(size_t) k].dst, paramId);
    EXPECT_NEAR(rawValue(p, amountId(k)), 25.0f, 1e-4f);
}

TEST_F(PanelModulation, DropsOnAMacroKnobOrOnAFullListChangeNothing)
{
    auto& p = proc();
    show();
    host.click("tab-lfo");
    HostLog log(p);
    auto before = rows();
    // A macro knob is no destination, so the drop changes no row and logs nothing.
    dropSource("lfo-sel-1", host.centreOf("macro-1")); // MACRO 1 is no destination
    EXPECT_TRUE(sameRows(rows(), before));
    EXPECT_TRUE(log.events.empty());

    // Every row is filled, half of them switched off. Even an off row aimed elsewhere is not
    // reused, so the drop onto VIREN X finds no room and changes nothing.
    for (int r = 0; r < 64; ++r)
        rows()[(size_t) r] = ModRow{"KEY", "osca_fine", false, 0.0f, r % 2 == 0};
    before = rows();
    dropSource("lfo-sel-1", host.centreOf("viren-x"));
    EXPECT_TRUE(sameRows(rows(), before));
    EXPECT_TRUE(log.events.empty());
}

TEST_F(PanelModulation, ARowSwitchedOffInTheListComesBackOnWithItsAmount)
{
    auto& p = proc();
    show();
    host.click("tab-lfo");
    const int k = firstFreeRow();
    ASSERT_GE(k, 0);
    // The row must lie within the list's visible rows, so its editor can be clicked without
    // scrolling.
    ASSERT_LT(k, vf::ui::ModListView::visibleRows);
    dropSource("lfo-sel-1", host.centreOf("viren-x"));
    ASSERT_TRUE(rows()[(size_t) k].on);

    host.click("tab-mod");
    auto* list = host.find<vf::ui::ModListView>("mod-list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->editor(k).sourceBox.getText(), "LFO1") << "the list shows the new row";
    // The switch's bounds are relative to the list, so the list's position in the window is added.
    host.click(list->editor(k).onButton.getBoundsInParent().toFloat().getCentre() + host.boundsOf("mod-list").getPosition());
    ASSERT_FALSE(rows()[(size_t) k].on);
    // Amount and polarity are changed after switching off, to show that a new drop keeps them.
    setPlain(p, amountId(k), -40.0f);
    rows()[(size_t) k].bipolar = false;

    host.click("tab-lfo");
    HostLog log(p);
    // Dropping the same source on the same destination only switches the row on again. The amount
    // is not rewritten, so the host sees nothing and no new row is taken.
    dropSource("lfo-sel-1", host.centreOf("viren-x"));
    EXPECT_TRUE(rows()[(size_t) k].on);
    EXPECT_FALSE(rows()[(size_t) k].bipolar) << "only the switch changes";
    EXPECT_NEAR(rawValue(p, amountId(k)), -40.0f, 1e-4f);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(firstFreeRow(), k + 1);
    EXPECT_TRUE(savedExtraState(p).mod[(size_t) k].on);
}

//==============================================================================
// Rings.

TEST_F(PanelModulation, RingsSpanTheModulatedRangeOneRingPerKindPresent)
{
    // Each case connects the listed rows to VIREN X and probes points on the rings around it. LFO
    // rows draw cyan, envelope rows lime and macro rows violet, with one ring per kind present,
    // envelopes innermost. An amount of 25 spans ±0.25 of travel when bipolar, and +0.25 (or −0.25
    // for a negative amount) when unipolar, clamped to 0..1. For example, 0.9 with ENV2 at +25
    // reaches 1.0, and 0.2 with −30 reaches 0. The two LFOs, 10 bipolar and 20 unipolar, add up to
    // about 0.4..0.8 on a single ring.
    struct Connection
    {
        const char* source;
        bool bipolar;
        float amount;
        bool on;
    };
    struct Probe
    {
        float position;
        int ring;          // ring index: radius 38 + 4 x ring
        juce::uint32 colour; // 0: nothing drawn there
    };
    struct Case
    {
        const char* name;
        float value;
        std::vector<Connection> connections;
        std::vector<Probe> probes;
    };
    const juce::uint32 cyan = 0xff36d6e7, lime = 0xffc5f636, violet = 0xffa78bfa;
    const Case cases[] = {
        {"lfo-bipolar", 0.5f, {{"LFO1", true, 25.0f, true}},
         {{0.3f, 0, cyan}, {0.5f, 0, cyan}, {0.7f, 0, cyan}, {0.18f, 0, 0}, {0.82f, 0, 0}}},
        {"env-clamped-at-the-top", 0.9f, {{"ENV2", false, 25.0f, true}}, {{0.96f, 0, lime}, {0.8f, 0, 0}}},
        {"negative-unipolar", 0.2f, {{"ENV3", false, -30.0f, true}}, {{0.05f, 0, lime}, {0.14f, 0, lime}, {0.3f, 0, 0}}},
        {"env-and-macro", 0.5f, {{"MACRO2", false, 25.0f, true}, {"ENV2", false, 25.0f, true}},
         {{0.6f, 0, lime}, {0.6f, 1, violet}, {0.4f, 0, 0}, {0.4f, 1, 0}}},
        {"two-lfos-add-up", 0.5f, {{"LFO1", true, 10.0f, true}, {"LFO2", false, 20.0f, true}},
         {{0.45f, 0, cyan}, {0.75f, 0, cyan}, {0.34f, 0, 0}, {0.86f, 0, 0}, {0.6f, 1, 0}}},
        {"an-off-row-draws-nothing", 0.5f, {{"LFO1", true, 25.0f, false}}, {{0.4f, 0, 0}, {0.5f, 0, 0}, {0.6f, 0, 0}}},
    };

    show();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All rows are cleared first, so one case's rings cannot leak into the next.
        for (auto& row : rows())
            row = ModRow{};
        setNormalised("viren_x", c.value);
        host.pump(40);
        // Taken before connecting, so the probes that expect nothing compare against the knob
        // alone.
        const auto baseline = host.snapshot();
        for (size_t i = 0; i < c.connections.size(); ++i)
        {
            const auto& conn = c.connections[i];
            connect((int) i, conn.source, "viren_x", conn.bipolar, conn.amount, conn.on);
        }
        panel->repaint();
        host.pump(40);
        const auto shot = host.snapshot();
        host.savePng("rings", c.name);
        for (const auto& probe : c.probes)
        {
            const auto at = ringPoint(probe.position, baseRadius + 4.0f * (float) probe.ring);
            const auto seen = host.colourAt(shot, at);
            if (probe.colour != 0)
            {
                EXPECT_TRUE(near(seen, juce::Colour(probe.colour)))
                    << "at " << probe.position << " ring " << probe.ring << ": " << describe(seen);
                // A coloured probe must owe its colour to the ring, not to the knob's own drawing.
                EXPECT_FALSE(near(host.colourAt(baseline, at), juce::Colour(probe.colour))) << "the knob alone has it";
            }
            else
                EXPECT_TRUE(near(seen, host.colourAt(baseline, at), 2))
                    << "at " << probe.position << " ring " << probe.ring << ": " << describe(seen);
        }
    }
}

// Dragging a ring moves every switched-on row in it by the same step, each from its own amount and
// inside its own gesture, capped at 100. Here 10 px up adds 5, so 10 becomes 15 and 98 stops at
// 100. With shift held, 10 px adds 1, so 15 becomes 16. Dragging 20 px down takes 10 away, so 16
// becomes 6 and 100 becomes 90.
TEST_F(PanelModulation, ARingDraggedUpRaisesEachOfItsRowsFromItsOwnStartInOneGestureEach)
{
    auto& p = proc();
    show();
    setNormalised("viren_x", 0.5f);
    connect(0, "LFO1", "viren_x", true, 10.0f);
    connect(1, "LFO3", "viren_x", false, 98.0f);
    connect(2, "LFO2", "viren_x", true, 30.0f, false); // off: not dragged
    host.pump(40);

    // The only ring lies inside the knob: the knob's hooks take the press, not its own drag.
    const auto top = ringPoint(0.5f, baseRadius);
    // The top of the innermost ring lies inside the knob component, so the drag reaches the panel
    // through the knob's hooks.
    ASSERT_EQ(panel->getComponentAt(top.toInt()), host.find("viren-x"));
    HostLog log(p);
    host.drag(top, top.translated(0.0f, -10.0f), 5);
    EXPECT_NEAR(rawValue(p, amountId(0)), 15.0f, 1e-4f);
    EXPECT_NEAR(rawValue(p, amountId(1)), 100.0f, 1e-4f) << "amounts stop at 100";
    EXPECT_NEAR(rawValue(p, amountId(2)), 30.0f, 1e-4f);
    for (int r : {0, 1})
    {
        EXPECT_EQ(log.count(amountId(r) + " begin"), 1) << r;
        EXPECT_EQ(log.count(amountId(r) + " end"), 1) << r;
    }
    EXPECT_EQ(log.count(amountId(2) + " begin"), 0);
    for (const auto& id : log.changedIds())
        EXPECT_TRUE(id == amountId(0) || id == amountId(1)) << id << " moved";
    EXPECT_FALSE(panel->getModRingDrag().active);

    // Shift: a fifth as far.
    host.drag(top, top.translated(0.0f, -10.0f), 5, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR(rawValue(p, amountId(0)), 16.0f, 1e-4f);
    EXPECT_NEAR(rawValue(p, amountId(1)), 100.0f, 1e-4f);
    host.drag(top, top.translated(0.0f, 20.0f), 5);
    EXPECT_NEAR(rawValue(p, amountId(0)), 6.0f, 1e-4f);
    EXPECT_NEAR(rawValue(p, amountId(1)), 90.0f, 1e-4f);
}

// With an envelope row present, the LFO ring is the second one, at radius 42. That is outside the
// knob, so the panel itself takes the press. Dragging it moves both LFO rows (10 to 15 and −30 to
// −25) and names the first row in the information line, and the envelope row is left untouched.
TEST_F(PanelModulation, AnOuterRingIsDraggedFromThePanelsSurfaceAndNamedInTheInformationLine)
{
    auto& p = proc();
    show();
    setNormalised("viren_x", 0.5f);
    connect(0, "ENV2", "viren_x", false, 20.0f);
    connect(1, "LFO1", "viren_x", true, 10.0f);
    connect(2, "LFO4", "viren_x", true, -30.0f);
    host.pump(40);

    // The LFO ring is the second (radius 42): above the knob, on the panel itself.
    const auto top = ringPoint(0.5f, baseRadius + 4.0f);
    ASSERT_EQ(panel->getComponentAt(top.toInt()), panel);
    HostLog log(p);
    host.press(top);
    host.dragTo(top.translated(0.0f, -5.0f));
    host.dragTo(top.translated(0.0f, -10.0f));
    ASSERT_TRUE(panel->getModRingDrag().active);
    EXPECT_TRUE(panel->getModRingDrag().fromPanel);
    const auto name = p.parameters.getParameter("viren_x")->getName(64);
    const juce::String dragText = "LFO1 -> " + name + ": +15 (+1)";
    EXPECT_TRUE(host.pumpUntil([&] { return panel->getInfoBar().getShownText() == dragText; }))
        << panel->getInfoBar().getShownText();
    host.release(top.translated(0.0f, -10.0f));

    EXPECT_NEAR(rawValue(p, amountId(0)), 20.0f, 1e-4f) << "the ENV ring is another ring";
    EXPECT_NEAR(rawValue(p, amountId(1)), 15.0f, 1e-4f);
    EXPECT_NEAR(rawValue(p, amountId(2)), -25.0f, 1e-4f);
    EXPECT_EQ(log.count(amountId(1) + " begin"), 1);
    EXPECT_EQ(log.count(amountId(2) + " end"), 1);
    EXPECT_EQ(log.count(amountId(0) + " begin"), 0);
    EXPECT_FALSE(panel->getModRingDrag().active);
}

TEST_F(PanelModulation, RemoveModulationFromARealRightClickFreesTheRow)
{
    auto& p = proc();
    show();
    connect(3, "ENV2", "viren_x", false, 40.0f, false); // off, yet listed
    connect(5, "LFO1", "viren_x", true, 25.0f);
    connect(6, "LFO1", "viren_y", true, 25.0f);
    host.pump(40);

    // Any showing desktop component other than the host window is taken to be the popup menu.
    const auto openMenu = [&]() -> juce::Component* {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent(i); c != &host.window() && c->isShowing())
                return c;
        return nullptr;
    };
    // JUCE closes a menu that sees no focused window, which a bare X server can cause while the
    // focus passes to the menu: the menu is then opened again.
    size_t itemCount = 0;
    // Up to six tries, stopping as soon as row 5 is free. Each try waits for any old menu to close
    // before right-clicking again.
    for (int attempt = 0; attempt < 6 && rows()[5].src.isNotEmpty(); ++attempt)
    {
        host.pumpUntil([&] { return openMenu() == nullptr; });
        host.rightClick("viren-x");
        if (!host.pumpUntil([&] { return openMenu() != nullptr; }))
            continue;
        host.pump(300); // a menu ignores a release in its first 250 ms
        // A SafePointer because choosing an item deletes the menu while the events are still being
        // sent.
        juce::Component::SafePointer<juce::Component> menu(openMenu());
        if (menu == nullptr)
            continue;
        std::vector<juce::Rectangle<int>> items;
        for (auto* child : menu->getChildren())
            if (child->isVisible() && child->getHeight() > 0)
                items.push_back(child->getBounds());
        // Sorted top to bottom, so the index follows the menu's order on screen.
        std::sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.getY() < b.getY(); });
        itemCount = items.size();

        if (items.size() != 2)
            break;
        // The second item: LFO1, row 6.
        const auto target = items[1].getCentre().toFloat();
        const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        const auto time = juce::Time::currentTimeMillis();
        // A move with no button, a press 30 ms later and a release at 80 ms, sent straight to the
        // menu's peer. currentModifiers is set to match each event so JUCE sees the button state.
        for (const auto& [mods, delay] : {std::pair{juce::ModifierKeys(), 0}, std::pair{left, 30}, std::pair{juce::ModifierKeys(), 80}})
        {
            if (menu == nullptr || menu->getPeer() == nullptr)
                break;
            juce::ModifierKeys::currentModifiers = mods;
            menu->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, target, mods, 0.0f, 0.0f,
                                              time + delay);
            host.pump(10);
        }
        juce::ModifierKeys::currentModifiers = {};
        host.pumpUntil([&] { return rows()[5].src.isEmpty(); }, 500);
    }
    EXPECT_EQ(itemCount, 2u) << "the two rows aimed at VIREN X, the off one included";
    ASSERT_TRUE(host.pumpUntil([&] { return rows()[5].src.isEmpty(); }));

    // A freed row returns to the defaults: empty source and destination, unipolar, on, and amount
    // 0. The neighbouring rows are untouched.
    const auto& freed = rows()[5];
    EXPECT_TRUE(freed.dst.isEmpty());
    EXPECT_FALSE(freed.bipolar);
    EXPECT_TRUE(freed.on);
    EXPECT_EQ(rawValue(p, amountId(5)), 0.0f);
    EXPECT_EQ(rows()[3].src, "ENV2");
    EXPECT_EQ(rows()[6].dst, "viren_y");
    EXPECT_TRUE(savedExtraState(p).mod[5].src.isEmpty());

    // A dismissed menu or an unknown id removes nothing.
    panel->removeModulation(0);
    panel->removeModulation(65);
    EXPECT_EQ(rows()[3].src, "ENV2");

    // A knob with no row aimed at it offers no menu.
    host.pumpUntil([&] { return openMenu() == nullptr; });
    // The space knob has no row aimed at it, so a right-click opens no menu.
    host.rightClick("space");
    host.pump(150);
    EXPECT_EQ(openMenu(), nullptr);
    // Closes any menu still open so it cannot reach the next test.
    juce::PopupMenu::dismissAllActiveMenus();
}

// While a voice sounds, a dot marks the destination's current modulated value on the rings. Once
// the voices have ended, the pixel returns to its silent colour.
TEST_F(PanelModulation, TheDotShowsOnlyWhileANoteSounds)
{
    auto& p = proc();
    show();
    setNormalised("viren_x", 0.5f);
    connect(0, "ENV2", "viren_x", false, 40.0f);
    connect(1, "LFO1", "viren_x", true, 10.0f);
    host.pump(40);
    const auto silent = host.snapshot();

    juce::MidiBuffer noteOn;
    noteOn.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
    host.renderBlocks(20, noteOn);
    const auto destinations = p.engine.modDestinationIds();
    const int e = destinations.indexOf("viren_x");
    const auto& snapshot = p.engine.latestUiSnapshot();
    ASSERT_GT(snapshot.voiceCount, 0);
    ASSERT_TRUE(snapshot.destModulated[e]);
    // The engine's modulated value, clamped to the knob's 0..1 travel, gives the dot's position on
    // the ring.
    const float position = juce::jlimit(0.0f, 1.0f, snapshot.destValue[e]);
    // Inside the dot (7 px across) yet off the ring's stroke (3 px): the innermost ring's colour.
    const auto inDot = ringPoint(position, baseRadius - 2.5f);
    host.pump(80);
    const auto sounding = host.snapshot();
    host.savePng("rings", "dot-while-a-note-sounds");
    EXPECT_TRUE(near(host.colourAt(sounding, inDot), OmbrivaleTheme::lime)) << describe(host.colourAt(sounding, inDot));
    EXPECT_FALSE(near(host.colourAt(silent, inDot), OmbrivaleTheme::lime));

    juce::MidiBuffer noteOff;
    noteOff.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    host.renderBlocks(1, noteOff);
    // Renders 10 blocks at a time, at most 100 times, until the release tail has no voices left.
    for (int i = 0; i < 100 && p.engine.latestUiSnapshot().voiceCount > 0; ++i)
        host.renderBlocks(10);
    ASSERT_EQ(p.engine.latestUiSnapshot().voiceCount, 0);
    host.pump(80);
    const auto after = host.snapshot();
    EXPECT_TRUE(near(host.colourAt(after, inDot), host.colourAt(silent, inDot), 2)) << describe(host.colourAt(after, inDot));
}

// While the preset browser is open, the rings are not drawn, hovering shows no ring text and a
// ring drag is refused. After the browser closes, hovering shows the ring text again.
TEST_F(PanelModulation, NoRingsAndNoRingDragsWhileTheBrowserIsOpen)
{
    auto& p = proc();
    show();
    setNormalised("viren_x", 0.5f);
    connect(0, "LFO1", "viren_x", true, 25.0f);
    host.pump(40);
    const auto onRing = ringPoint(0.5f, baseRadius);
    ASSERT_TRUE(near(host.colourAt(onRing), OmbrivaleTheme::cyan));

    panel->showPresetBrowser(true);
    host.pump(40);
    EXPECT_FALSE(near(host.colourAt(onRing), OmbrivaleTheme::cyan));
    host.move(onRing);
    EXPECT_TRUE(panel->getRingHoverText().isEmpty());
    // The browser takes real presses here (a preset cell loads); the knob's hook would ask this.
    HostLog log(p);
    EXPECT_FALSE(panel->beginModRingDrag(host.find("viren-x"), onRing.toInt()));
    EXPECT_FALSE(panel->getModRingDrag().active);
    EXPECT_TRUE(log.events.empty());

    panel->showPresetBrowser(false);
    // Moving away first and then back makes the panel work out the hover again.
    host.move(onRing.translated(-30.0f, 0.0f));
    host.move(onRing);
    EXPECT_TRUE(panel->getRingHoverText().startsWith("LFO1 +25  ")) << panel->getRingHoverText();
}

// A right-click on oscillator B's preview opens B's table popup and leaves A's closed. The popup
// is hidden again, and the test waits for that, before the next test starts.
TEST_F(PanelModulation, ARightClickOnOscillatorBsPreviewOpensItsTableMenu)
{
    show();
    auto* box = host.find<juce::ComboBox>("osc-b-table");
    ASSERT_NE(box, nullptr);
    host.rightClick("osc-b-view");
    EXPECT_TRUE(host.pumpUntil([&] { return box->isPopupActive(); }));
    EXPECT_FALSE(host.find<juce::ComboBox>("osc-a-table")->isPopupActive());
    box->hidePopup();
    host.pumpUntil([&] { return !box->isPopupActive(); });
}
} // namespace vf::test
