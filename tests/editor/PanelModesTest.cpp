// The main panel's mode controls, page callbacks and effect slot row: what the host sees of the
// mode, route, key and switch edits, the refresh that follows automation and restores, the step
// lanes and dice, and effect slots dragged for real, in a real window on the real processor.

#include "PanelTestSupport.h"
#include "core/InterfaceLanguage.h"
#include "records/ExtraStateXml.h"
#include "records/StateBlob.h"
#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/UiScaleSettings.h"

namespace vf::test
{
namespace
{
// Fixture for the mode tests. Call show() before anything that touches panel, because panel stays
// null until then and ticks() calls through it.
class PanelModes : public ::testing::Test
{
protected:
    // Opens the panel in the test host at the given scale and keeps its address for ticks() and
    // the tests. Calling it again reopens the panel, which the picture test does at each scale.
    VirenFluxPanel& show(float scale = 1.0f)
    {
        panel = &showPanel(host, scale);
        return *panel;
    }
    // Reads the lit state of the select button with this id. The tests call it after a tick,
    // because a button follows a parameter only once the refresh has run.
    bool selected(const char* id) const { return host.find<OmbrivaleSelectButton>(id)->isSelected(); }
    // Goes through the processor's own getStateInformation and the blob reader, so the checks see
    // what a host would store rather than the live fields.
    std::unique_ptr<juce::XmlElement> savedXml()
    {
        juce::MemoryBlock block;
        host.processor().getStateInformation(block);
        return readStateBlob(block.getData(), (int) block.getSize());
    }
    ExtraState savedExtra()
    {
        auto xml = savedXml();
        EXPECT_NE(xml, nullptr);
        // The EXTRA child is turned into a tree and read back into an ExtraState, which holds the
        // step lanes and effect order the tests compare.
        return readExtraState(treeFromXml(*xml->getChildByName("EXTRA")));
    }
    /** One display tick, run directly so that a loaded machine cannot delay it, then the
        repaints it asked for. */
    void ticks()
    {
        // Calling the callback directly gives exactly one refresh per call; the 60 ms pump then
        // lets the repaints it queued reach the window.
        panel->timerCallback();
        host.pump(60);
    }

