// The main panel's header, VIREN section, oscillator strips and output section, in a real window
// with real input on the real processor.

#include "PanelTestSupport.h"
#include "synth/WavetableBank.h"
#include "ui/editor/VirenFluxEditor.h"
#include "ui/editor/VirenFluxPanel.h"
#include "ui/kit/UiScaleSettings.h"

#include <gtest/gtest.h>

#include <map>

namespace vf::test
{
namespace
{
// One expected child position: a component ID and its bounds in the panel's own coordinates, which
// stay 1280 by 844 whatever the window scale.
struct Placement
{
    const char* id;
    juce::Rectangle<int> bounds;
};

// Where the header and global controls sit, in panel coordinates.
const Placement headerPlacements[] = {
    {"info-bar", {22, 48, 1136, 28}},        {"manual", {266, 2, 52, 24}},
    {"feedback", {320, 2, 68, 24}},          {"ui-scale", {1172, 48, 92, 28}},
    {"viren-on", {770, 100, 102, 26}},       {"macro-1", {908, 136, 80, 80}},
    {"macro-2", {1088, 136, 80, 80}},        {"macro-3", {908, 260, 80, 80}},
    {"macro-4", {1088, 260, 80, 80}},        {"space", {916, 592, 80, 80}},
    {"out-knob", {1016, 592, 80, 80}},       {"xy-pad", {476, 132, 308, 216}},
    {"viren-reset", {720, 138, 58, 22}},     {"dly-time-l", {1056, 400, 80, 80}},
    {"dly-time-r", {1144, 400, 80, 80}},     {"viren-x", {792, 136, 80, 80}},
    {"viren-y", {792, 268, 80, 80}},         {"dly-speed", {704, 400, 80, 80}},
    {"dly-radius", {792, 400, 80, 80}},      {"dly-mix", {880, 400, 80, 80}},
    {"dly-fb", {968, 400, 80, 80}},          {"dly-type", {476, 410, 104, 26}},
    {"dly-move", {588, 410, 104, 26}},       {"dly-on", {476, 462, 51, 28}},
    {"dly-sync", {531, 462, 51, 28}},        {"dly-link", {586, 462, 51, 28}},
    {"dly-move-sync", {641, 462, 51, 28}},   {"osc-a-view", {28, 167, 140, 78}},
    {"osc-b-view", {28, 303, 140, 78}},      {"osc-c-view", {28, 439, 140, 78}},
    {"macro-1-trail", {1000, 144, 64, 64}},  {"macro-2-trail", {1180, 144, 64, 64}},
    {"macro-3-trail", {1000, 268, 64, 64}},  {"macro-4-trail", {1180, 268, 64, 64}},
    {"osc-a-on", {56, 128, 20, 20}},         {"osc-a-table", {80, 126, 264, 24}},
    {"osc-a-table-prev", {352, 126, 38, 24}}, {"osc-a-table-next", {394, 126, 38, 24}},
    {"osc-a-pos", {176, 166, 80, 80}},       {"osc-a-level", {264, 166, 80, 80}},
    {"osc-a-unison", {352, 166, 80, 80}},    {"osc-b-on", {56, 264, 20, 20}},
    {"osc-b-table", {80, 262, 264, 24}},     {"osc-b-table-prev", {352, 262, 38, 24}},
    {"osc-b-table-next", {394, 262, 38, 24}}, {"osc-b-pos", {176, 302, 80, 80}},
    {"osc-b-level", {264, 302, 80, 80}},     {"osc-b-unison", {352, 302, 80, 80}},
    {"osc-c-on", {56, 400, 20, 20}},         {"osc-c-table", {80, 398, 264, 24}},
    {"osc-c-table-prev", {352, 398, 38, 24}}, {"osc-c-table-next", {394, 398, 38, 24}},
    {"osc-c-pos", {176, 438, 80, 80}},       {"osc-c-level", {264, 438, 80, 80}},
    {"osc-c-unison", {352, 438, 80, 80}},
};

// Each test gets a fresh host. showPanel opens the editor at the given scale through the shared
// helper and returns its panel.
class PanelHeader : public ::testing::Test
{
protected:
    VirenFluxPanel& showPanel(float scale = 1.0f) { return vf::test::showPanel(host, scale); }

    UiTestHost host;
};
} // namespace

// The table is checked in one direction only: every listed ID must belong to exactly one
// component, visible and at exactly those bounds. The two output meters share one ID, so they are
// told apart by their order in the collected list.
TEST_F(PanelHeader, EveryControlHasItsIdOnceAndSitsWhereTheLayoutPutsIt)
{
    auto& panel = showPanel();
    // A vector per ID lets a repeated ID show up as a size above one instead of one entry silently
    // replacing another.
    std::map<juce::String, std::vector<const juce::Component*>> ids;
    collectIds(panel, ids);

    for (const auto& [id, bounds] : headerPlacements)
    {
        SCOPED_TRACE(id);
        // operator[] makes an empty entry for a missing ID, so this ASSERT has to stop the test
        // before front() is read on an empty vector.
        ASSERT_EQ(ids[id].size(), 1u);
        EXPECT_EQ(ids[id].front()->getBounds(), bounds);
        EXPECT_TRUE(ids[id].front()->isVisible());
    }
    ASSERT_EQ(ids["out-meter"].size(), 2u);
    EXPECT_EQ(ids["out-meter"][0]->getBounds(), juce::Rectangle<int>(1184, 590, 22, 188));
    EXPECT_EQ(ids["out-meter"][1]->getBounds(), juce::Rectangle<int>(1210, 590, 22, 188));
    // At scale 1 the panel fills the editor from its top left corner.
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 1280, 844));
    host.savePng("editor", "panel-header");
}

// Hit-testing at each control's centre must land on that control or on one of its children, so no
// sibling drawn in front of it covers the point.
TEST_F(PanelHeader, TheControlAtEachCentreIsTheControlItself)
{
    // RESET lies inside the XY pad's area and must be in front of it.
    auto& panel = showPanel();
    for (const auto& [id, bounds] : headerPlacements)
    {
        SCOPED_TRACE(id);
        auto* control = host.find(id);
        ASSERT_NE(control, nullptr);
        bool takesClicks = false, childrenTake = false;
        // The result comes back through the two reference arguments; only the first, whether the
        // control itself takes clicks, decides what happens here.
        control->getInterceptsMouseClicks(takesClicks, childrenTake);
        if (!takesClicks)
            continue; // views that leave clicks to the panel
        // getComponentAt returns the front-most component at the point, so a control hidden behind
        // another finds the other one here.
        auto* hit = panel.getComponentAt(bounds.getCentre());
        ASSERT_NE(hit, nullptr);
        // Composite controls, such as a combo box with an inner editor, can report an inner child
        // at their centre, and that counts as the control.
        EXPECT_TRUE(hit == control || control->isParentOf(hit)) << hit->getComponentID();
    }
}

// X and Y are first moved away from their start, then RESET must bring them back to 0 and 30. Each
// parameter gets one complete begin, value, end gesture, X first. The 1.25 scale checks that the
// click still lands on RESET in a scaled window.
TEST_F(PanelHeader, ResetClickedWhereItSitsReturnsThePointWithOneGesturePerParameter)
{
    auto& p = host.processor();
    showPanel(1.25f);
    setPlain(p, "viren_x", -40.0f);
    setPlain(p, "viren_y", 80.0f);
    // The log is made after the two setPlain calls, so the expected list holds only the events
    // from the RESET click.
    HostLog log(p);
    host.click("viren-reset");

    EXPECT_FLOAT_EQ(rawValue(p, "viren_x"), 0.0f);
    EXPECT_FLOAT_EQ(rawValue(p, "viren_y"), 30.0f);
    const std::vector<juce::String> expected{"viren_x begin", "viren_x value", "viren_x end",
                                             "viren_y begin", "viren_y value", "viren_y end"};
    EXPECT_EQ(log.events, expected);
}

// For five knobs spread over the VIREN section, a macro, the output section and an oscillator
// strip, a 40-pixel upward drag from the centre must change the value. It must also wrap the
// change in exactly one begin and one end. The value itself may be sent more than once during the
// drag.
TEST_F(PanelHeader, KnobDragsGiveOneGestureEach)
{
    auto& p = host.processor();
    showPanel();
    for (const auto& [componentId, paramId] : std::vector<std::pair<juce::String, juce::String>>{
             {"viren-x", "viren_x"}, {"macro-2", "macro2"}, {"space", "space"}, {"out-knob", "out"}, {"osc-b-level", "oscb_level"}})
    {
        SCOPED_TRACE(componentId);
        // A new log for each knob keeps each count to that knob's own drag.
        HostLog log(p);
        const float before = rawValue(p, paramId.toRawUTF8());
        const auto centre = host.centreOf(componentId);
        host.drag(centre, centre.translated(0.0f, -40.0f));
        EXPECT_NE(rawValue(p, paramId.toRawUTF8()), before);
        EXPECT_EQ(log.count(paramId + " begin"), 1);
        EXPECT_EQ(log.count(paramId + " end"), 1);
        EXPECT_GE(log.count(paramId + " value"), 1);
    }
}