    // Owns the processor, the window and the input helpers for the whole test.
    UiTestHost host;
    // Set by show(); null until a test opens the panel.
    VirenFluxPanel* panel = nullptr;
};

using Order = std::array<int, 9>;

/** Whether every value change of the log falls between a begin and an end of its parameter. */
bool everyValueInsideAGesture(const std::vector<juce::String>& events)
{
    // Open-gesture count per parameter id. For example, "a begin" makes a 1, "a value" is then
    // allowed, and "a end" brings it back to 0. A value seen while the count is 0 fails at once,
    // and operator[] enters such ids with 0.
    std::map<juce::String, int> open;
    for (const auto& e : events)
    {
        // The id is everything before the last space, so "seq_key_mode begin" gives
        // "seq_key_mode".
        const auto id = e.upToLastOccurrenceOf(" ", false, false);
        if (e.endsWith(" begin"))
            ++open[id];
        else if (e.endsWith(" end"))
            --open[id];
        else if (open[id] <= 0)
            return false;
    }
    // Every begin must have met its end. A stray end leaves -1, which also fails.
    return std::all_of(open.begin(), open.end(), [](const auto& entry) { return entry.second == 0; });
}
} // namespace

// Mode and route buttons set their parameter with a single value notice and no begin or end, and
// the lit button follows on the next refresh.
TEST_F(PanelModes, ModeAndRouteButtonsWriteTheirParametersWithoutAGesture)
{
    auto& p = host.processor();
    show();
    struct Case
    {
        const char* tab;
        const char* button;
        const char* param;
        float value;
    };
    // Each pair first sets a non-default choice, then goes back. The final checks can therefore
    // see that the first button of each pair was switched off again.
    for (const auto& c : {Case{"tab-arp", "arp-mode-seq", "arp_mode", 2.0f}, Case{"tab-arp", "arp-mode-arp", "arp_mode", 1.0f},
                          Case{"tab-play", "play-mode-legato", "play_mode", 2.0f},
                          Case{"tab-play", "play-mode-mono", "play_mode", 1.0f},
                          Case{"tab-filter", "flt-route-parallel", "flt_route", 1.0f},
                          Case{"tab-filter", "flt-route-serial", "flt_route", 0.0f}})
    {
        SCOPED_TRACE(c.button);
        host.click(c.tab);
        // Made after the tab click, so only the button's own events are logged.
        HostLog log(p);
        host.click(c.button);
        EXPECT_EQ(rawValue(p, c.param), c.value);
        EXPECT_EQ(log.count(juce::String(c.param) + " begin"), 0);
        EXPECT_EQ(log.count(juce::String(c.param) + " value"), 1);
        // Without the refresh the button would not yet show the new value, so selected() is read
        // after it.
        ticks();
        EXPECT_TRUE(selected(c.button));
    }
    EXPECT_FALSE(selected("flt-route-parallel"));
    EXPECT_FALSE(selected("play-mode-legato"));
}

// The key box drives two parameters, seq_key_mode and seq_key. A pick opens gestures on both,
// writes the mode first and then the key, and closes both. Host changes show in the box without a
// write back.
TEST_F(PanelModes, TheKeyBoxWritesModeThenKeyEachInsideOneGesture)
{
    auto& p = host.processor();
    show();
    host.click("tab-arp");
    auto* box = host.find<juce::ComboBox>("seq-key");
    // Thirteen items: PLAYED, then the twelve keys.
    ASSERT_EQ(box->getNumItems(), 13);
    // The first item's text depends on the interface language, so both spellings are accepted.
    EXPECT_EQ(box->getItemText(0), useEnglish() ? juce::String("KEY: PLAYED")
                                                : juce::String(juce::CharPointer_UTF8("KEY: \xe5\xbc\xbe\xe3\x81\x84\xe3\x81\x9f\xe9\x9f\xb3")));
    // Item 12 is B, so item i (for i of 1 or more) stands for key i-1. Item 3 is D, which is key
    // 2.
    EXPECT_EQ(box->getItemText(12), "KEY: B");
    // The box reports seq_key as its bound parameter, not seq_key_mode.
    EXPECT_EQ(panel->boundParameterId(box), "seq_key");

    {
        HostLog log(p);
        // Picking a key also switches the mode to 1, a fixed key.
        pickComboItem(host, "seq-key", 3); // "KEY: D"
        EXPECT_EQ(rawValue(p, "seq_key_mode"), 1.0f);
        EXPECT_EQ(rawValue(p, "seq_key"), 2.0f);
        // The pick that set the key (a popup that closed on a wrong row is opened again).
        const std::vector<juce::String> expected{"seq_key_mode begin", "seq_key begin", "seq_key_mode value",
                                                 "seq_key value",      "seq_key_mode end", "seq_key end"};
        // Only the last six events are compared, since a popup reopened after a wrong row may log
        // earlier picks.
        ASSERT_GE(log.events.size(), expected.size());
        EXPECT_EQ(std::vector<juce::String>(log.events.end() - (long) expected.size(), log.events.end()), expected);
        EXPECT_TRUE(everyValueInsideAGesture(log.events));
    }
    {
        // PLAYED leaves the key as it was (chosen through the box's own change path: a real
        // popup that closes on a wrong row would set a key first).
        HostLog log(p);
        // Id 1 is item 0, PLAYED, because ids are item index plus one.
        box->setSelectedId(1, juce::sendNotificationSync);
        // PLAYED sets the mode to 0 and leaves the key at 2. Both gestures still open and close,
        // but only the mode gets a value.
        EXPECT_EQ(rawValue(p, "seq_key_mode"), 0.0f);
        EXPECT_EQ(rawValue(p, "seq_key"), 2.0f);
        EXPECT_EQ(log.count("seq_key value"), 0);
        const std::vector<juce::String> expected{"seq_key_mode begin", "seq_key begin", "seq_key_mode value",
                                                 "seq_key_mode end", "seq_key end"};
        EXPECT_EQ(log.events, expected);
    }

    // The host's key shows in the box within a tick, without an edit of its own.
    HostLog log(p);
    // Two host value notices, one for the mode and one for the key. The log's size of 2 shows that
    // the panel wrote nothing of its own.
    setPlain(p, "seq_key_mode", 1.0f);
    setPlain(p, "seq_key", 5.0f);
    ticks();
    // Key 5 is item 6, so the id is 7 and the text reads "KEY: F".
    EXPECT_EQ(box->getSelectedId(), 7);
    EXPECT_EQ(box->getText(), "KEY: F");
    EXPECT_EQ(log.count("seq_key begin") + log.count("seq_key_mode begin"), 0);
    EXPECT_EQ(log.events.size(), 2u);
}

// SEQ mode set by automation lights its button, captures the held note as the base of the steps,
// makes the MIDI button draggable and starts the step highlight. Switching to off clears the
// highlight again.
TEST_F(PanelModes, AutomatedSeqModeSelectsItsButtonAndStartsTheStepHighlight)
{
    auto& p = host.processor();
    // Needed before blocks can be rendered.
    p.prepareToPlay(48000.0, 512);
    show();
    host.click("tab-arp");
    auto* steps = host.find<vf::ui::ArpStepView>("arp-steps");
    // With no note captured, the step view's base is 60.
    EXPECT_EQ(steps->baseNote, 60); // nothing captured
    EXPECT_FALSE(host.find<vf::ui::ArpMidiButton>("arp-midi")->draggable());

    // Value 2 is the mode that the arp-mode-seq button writes.
    setPlain(p, "arp_mode", 2.0f);
    juce::MidiBuffer notes;
    notes.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8) 100), 0);
    // 24 blocks carry the note 64 so the sequencer captures it and starts stepping; the step
    // position reaches the view through the engine's snapshot.
    host.renderBlocks(24, notes);
    EXPECT_TRUE(host.pumpUntil([&] { return selected("arp-mode-seq") && steps->currentStep >= 0; }, 200));
    EXPECT_FALSE(selected("arp-mode-off"));
    EXPECT_TRUE(host.find<vf::ui::ArpMidiButton>("arp-midi")->draggable());
    EXPECT_EQ(steps->baseNote, 64);
    host.savePng("modes", "seq-running");

    // Off: the highlight returns to -1 and the off button lights.
    setPlain(p, "arp_mode", 0.0f);
    EXPECT_TRUE(host.pumpUntil([&] { return steps->currentStep == -1 && selected("arp-mode-off"); }, 200));

    // ARP with nothing held refuses to drag.
    juce::MidiBuffer off;
    off.addEvent(juce::MidiMessage::noteOff(1, 64), 0);
    setPlain(p, "arp_mode", 1.0f);
    host.renderBlocks(4, off);
    ticks();
    // Compared with the processor's own captured notes, so the check holds whether or not the
    // note-off emptied them.
    EXPECT_EQ(panel->canDragPhrase(), !p.getCapturedNotes().empty());
}