// With the delay switched off, its seven time, mix, feedback, type, sync and link controls are
// disabled and dimmed, while the four movement controls stay enabled and fully opaque.
TEST_F(PanelHeader, DelayOffDimsSevenControlsAndLeavesTheMovementLive)
{
    auto& p = host.processor();
    showPanel();
    setPlain(p, "fx_delay_on", 0.0f);
    // Pumping lets the panel react to the parameter change before anything is checked.
    host.pump(80);

    for (const char* id : {"dly-time-l", "dly-time-r", "dly-mix", "dly-fb", "dly-type", "dly-sync", "dly-link"})
    {
        SCOPED_TRACE(id);
        auto* c = host.find(id);
        EXPECT_FALSE(c->isEnabled());
        // Alpha is compared as a rounded 0..255 value, so tiny float differences do not matter; 89
        // of 255 is about 0.35.
        EXPECT_EQ(juce::roundToInt(c->getAlpha() * 255.0f), 89);
    }
    for (const char* id : {"dly-speed", "dly-radius", "dly-move", "dly-move-sync"})
    {
        SCOPED_TRACE(id);
        auto* c = host.find(id);
        EXPECT_TRUE(c->isEnabled());
        EXPECT_EQ(c->getAlpha(), 1.0f);
    }

    // With the delay back on and LINK set, the left time knob is live again and the right one
    // stays disabled.
    setPlain(p, "fx_delay_on", 1.0f);
    setPlain(p, "fx_delay_link", 1.0f);
    host.pump(80);
    EXPECT_TRUE(host.find("dly-time-l")->isEnabled());
    EXPECT_FALSE(host.find("dly-time-r")->isEnabled());
}

// When the host turns SYNC off and MOVE SYNC on, the panel must rebind its knobs: the two time
// knobs go to the free times and SPEED goes to the note value. The drag afterwards checks that the
// gesture reaches the newly bound parameter and not the note-based delay time.
TEST_F(PanelHeader, SyncSwitchedByTheHostRebindsTheDelayKnobsWithinATick)
{
    auto& p = host.processor();
    showPanel();
    setPlain(p, "fx_delay_sync", 0.0f);
    setPlain(p, "fx_delay_move_sync", 1.0f);
    host.pump(80);

    auto* panel = dynamic_cast<VirenFluxPanel*>(host.panel());
    EXPECT_EQ(panel->boundParameterId(host.find("dly-time-l")), "fx_delay_time");
    EXPECT_EQ(panel->boundParameterId(host.find("dly-time-r")), "fx_delay_time_r");
    EXPECT_EQ(panel->boundParameterId(host.find("dly-speed")), "fx_delay_move_note");

    HostLog log(p);
    const auto centre = host.centreOf("dly-time-l");
    host.drag(centre, centre.translated(0.0f, -30.0f));
    EXPECT_EQ(log.count("fx_delay_time begin"), 1);
    EXPECT_EQ(log.count("fx_delay_note begin"), 0);
}

// Two clicks on the lamp must first change the parameter and then bring back exactly the value it
// had.
TEST_F(PanelHeader, OscillatorCLampTogglesItsParameter)
{
    auto& p = host.processor();
    showPanel();
    const float before = rawValue(p, "oscc_on");
    host.click("osc-c-on");
    EXPECT_NE(rawValue(p, "oscc_on"), before);
    host.click("osc-c-on");
    EXPECT_EQ(rawValue(p, "oscc_on"), before);
}

// The table box lists the bank in order with IDs counting from 1, because ID 0 means nothing is
// selected in a ComboBox. PREV and NEXT wrap at both ends, and each step writes the chosen table's
// name into the processor's extra state.
TEST_F(PanelHeader, TableStepsWrapAndChangeTheOscillatorsTable)
{
    auto& p = host.processor();
    showPanel();
    auto* box = host.find<juce::ComboBox>("osc-b-table");
    ASSERT_NE(box, nullptr);
    const auto& tables = vf::synth::WavetableBank::tables();
    ASSERT_EQ(box->getNumItems(), (int) tables.size());
    for (int k = 0; k < box->getNumItems(); ++k)
    {
        EXPECT_EQ(box->getItemId(k), k + 1);
        EXPECT_EQ(box->getItemText(k), tables[(size_t) k].name);
    }

    // Starting on the last item means NEXT has to wrap to the first.
    box->setSelectedItemIndex(box->getNumItems() - 1, juce::sendNotificationSync);
    host.click("osc-b-table-next");
    EXPECT_EQ(box->getSelectedItemIndex(), 0);
    EXPECT_EQ(p.extraState.oscTable[1], tables.front().name);
    // PREV from the first item wraps back to the last.
    host.click("osc-b-table-prev");
    EXPECT_EQ(box->getSelectedItemIndex(), box->getNumItems() - 1);
    EXPECT_EQ(p.extraState.oscTable[1], tables.back().name);

    // Choosing the table in use again changes nothing.
    box->setSelectedItemIndex(box->getNumItems() - 1, juce::sendNotificationSync);
    EXPECT_EQ(p.extraState.oscTable[1], tables.back().name);
}

// Choosing 125 % scales the editor window from 1280 by 844 to 1600 by 1055 (844 × 1.25 = 1055),
// while the panel's own bounds stay at the unscaled size. The choice is stored as the text 1.25 in
// the settings file.
TEST_F(PanelHeader, TheScaleBoxResizesTheWindowAndSavesTheChoice)
{
    auto& panel = showPanel(1.0f);
    auto* box = host.find<juce::ComboBox>("ui-scale");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "100 %");
    box->setSelectedId(6, juce::sendNotificationSync); // "125 %"
    auto* editor = panel.getParentComponent();
    EXPECT_EQ(editor->getWidth(), 1600);
    EXPECT_EQ(editor->getHeight(), 1055);
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 1280, 844));
    EXPECT_EQ(UiScaleSettings::instance().getSettingsFile().loadFileAsString(), "1.25");

    editor->setBounds(editor->getBounds()); // a host's relayout keeps the panel where it is
    editor->resized();
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 1280, 844));
}

// The launcher is replaced by a lambda that records each URL, so the clicks open no browser. The
// feedback address carries a host parameter, which reads Unknown under this test host.
TEST_F(PanelHeader, TheLinksHandTheLauncherTheManualAndFeedbackAddresses)
{
    auto& panel = showPanel();
    std::vector<juce::URL> opened;
    panel.setLinkLauncher([&](const juce::URL& url) { opened.push_back(url); });
    host.click("manual");
    host.click("feedback");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[0].toString(false).contains("viren-flux-manual"));
    EXPECT_TRUE(opened[1].toString(false).contains("feedback/"));
    // The value is found by the name's index, because the URL keeps parameter names and values in
    // two parallel arrays.
    EXPECT_EQ(opened[1].getParameterValues()[opened[1].getParameterNames().indexOf("host")], "Unknown");
}

// Two snapshots are taken around a full repaint and compared at two background points, one low on
// the left and one in the top strip; equal colours show the background comes back pixel for pixel.
TEST_F(PanelHeader, OneBackgroundPerPanelWhateverIsRepainted)
{
    auto& panel = showPanel();
    host.pump(50);
    const auto first = host.snapshot();
    panel.repaint();
    host.pump(100);
    const auto second = host.snapshot();
    // Painting never rebuilds the background: the same pixels come back.
    EXPECT_EQ(host.colourAt(first, {40.0f, 600.0f}), host.colourAt(second, {40.0f, 600.0f}));
    EXPECT_EQ(host.colourAt(first, {600.0f, 20.0f}), host.colourAt(second, {600.0f, 20.0f}));
}

// The editor is opened, pumped and cleared twice at different scales, 0.8 then 1.5, so the second
// editor is built after the first has been torn down. More than 40 children shows that each panel
// built its controls.
TEST_F(PanelHeader, TwoEditorsInARowEachBuildAndTearDownCleanly)
{
    for (int round = 0; round < 2; ++round)
    {
        auto& panel = showPanel(round == 0 ? 0.8f : 1.5f);
        host.pump(80);
        EXPECT_EQ(panel.getNumChildComponents() > 40, true);
        host.clear();
    }
}