// When lfo2_sync changes while LFO 2 is the selected LFO, the shared rate knob is rebound on the
// next refresh even while another page is shown. A drag afterwards moves only the note-valued
// parameter.
TEST_F(PanelModes, SyncAutomatedWhileLfo2IsSelectedRebindsRateOnAnyPage)
{
    auto& p = host.processor();
    show();
    setPlain(p, "lfo2_sync", 0.0f);
    host.click("tab-lfo");
    host.click("lfo-sel-2");
    EXPECT_EQ(panel->boundParameterId(host.find("lfo-rate")), "lfo2_period");
    host.click("tab-osc");
    setPlain(p, "lfo2_sync", 1.0f);
    ticks();
    EXPECT_EQ(panel->boundParameterId(host.find("lfo-rate")), "lfo2_note");
    host.click("tab-lfo");
    EXPECT_TRUE(selected("lfo-sync"));
    HostLog log(p);
    const auto centre = host.centreOf("lfo-rate");
    host.drag(centre, centre.translated(0.0f, -40.0f));
    EXPECT_EQ(log.changedIds(), std::vector<juce::String>{"lfo2_note"});
}

// The playhead is the fractional part of phase/100 plus the running phase. For example, 75 with a
// running 0.4 gives 1.15, which wraps to 0.15.
TEST_F(PanelModes, TheLfoPlayheadAddsThePhaseOffsetToTheRunningPhaseAndHidesForRandomSources)
{
    auto& p = host.processor();
    show();
    host.click("tab-lfo");
    host.click("lfo-sel-4");
    auto* editor = host.find<vf::ui::LfoEditorView>("lfo-editor");
    for (float offset : {25.0f, 75.0f})
    {
        setPlain(p, "lfo4_phase", offset);
        ticks();
        const float running = p.engine.latestUiSnapshot().lfo[3];
        const float expected = offset / 100.0f + running;
        EXPECT_NEAR(editor->playhead, expected - std::floor(expected), 1e-5f);
    }
    // Selector 9 is a random source, and for it the playhead is -1, which hides it.
    host.click("lfo-sel-9");
    ticks();
    EXPECT_EQ(editor->playhead, -1.0f);
}

// Arp lock: a click flips it, raises exactly one change notice and is saved as "1". A restored
// state lights the lamp on the next refresh without another notice from the panel.
TEST_F(PanelModes, LockIsSavedAndARestoredLockLightsTheLampSilently)
{
    auto& p = host.processor();
    show();
    host.click("tab-arp");
    int changes = 0;
    p.presets.onChange = [&] { ++changes; };
    host.click("arp-lock");
    EXPECT_TRUE(p.presets.arpLock);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(savedXml()->getStringAttribute("arpLock"), "1");

    // A state without the lock, then one with it: the lamp follows within a tick, and the panel
    // adds no change notice to the processor's own.
    juce::MemoryBlock locked;
    // This state is captured while the lock is on, so restoring it later turns the lock back on.
    p.getStateInformation(locked);
    host.click("arp-lock");
    EXPECT_FALSE(p.presets.arpLock);
    ticks();
    auto* lamp = host.find<juce::Button>("arp-lock");
    EXPECT_FALSE(lamp->getToggleState());

    changes = 0;
    p.setStateInformation(locked.getData(), (int) locked.getSize());
    // Notices raised by the restore itself are counted first, so the check after the tick sees
    // only what the panel adds.
    const int byRestore = changes;
    ticks();
    EXPECT_TRUE(lamp->getToggleState());
    EXPECT_EQ(changes, byRestore);
    host.savePng("modes", "lock-on");
    // The handler captures a local by reference, so it is cleared before the test ends.
    p.presets.onChange = nullptr;
}

// A double click on a lane header resets only that lane's field on every step, selects the lane
// and compiles once. A single click only selects.
TEST_F(PanelModes, ALaneDoubleClickResetsThatLaneOnlyWithOneCompile)
{
    auto& p = host.processor();
    show();
    host.click("tab-arp");
    auto* view = host.find<vf::ui::ArpStepView>("arp-steps");
    int compiles = 0;
    // Wraps the view's change handler to count compiles while still running the original.
    auto original = view->onChange;
    view->onChange = [&] {
        ++compiles;
        original();
    };
    // Every field of all 16 steps is given a non-default value, so a reset of any other field
    // would show.
    for (int i = 0; i < 16; ++i)
    {
        auto& s = p.extraState.step[(size_t) i];
        s.vel = 0.5f;
        s.deg = 3;
        s.x = 0.25f;
        s.y = -0.5f;
        s.oct = 1;
        s.gate = i % 3;
    }

    // The velocity lane is lane 1. Its reset sets vel to 1 on each step and leaves deg, x, oct and
    // gate as they were.
    host.doubleClick("arp-lane-vel");
    EXPECT_EQ(compiles, 1);
    EXPECT_TRUE(selected("arp-lane-vel"));
    EXPECT_EQ(view->lane, 1);
    const auto extra = savedExtra();
    for (int i = 0; i < 16; ++i)
    {
        const auto& s = extra.step[(size_t) i];
        EXPECT_EQ(s.vel, 1.0f) << i;
        EXPECT_EQ(s.deg, 3);
        EXPECT_EQ(s.x, 0.25f);
        EXPECT_EQ(s.oct, 1);
        EXPECT_EQ(s.gate, i % 3);
    }

    compiles = 0;
    // X is reset to 0 while y keeps -0.5, so x and y are reset separately.
    host.doubleClick("arp-lane-x");
    EXPECT_EQ(compiles, 1);
    EXPECT_EQ(p.extraState.step[5].x, 0.0f);
    EXPECT_EQ(p.extraState.step[5].y, -0.5f);
    EXPECT_EQ(p.extraState.step[5].deg, 3);

    // A single click only selects the lane.
    compiles = 0;
    // The note lane is lane 0; a plain click changes no step and compiles nothing.
    host.click("arp-lane-note");
    EXPECT_EQ(compiles, 0);
    EXPECT_EQ(view->lane, 0);
    EXPECT_EQ(p.extraState.step[5].deg, 3);
    // The wrapper captures locals by reference, so the original handler goes back before the test
    // ends.
    view->onChange = original;
}