// Past the threshold, names are grouped by their first word, groups follow the order in which each
// word first appears, and bank order is kept inside each group. The first name in the bank
// therefore always comes first.
TEST(WavetableMenu, MoreThanThirtyTwoNamesGroupByFirstWordInOrderOfFirstAppearance)
{
    juce::StringArray names;
    const char* const words[] = {"BASIC", "ANALOG", "DIGITAL", "VIREN"};
    // i·7 mod 4 runs 0, 3, 2, 1 and then repeats, so the first four names are BASIC T0, VIREN T1,
    // DIGITAL T2 and ANALOG T3, and each word gets ten of the forty names. That makes the group
    // order BASIC, VIREN, DIGITAL, ANALOG.
    for (int i = 0; i < 40; ++i)
        names.add(juce::String(words[(i * 7) % 4]) + " T" + juce::String(i));
    const auto ordered = VirenFluxPanel::wavetableMenuOrder(names);
    ASSERT_EQ(ordered.size(), 40);
    EXPECT_EQ(ordered[0], names[0]);
    // Group by group, bank order kept within a group.
    juce::StringArray groupOrder;
    for (const auto& n : ordered)
        groupOrder.addIfNotAlreadyThere(n.upToFirstOccurrenceOf(" ", false, false));
    EXPECT_EQ(groupOrder, juce::StringArray({"BASIC", "VIREN", "DIGITAL", "ANALOG"}));

    juce::ComboBox box;
    // fillTableBox puts each group in its own sub-menu, yet item IDs still run from 1 to 40 in
    // menu order, and the item text at index k equals ordered[k].
    VirenFluxPanel::fillTableBox(box, names);
    EXPECT_EQ(box.getNumItems(), 40);
    EXPECT_EQ(box.getRootMenu()->getNumItems(), 4); // four sub-menus
    for (int k = 0; k < 40; ++k)
    {
        EXPECT_EQ(box.getItemId(k), k + 1);
        EXPECT_EQ(box.getItemText(k), ordered[k]);
    }

    // Three names are below the threshold, so they come back unchanged even though B A and B C
    // share a first word.
    juce::StringArray few{"B A", "A B", "B C"};
    EXPECT_EQ(VirenFluxPanel::wavetableMenuOrder(few), few);
}
} // namespace vf::test

namespace vf::test
{
// The undo strip covers the information line when shown. It appears when the bank reports a
// replacing load through onArpReplaced, and it hides after 180 timer ticks, at the next tick once
// no undo is pending, or at once when UNDO is clicked.
TEST(PanelUndoStrip, ShowsOverTheInformationLineForOneHundredEightyTicks)
{
    UiTestHost host;
    auto& panel = dynamic_cast<VirenFluxEditor&>(host.showEditor()).getPanel();
    auto& bank = host.processor().presets;
    auto* strip = host.find("arp-undo-strip");
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->isVisible());
    // These are the same bounds as the info bar in the placement table, so the strip lies exactly
    // over the information line.
    EXPECT_EQ(strip->getBounds(), juce::Rectangle<int>(22, 48, 1136, 28));
    EXPECT_EQ(host.find("arp-undo")->getBounds(), juce::Rectangle<int>(1018, 2, 116, 24));

    // The bank reports a replacing load; the strip counts down only while shown.
    panel.stopTimer();
    bank.arpUndoPending = true;
    bank.onArpReplaced();
    EXPECT_TRUE(strip->isVisible());
    // 179 ticks leave the strip showing; the 180th tick hides it.
    for (int tick = 0; tick < 179; ++tick)
        panel.timerCallback();
    EXPECT_TRUE(strip->isVisible());
    panel.timerCallback();
    EXPECT_FALSE(strip->isVisible());

    // A new replacement restarts it; once the undo is no longer pending it goes at the next tick.
    bank.onArpReplaced();
    panel.timerCallback();
    EXPECT_TRUE(strip->isVisible());
    bank.arpUndoPending = false;
    panel.timerCallback();
    EXPECT_FALSE(strip->isVisible());

    // UNDO clicked for real hides it at once.
    bank.arpUndoPending = true;
    bank.onArpReplaced();
    host.click("arp-undo");
    EXPECT_FALSE(strip->isVisible());
    host.savePng("editor", "undo-strip");

    // Tearing the editor down must unhook the panel from the bank, leaving both callbacks empty so
    // they no longer refer to a destroyed panel.
    host.clear();
    EXPECT_FALSE(bank.onArpReplaced);
    EXPECT_FALSE(bank.presetListProvider);
}
} // namespace vf::test