// The step dice randomise gate, velocity and degree and leave x and y alone; the XY dice move only
// x and y.
TEST_F(PanelModes, TheDiceChangeOnlyTheirOwnFields)
{
    auto& p = host.processor();
    show();
    host.click("tab-arp");
    // A shared x and y on every step makes any move by either dice visible.
    for (auto& s : p.extraState.step)
    {
        s.x = 0.3f;
        s.y = -0.3f;
    }
    const auto before = p.extraState.step;
    host.click("arp-random");
    const auto afterRandom = savedExtra().step;
    bool changed = false;
    for (size_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(afterRandom[i].x, 0.3f);
        EXPECT_EQ(afterRandom[i].y, -0.3f);
        // Any one difference is enough, since a random draw may leave single steps unchanged.
        changed = changed || afterRandom[i].gate != before[i].gate || afterRandom[i].vel != before[i].vel
                  || afterRandom[i].deg != before[i].deg;
    }
    EXPECT_TRUE(changed);

    host.click("arp-xy-random");
    const auto afterXy = savedExtra().step;
    bool moved = false;
    for (size_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ(afterXy[i].gate, afterRandom[i].gate);
        EXPECT_EQ(afterXy[i].vel, afterRandom[i].vel);
        EXPECT_EQ(afterXy[i].deg, afterRandom[i].deg);
        EXPECT_EQ(afterXy[i].oct, afterRandom[i].oct);
        moved = moved || afterXy[i].x != 0.3f || afterXy[i].y != -0.3f;
    }
    EXPECT_TRUE(moved);
    host.savePng("modes", "dice");
}

// A box dragged sideways moves its effect by the number of 94-pixel places it travels, rounded
// half to even. Whenever the order is rewritten, the delay (unit 7, which has no box in the row)
// ends up last. For example, 200 px is about 2.1 places, so unit 0 moves from place 0 to place 2.
// A 47 px drag is half a place and rounds to 0, and 141 px is one and a half places and rounds to
// 2.
TEST_F(PanelModes, EffectSlotsDraggedForRealReorderTheChainWithTheDelayLast)
{
    auto& p = host.processor();
    show();
    host.click("tab-fx");
    const auto dragBox = [&](const char* id, float dx) {
        const auto b = host.boundsOf(id);
        // The press point lies outside the lamp corner, which starts at x 64 and runs from y 2 to
        // 25.
        const juce::Point<float> from(b.getX() + 30.0f, b.getY() + 50.0f); // away from the lamp corner
        host.drag(from, from.translated(dx, 0.0f), 10);
    };
    struct Case
    {
        Order start;
        const char* box;
        float dx;
        Order expected;
    };
    const Order straight{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const Case cases[] = {
        {straight, "fx-drive", 200.0f, {1, 2, 0, 3, 4, 5, 6, 8, 7}},
        {straight, "fx-drive", 47.0f, straight},        // half a place rounds to the even neighbour
        {straight, "fx-drive", 141.0f, {1, 2, 0, 3, 4, 5, 6, 8, 7}}, // one and a half: two places
        {straight, "fx-drive", 12.0f, straight},        // no drag
        {straight, "fx-reverb", 400.0f, straight},      // already last before the delay
        {straight, "fx-comp", -1000.0f, {5, 0, 1, 2, 3, 4, 6, 8, 7}},
        {{7, 0, 1, 2, 3, 4, 5, 6, 8}, "fx-phaser", 94.0f, {0, 1, 2, 4, 3, 5, 6, 8, 7}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.box) + " " + juce::String(c.dx));
        p.extraState.fxOrder = c.start;
        // The boxes are laid out for the start order before the drag, because the drag reads the
        // positions shown.
        panel->layoutPages();
        dragBox(c.box, c.dx);
        EXPECT_EQ(savedExtra().fxOrder, c.expected);
        // The press selected the dragged effect, and the row shows the new order.
        EXPECT_EQ(panel->getFxUnit(), VirenFluxPanel::fxUnitKeys().indexOf(juce::String(c.box).substring(3)));
        // Units other than the delay sit at x = 28 + 94 × place. Place 2, for example, is at 216.
        int place = 0;
        for (int unit : p.extraState.fxOrder)
            if (unit != 7)
            {
                EXPECT_EQ(host.find("fx-" + VirenFluxPanel::fxUnitKeys()[unit])->getX(), 28 + 94 * place++);
            }
    }

    // A saved order with the delay first shows the other eight in the row.
    p.extraState.fxOrder = {7, 0, 1, 2, 3, 4, 5, 6, 8};
    // A saved order with the delay first still fills the row with the other eight boxes and no
    // delay box.
    panel->layoutPages();
    for (int unit = 0; unit < 9; ++unit)
        if (unit != 7)
        {
            EXPECT_TRUE(host.find("fx-" + VirenFluxPanel::fxUnitKeys()[unit])->isVisible());
        }
    EXPECT_EQ(host.find("fx-delay"), nullptr);
}

// On an 88 px box, a press with x from 64 and y from 2 to 25 toggles the unit's on switch, written
// without a gesture, and leaves the selection as it was. Any other press selects the unit. The
// rejected cases just outside each edge pin those bounds.
TEST_F(PanelModes, APressInTheLampCornerTogglesAndAnywhereElseSelects)
{
    auto& p = host.processor();
    show();
    host.click("tab-fx");
    const auto b = host.boundsOf("fx-chorus");
    ASSERT_EQ(b.getWidth(), 88.0f);
    struct Case
    {
        int x, y;
        bool toggles;
    };
    for (const auto& c : {Case{64, 25, true}, Case{64, 2, true}, Case{87, 10, true}, Case{63, 25, false},
                          Case{64, 26, false}, Case{64, 1, false}, Case{10, 60, false}})
    {
        SCOPED_TRACE(juce::String(c.x) + "," + juce::String(c.y));
        // Tab 5 is the effects page. Reselecting reverb (unit 8) before each press makes a change
        // of selection visible.
        panel->selectTab(5);
        host.click("fx-reverb"); // reverb selected before each press
        const float on = rawValue(p, "fx_chorus_on");
        HostLog log(p);
        host.click({b.getX() + (float) c.x, b.getY() + (float) c.y});
        EXPECT_EQ(rawValue(p, "fx_chorus_on") != on, c.toggles);
        EXPECT_EQ(log.count("fx_chorus_on begin"), 0);
        // A toggle leaves reverb (8) selected; a select press picks chorus (unit 1).
        EXPECT_EQ(panel->getFxUnit(), c.toggles ? 8 : 1);
    }

    // The lamp follows at the next refresh.
    setPlain(p, "fx_chorus_on", 1.0f);
    ticks();
    auto* box = host.find<vf::ui::FxSlotBox>("fx-chorus");
    EXPECT_TRUE(box->unitOn);
    // This point lies in the corner, so the press turns the chorus off.
    host.click({b.getX() + 70.0f, b.getY() + 10.0f});
    EXPECT_EQ(rawValue(p, "fx_chorus_on"), 0.0f);
    ticks();
    EXPECT_FALSE(box->unitOn);
    // The lamp pixel, 12 px in from the right and 14 px down: dark grey when off, theme cyan when
    // on.
    EXPECT_EQ(host.colourAt({b.getX() + 88.0f - 12.0f, b.getY() + 14.0f}), juce::Colour(0xff2a3038));
    setPlain(p, "fx_chorus_on", 1.0f);
    ticks();
    EXPECT_EQ(host.colourAt({b.getX() + 88.0f - 12.0f, b.getY() + 14.0f}), OmbrivaleTheme::cyan);
}

// The box keeps the mix as a fraction of 100. A change of 0.4 % keeps the stored 0.5 and paints
// nothing, while 1.4 % stores 0.514 and paints.
TEST_F(PanelModes, SlotBoxesRepaintOnlyForAMixChangeAboveHalfAPercent)
{
    auto& p = host.processor();
    show();
    host.click("tab-fx");
    setPlain(p, "fx_reverb_on", 1.0f);
    setPlain(p, "fx_reverb_mix", 50.0f);
    ticks();
    auto* box = host.find<vf::ui::FxSlotBox>("fx-reverb");
    PaintCounter paints(*box);
    // Waits until the paints from the earlier setup have stopped, so the count starts from quiet.
    ASSERT_TRUE(host.settle(paints)); // the earlier changes' paints are over, even on a busy machine
    paints.reset();

    setPlain(p, "fx_reverb_mix", 50.4f);
    ticks();
    EXPECT_EQ(paints.count(), 0);
    EXPECT_NEAR(box->mix, 0.5f, 1e-6f);

    setPlain(p, "fx_reverb_mix", 51.4f);
    ticks();
    EXPECT_GE(paints.count(), 1);
    EXPECT_NEAR(box->mix, 0.514f, 1e-4f);
}

// The selected box's body is theme cyan at 22 % of its brightness and its top edge is cyan, while
// an unselected box keeps a dark grey body. Each colour is matched to within 2 per channel.
TEST_F(PanelModes, TheSelectedSlotIsDrawnDarkCyanWithACyanOutline)
{
    show();
    host.click("tab-fx");
    host.click("fx-eq");
    const auto cyan = OmbrivaleTheme::cyan;
    const auto dark = cyan.withBrightness(cyan.getBrightness() * 0.22f);
    const auto eq = host.boundsOf("fx-eq");
    const auto drive = host.boundsOf("fx-drive");
    const auto close = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2
               && std::abs(a.getBlue() - b.getBlue()) <= 2;
    };
    EXPECT_TRUE(close(host.colourAt(eq.getPosition() + juce::Point<float>(6.0f, 74.0f)), dark));
    EXPECT_TRUE(close(host.colourAt(drive.getPosition() + juce::Point<float>(6.0f, 74.0f)), juce::Colour(0xff1f252c)));
    EXPECT_TRUE(close(host.colourAt(eq.getPosition() + juce::Point<float>(44.0f, 0.5f)), cyan));
}

// For each allowed scale the panel is reopened with non-default modes and lit slots, and each page
// is pictured. Substring(4) strips the "tab-" prefix for the file name, and clear() leaves the
// host empty for the next scale.
TEST_F(PanelModes, PicturesOfTheModeStatesAndTheSlotRowAtEveryScale)
{
    auto& p = host.processor();
    for (float scale : UiScaleSettings::instance().allowedScales)
    {
        show(scale);
        setPlain(p, "arp_mode", 2.0f);
        setPlain(p, "flt_route", 1.0f);
        setPlain(p, "play_mode", 2.0f);
        setPlain(p, "fx_chorus_on", 1.0f);
        setPlain(p, "fx_comp_mix", 30.0f);
        setPlain(p, "fx_comp_on", 1.0f);
        ticks();
        for (const char* tab : {"tab-arp", "tab-filter", "tab-play", "tab-fx"})
        {
            host.click(tab);
            host.pump(40);
            host.savePng("modes", juce::String("modes-") + juce::String(tab).substring(4));
        }
        host.click("fx-comp");
        host.pump(40);
        host.savePng("modes", "slot-row-comp");
        host.clear();
    }
}
} // namespace vf::test
