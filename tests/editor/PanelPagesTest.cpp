// The main panel's eight pages: tabs, page controls, their places and texts, the shared controls'
// bindings per unit, and the graphic views writing the extra state, in a real window with real
// input on the real processor.

#include "PanelTestSupport.h"
#include "core/SteppedParameters.h"
#include "records/ExtraStateXml.h"
#include "records/StateBlob.h"
#include "ui/kit/UiScaleSettings.h"

namespace vf::test
{
namespace
{
// One expected control on a page. `page` is the index of the tab that shows it, in the same order
// as `tabs`. `bounds` is the exact rectangle `getBounds()` must return with the panel shown at
// scale 1, and `text` is compared only for select and LED buttons, through `textOf`.
struct PageControl
{
    int page;
    const char* id;
    const char* text; // nullptr: no text to check
    juce::Rectangle<int> bounds;
};

// Every page control with a fixed place (the FX unit controls are placed per effect).
const PageControl pageControls[] = {
    {0, "osct-sel-a", "A", {28, 596, 64, 26}},
    {0, "osct-sel-b", "B", {98, 596, 64, 26}},
    {0, "osct-sel-c", "C", {168, 596, 64, 26}},
    {0, "osct-sel-sub", "SUB", {238, 596, 64, 26}},
    {0, "osct-sel-noise", "NOISE", {308, 596, 64, 26}},
    {0, "osct-random-phase", "RANDOM PHASE", {400, 596, 150, 26}},
    {0, "osct-route", nullptr, {560, 596, 150, 26}},
    {0, "osct-stack", nullptr, {720, 596, 152, 26}},
    {0, "osct-warp1-type", nullptr, {28, 740, 150, 26}},
    {0, "osct-warp1-src", nullptr, {186, 740, 110, 26}},
    {0, "osct-warp2-type", nullptr, {28, 784, 150, 26}},
    {0, "osct-warp2-src", nullptr, {186, 784, 110, 26}},
    {0, "osct-oct", nullptr, {28, 636, 80, 80}},
    {0, "osct-semi", nullptr, {148, 636, 80, 80}},
    {0, "osct-fine", nullptr, {268, 636, 80, 80}},
    {0, "osct-pan", nullptr, {388, 636, 80, 80}},
    {0, "osct-phase", nullptr, {508, 636, 80, 80}},
    {0, "osct-detune", nullptr, {628, 636, 80, 80}},
    {0, "osct-blend", nullptr, {748, 636, 80, 80}},
    {0, "osct-warp1-amt", nullptr, {312, 734, 80, 80}},
    {0, "osct-warp2-amt", nullptr, {432, 734, 80, 80}},
    {1, "flt-sel-1", "FILTER 1", {28, 596, 92, 26}},
    {1, "flt-sel-2", "FILTER 2", {124, 596, 92, 26}},
    {1, "flt-on", "ON", {228, 596, 70, 26}},
    {1, "flt-type", nullptr, {306, 596, 130, 26}},
    {1, "flt-mode", nullptr, {444, 596, 90, 26}},
    {1, "flt-pol", nullptr, {542, 596, 60, 26}},
    {1, "flt-route-serial", "SERIAL", {626, 596, 112, 26}},
    {1, "flt-route-parallel", "PARALLEL", {742, 596, 128, 26}},
    {1, "flt-curve", nullptr, {624, 640, 248, 172}},
    {1, "flt-cutoff", nullptr, {28, 644, 80, 80}},
    {1, "flt-reso", nullptr, {128, 644, 80, 80}},
    {1, "flt-drive", nullptr, {228, 644, 80, 80}},
    {1, "flt-keytrk", nullptr, {328, 644, 80, 80}},
    {1, "flt-envamt", nullptr, {428, 644, 80, 80}},
    {1, "flt-blend", nullptr, {528, 644, 80, 80}},
    {2, "env-sel-1", "AMP", {28, 596, 64, 26}},
    {2, "env-sel-2", "ENV 2", {98, 596, 64, 26}},
    {2, "env-sel-3", "ENV 3", {168, 596, 64, 26}},
    {2, "env-sel-4", "ENV 4", {238, 596, 64, 26}},
    {2, "env-sel-5", "ENV 5", {308, 596, 64, 26}},
    {2, "env-sel-6", "ENV 6", {378, 596, 64, 26}},
    {2, "env-graph", nullptr, {28, 632, 300, 166}},
    {2, "env-attack", nullptr, {344, 636, 80, 80}},
    {2, "env-decay", nullptr, {450, 636, 80, 80}},
    {2, "env-sustain", nullptr, {556, 636, 80, 80}},
    {2, "env-release", nullptr, {662, 636, 80, 80}},
    {2, "env-delay", nullptr, {344, 734, 80, 80}},
    {2, "env-hold", nullptr, {450, 734, 80, 80}},
    {2, "env-curve-a", nullptr, {556, 734, 80, 80}},
    {2, "env-curve-d", nullptr, {662, 734, 80, 80}},
    {2, "env-curve-r", nullptr, {768, 734, 80, 80}},
    {3, "lfo-sel-1", "1", {28, 596, 33, 26}},
    {3, "lfo-sel-2", "2", {65, 596, 33, 26}},
    {3, "lfo-sel-3", "3", {102, 596, 33, 26}},
    {3, "lfo-sel-4", "4", {139, 596, 33, 26}},
    {3, "lfo-sel-5", "5", {176, 596, 33, 26}},
    {3, "lfo-sel-6", "6", {213, 596, 33, 26}},
    {3, "lfo-sel-7", "7", {250, 596, 33, 26}},
    {3, "lfo-sel-8", "8", {287, 596, 33, 26}},
    {3, "lfo-sel-9", "RND 1", {336, 596, 57, 26}},
    {3, "lfo-sel-10", "RND 2", {397, 596, 57, 26}},
    {3, "lfo-rate", nullptr, {572, 634, 80, 80}},
    {3, "lfo-fade", nullptr, {668, 634, 80, 80}},
    {3, "lfo-phase", nullptr, {764, 634, 80, 80}},
    {3, "lfo-sync", "SYNC", {572, 744, 80, 26}},
    {3, "lfo-editor", nullptr, {28, 630, 520, 150}},
    {3, "lfo-mode", nullptr, {660, 744, 96, 26}},
    {3, "lfo-trigger", nullptr, {764, 744, 108, 26}},
    {4, "mod-list", nullptr, {28, 596, 844, 222}},
    {6, "play-mode-poly", "POLY", {28, 596, 96, 26}},
    {6, "play-mode-mono", "MONO", {128, 596, 96, 26}},
    {6, "play-mode-legato", "LEGATO", {228, 596, 96, 26}},
    {6, "play-mpe", "MPE", {340, 596, 100, 26}},
    {6, "play-quality", nullptr, {452, 596, 260, 26}},
    {6, "play-voices", nullptr, {28, 644, 80, 80}},
    {6, "play-glide", nullptr, {138, 644, 80, 80}},
    {6, "play-bend", nullptr, {248, 644, 80, 80}},
    {6, "play-mpe-bend", nullptr, {358, 644, 80, 80}},
    {6, "play-spread", nullptr, {468, 644, 80, 80}},
    {7, "arp-mode-off", "OFF", {28, 596, 62, 26}},
    {7, "arp-mode-arp", "ARP", {94, 596, 62, 26}},
    {7, "arp-mode-seq", "SEQ", {160, 596, 62, 26}},
    {7, "arp-pattern", nullptr, {230, 596, 136, 26}},
    {7, "arp-hold", "HOLD", {374, 596, 76, 26}},
    {7, "seq-scale", nullptr, {466, 596, 116, 26}},
    {7, "seq-key", nullptr, {590, 596, 124, 26}},
    {7, "seq-range", nullptr, {722, 596, 86, 26}},
    {7, "arp-lock", "LOCK", {816, 596, 56, 26}},
    {7, "arp-lane-note", "NOTE", {28, 632, 82, 21}},
    {7, "arp-lane-vel", "VEL", {28, 655, 82, 21}},
    {7, "arp-lane-x", "X", {28, 678, 82, 21}},
    {7, "arp-lane-y", "Y", {28, 701, 82, 21}},
    {7, "arp-steps", nullptr, {118, 632, 752, 90}},
    {7, "arp-rate", nullptr, {28, 728, 80, 80}},
    {7, "arp-gate", nullptr, {122, 728, 80, 80}},
    {7, "arp-swing", nullptr, {216, 728, 80, 80}},
    {7, "arp-length", nullptr, {310, 728, 80, 80}},
    {7, "arp-octaves", nullptr, {404, 728, 80, 80}},
    {7, "arp-xy-amt", nullptr, {498, 728, 80, 80}},
    {7, "arp-density", nullptr, {592, 728, 80, 80}},
    {7, "arp-random", "RANDOM", {690, 730, 182, 24}},
    {7, "arp-xy-random", "XY RANDOM", {690, 758, 182, 24}},
    {7, "arp-midi", nullptr, {690, 786, 182, 24}},
};

// One expected tab button: its component id, the name the button must carry, its bounds at scale 1
// and its accent as a packed ARGB value for `juce::Colour`.
struct Tab
{
    const char* id;
    const char* text;
    juce::Rectangle<int> bounds;
    juce::uint32 accent;
};
// Listed in page order, so `tabs[i]` is the tab of page i; the tests click `tabs[page]` and check
// `selected` by this index. LFO, MOD and ARP / SEQ share one accent.
const Tab tabs[] = {
    {"tab-osc", "OSC", {28, 556, 100, 28}, 0xffc5f636},     {"tab-filter", "FILTER", {132, 556, 100, 28}, 0xfff5a623},
    {"tab-env", "ENV", {236, 556, 100, 28}, 0xff2dd4bf},    {"tab-lfo", "LFO", {340, 556, 100, 28}, 0xffa78bfa},
    {"tab-mod", "MOD", {444, 556, 100, 28}, 0xffa78bfa},    {"tab-fx", "FX", {548, 556, 100, 28}, 0xff36d6e7},
    {"tab-play", "PLAY", {652, 556, 100, 28}, 0xff94a3b8},  {"tab-arp", "ARP / SEQ", {756, 556, 100, 28}, 0xffa78bfa},
};

// Indexed by FX unit number, the same numbers `extraState.fxOrder` holds. Index 7, `fx-delay`, is
// the one slot the tests expect `host.find` to return null for, so every loop over units skips 7.
const char* const slotIds[] = {"fx-drive", "fx-chorus", "fx-flanger", "fx-phaser", "fx-eq", "fx-comp", "fx-filter", "fx-delay", "fx-reverb"};

// Reads the caption of the two button kinds that carry text and returns an empty string for any
// other component; only controls with a non-null `PageControl::text` are passed through it for
// comparison.
juce::String textOf(const juce::Component& c)
{
    if (auto* b = dynamic_cast<const OmbrivaleSelectButton*>(&c))
        return b->getText();
    if (auto* b = dynamic_cast<const OmbrivaleLedButton*>(&c))
        return b->getText();
    return {};
}

// Each test gets its own `UiTestHost` and processor. `panel` stays null until `show()` runs, so
// `boundId` must not be called before it.
class PanelPages : public ::testing::Test
{
protected:
    // Opens the panel at the given scale through `showPanel` and keeps a pointer to it. The
    // pictures test calls this once per scale after `host.clear()`, so the pointer is replaced
    // each time.
    VirenFluxPanel& show(float scale = 1.0f)
    {
        panel = &showPanel(host, scale);
        return *panel;
    }
    // Asks the panel which parameter id the component with this id is bound to. The tests expect
    // an empty string for a control that is hidden or has nothing to edit in the current unit.
    juce::String boundId(const char* componentId) const { return panel->boundParameterId(host.find(componentId)); }
    // Presses at the control's centre and drags straight up by `pixels`; the tests use one such
    // drag as one knob gesture and read the effect from a `HostLog`.
    void dragUp(const char* componentId, float pixels = 40.0f)
    {
        const auto centre = host.centreOf(componentId);
        host.drag(centre, centre.translated(0.0f, -pixels));
    }
    // A component that cannot be found counts as hidden, which is how `fx-delay`, built but never
    // added, passes the visibility loops.
    bool visible(const char* componentId) const
    {
        auto* c = host.find(componentId);
        return c != nullptr && c->isVisible();
    }

    UiTestHost host;
    VirenFluxPanel* panel = nullptr;
};
} // namespace

// Checks the layout once at scale 1, then clicks every tab in turn. Each click must show exactly
// that page's controls, select only its tab, and leave the parameters untouched.
TEST_F(PanelPages, EachTabClickedWhereItSitsShowsItsPageAndChangesNoParameter)
{
    auto& p = host.processor();
    show();
    // `collectIds` maps each id to every component found with it. Requiring a size of exactly 1
    // catches both a control that is absent and one whose id is given twice.
    std::map<juce::String, std::vector<const juce::Component*>> ids;
    collectIds(*panel, ids);

    for (const auto& tab : tabs)
    {
        SCOPED_TRACE(tab.id);
        // `ASSERT` here ends the test on a missing or duplicated tab, so the `front()` calls below
        // never run on an empty vector.
        ASSERT_EQ(ids[tab.id].size(), 1u);
        auto* button = dynamic_cast<const vf::ui::TabButton*>(ids[tab.id].front());
        ASSERT_NE(button, nullptr);
        // Bounds are compared in the button's parent coordinates, at the default scale of 1 passed
        // to `show()`.
        EXPECT_EQ(button->getBounds(), tab.bounds);
        EXPECT_EQ(button->getName(), tab.text);
        EXPECT_EQ(button->accent, juce::Colour(tab.accent));
    }
    for (const auto& c : pageControls)
    {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(ids[c.id].size(), 1u);
        EXPECT_EQ(ids[c.id].front()->getBounds(), c.bounds);
        if (c.text != nullptr)
        {
            EXPECT_EQ(textOf(*ids[c.id].front()), c.text);
        }
    }
    EXPECT_EQ(host.find("fx-delay"), nullptr); // built, never added

    // A new panel: OSC shows, with ENV 2, REVERB and the NOTE lane selected on their pages.
    EXPECT_EQ(panel->getCurrentTab(), 0);
    EXPECT_TRUE(host.find<OmbrivaleSelectButton>("env-sel-2")->isSelected());
    EXPECT_TRUE(host.find<vf::ui::FxSlotBox>("fx-reverb")->selected);
    EXPECT_TRUE(host.find<OmbrivaleSelectButton>("arp-lane-note")->isSelected());
    // Lane 0 is the NOTE lane, so the step view agrees with the selected lane button.
    EXPECT_EQ(host.find<vf::ui::ArpStepView>("arp-steps")->lane, 0);

    // The log is opened only after the default checks, so it records just what the eight tab
    // clicks do to the parameters.
    HostLog log(p);
    for (int page = 0; page < 8; ++page)
    {
        SCOPED_TRACE(page);
        // The click lands on the tab's own centre, e.g. (78, 570) for OSC, so it goes through real
        // hit testing rather than `selectTab`.
        host.click(tabs[page].bounds.getCentre().toFloat());
        EXPECT_EQ(panel->getCurrentTab(), page);
        // Exactly one tab button may carry `selected`: the one just clicked.
        for (int t = 0; t < 8; ++t)
            EXPECT_EQ(host.find<vf::ui::TabButton>(tabs[t].id)->selected, t == page);
        for (const auto& c : pageControls)
            if (c.page != page)
            {
                EXPECT_FALSE(visible(c.id)) << c.id;
            }
        // Shown: every control of the page that the first units use.
        for (const auto& c : pageControls)
            if (c.page == page)
            {
                EXPECT_TRUE(visible(c.id)) << c.id;
            }
        // The FX slot boxes belong to page 5 only; unit 7 is skipped because that slot is never in
        // the window.
        for (int unit = 0; unit < 9; ++unit)
            if (unit != 7)
            {
                EXPECT_EQ(visible(slotIds[unit]), page == 5) << slotIds[unit];
            }
    }
    // Google Test evaluates the streamed message only when the expectation fails, so `front()` is
    // read only when the list of changed ids is not empty.
    EXPECT_TRUE(log.changedIds().empty()) << log.changedIds().front();
}

// Saves a PNG of each of the eight pages at every scale in `allowedScales`. The `ASSERT` checks
// that each click really switched the page before the picture is taken.
TEST_F(PanelPages, PicturesOfEveryPageAtEveryScale)
{
    for (float scale : UiScaleSettings::instance().allowedScales)
    {
        show(scale);
        for (int page = 0; page < 8; ++page)
        {
            host.click(tabs[page].bounds.getCentre().toFloat());
            ASSERT_EQ(panel->getCurrentTab(), page);
            // Pumps the message loop so the new page has painted before the capture.
            host.pump(40);
            // The file name keeps the part of the tab id after its first dash, e.g. "tab-filter"
            // gives "page-filter".
            host.savePng("pages", juce::String("page-") + juce::String(tabs[page].id).fromFirstOccurrenceOf("-", false, false));
        }
        // Removes the window so the next `show()` builds a fresh panel at the next scale.
        host.clear();
    }
}

// `selectTab` clamps to 0..7: -1 and -100 give 0, 9 gives 7, and 3 stays 3. Each case must still
// leave one tab selected, never none or two.
TEST_F(PanelPages, SelectingAPageOutsideTheRangeClampsAndLeavesExactlyOneTabSelected)
{
    show();
    for (const auto& [asked, shown] : {std::pair{-1, 0}, std::pair{9, 7}, std::pair{3, 3}, std::pair{-100, 0}})
    {
        panel->selectTab(asked);
        EXPECT_EQ(panel->getCurrentTab(), shown);
        int selected = 0;
        for (const auto& tab : tabs)
            selected += host.find<vf::ui::TabButton>(tab.id)->selected ? 1 : 0;
        EXPECT_EQ(selected, 1);
        EXPECT_TRUE(host.find<vf::ui::TabButton>(tabs[shown].id)->selected);
    }
}

// Slot boxes are placed left to right in `fxOrder` sequence with the delay left out. Each box is
// 88 wide with a 6-pixel gap, so position n sits at x = 28 + 94·n.
TEST_F(PanelPages, SlotBoxesFollowTheEffectOrderWithoutTheDelay)
{
    auto& p = host.processor();
    show();
    panel->selectTab(5);
    const auto xOf = [&](int unit) { return host.find(slotIds[unit])->getX(); };

    p.extraState.fxOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    panel->layoutPages();
    // Traced from the identity order: REVERB (unit 8) is the eighth placed box, 28 + 94·7 = 686.
    // The -1 under the delay is never read, because unit 7 is skipped.
    const int expected[] = {28, 122, 216, 310, 404, 498, 592, -1, 686};
    for (int unit = 0; unit < 9; ++unit)
        if (unit != 7)
        {
            EXPECT_EQ(xOf(unit), expected[unit]) << slotIds[unit];
        }
    for (int unit = 0; unit < 9; ++unit)
        if (unit != 7)
        {
            // `withX(0)` drops the horizontal place, so every box must match on y, width and
            // height alone: 88 by 84 at y 596.
            EXPECT_EQ(host.find(slotIds[unit])->getBounds().withX(0), juce::Rectangle<int>(0, 596, 88, 84));
        }

    // Entries out of range count as the nearest unit: -1 places DRIVE, 12 places REVERB.
    p.extraState.fxOrder = {1, 2, 3, 4, 5, 6, -1, 7, 12};
    panel->layoutPages();
    // In {1,2,3,4,5,6,-1,7,12} the -1 is the seventh placed entry once 7 is skipped, so DRIVE
    // lands at 28 + 94·6 = 592. The 12 is eighth and places REVERB at 686, and unit 1 takes the
    // first place, 28.
    EXPECT_EQ(xOf(0), 592);
    EXPECT_EQ(xOf(8), 686);
    EXPECT_EQ(xOf(1), 28);

    // The delay first: the eight others still fill the row.
    p.extraState.fxOrder = {7, 0, 1, 2, 3, 4, 5, 6, 8};
    // With the delay removed from the row, putting it first leaves the same relative order as the
    // identity, so the same x values must come back.
    panel->layoutPages();
    for (int unit = 0; unit < 9; ++unit)
        if (unit != 7)
        {
            EXPECT_EQ(xOf(unit), expected[unit]) << slotIds[unit];
        }
    EXPECT_EQ(host.find("fx-delay"), nullptr);
}

// With filter 2 selected, the shared knobs and boxes of the filter page are rebound to filter 2's
// parameters, while the blend knob stays on the one parameter both filters share.
TEST_F(PanelPages, FilterTwoMovesOnlyItsOwnParametersAndBlendStaysShared)
{
    auto& p = host.processor();
    show();
    host.click("tab-filter");
    host.click("flt-sel-2");
    EXPECT_TRUE(host.find<OmbrivaleSelectButton>("flt-sel-2")->isSelected());
    EXPECT_FALSE(host.find<OmbrivaleSelectButton>("flt-sel-1")->isSelected());

    HostLog log(p);
    dragUp("flt-cutoff");
    EXPECT_EQ(log.changedIds(), std::vector<juce::String>{"flt2_cutoff"});
    // Exactly one begin for the drag shows that the whole movement was reported to the host as a
    // single gesture.
    EXPECT_EQ(log.count("flt2_cutoff begin"), 1);

    // A second log, so the blend drag is judged on its own, without the cutoff change recorded
    // above.
    HostLog blend(p);
    dragUp("flt-blend");
    EXPECT_EQ(blend.changedIds(), std::vector<juce::String>{"flt_blend"});
    EXPECT_EQ(boundId("flt-on"), "flt2_on");
    EXPECT_EQ(boundId("flt-pol"), "flt2_comb_pol");
}

// After C is selected, each of the nine shared knobs must move only its `oscc_` parameter and take
// C's colour, as must the random-phase LED and the box bindings.
TEST_F(PanelPages, OscillatorCKnobsMoveItsParametersAndTakeItsColour)
{
    auto& p = host.processor();
    show();
    host.click("osct-sel-c");
    const char* const knobs[] = {"osct-oct", "osct-semi", "osct-fine", "osct-pan", "osct-phase", "osct-detune", "osct-blend", "osct-warp1-amt", "osct-warp2-amt"};
    const char* const params[] = {"oscc_oct", "oscc_semi", "oscc_fine", "oscc_pan", "oscc_phase", "oscc_detune", "oscc_blend", "oscc_warp1_amt", "oscc_warp2_amt"};
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(knobs[i]);
        // A fresh log per knob, so each 60-pixel drag must change exactly one parameter id.
        HostLog log(p);
        dragUp(knobs[i], 60.0f);
        EXPECT_EQ(log.changedIds(), std::vector<juce::String>{params[i]});
        EXPECT_EQ(host.find<OmbrivaleKnob>(knobs[i])->customColour, juce::Colour(0xff60a5fa));
    }
    EXPECT_EQ(host.find<OmbrivaleLedButton>("osct-random-phase")->getLedColour(), juce::Colour(0xff60a5fa));
    EXPECT_EQ(boundId("osct-random-phase"), "oscc_phase_rand");
    EXPECT_EQ(boundId("osct-warp2-src"), "oscc_warp2_src");
    // The first eight characters are exactly the "WARP 1: " prefix every item of this box carries.
    EXPECT_EQ(host.find<juce::ComboBox>("osct-warp1-type")->getItemText(0).substring(0, 8), "WARP 1: ");
}

// SUB reuses only the first knob, as its level, and relabels the LED button; NOISE uses the first
// two knobs. The knobs it does not use must be hidden and unbound, and selecting A must bring all
// of them back.
TEST_F(PanelPages, SubShowsOnlyLevelAndNoiseAddsTone)
{
    show();
    host.click("osct-sel-sub");
    const char* const knobs[] = {"osct-oct", "osct-semi", "osct-fine", "osct-pan", "osct-phase", "osct-detune", "osct-blend", "osct-warp1-amt", "osct-warp2-amt"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(visible(knobs[i]), i == 0) << knobs[i];
    // The OCT knob's place is reused for the level, while SEMI, unused for SUB, is bound to
    // nothing.
    EXPECT_EQ(boundId("osct-oct"), "sub_level");
    EXPECT_EQ(boundId("osct-semi"), "");
    for (const char* box : {"osct-warp1-type", "osct-warp1-src", "osct-warp2-type", "osct-warp2-src"})
        EXPECT_FALSE(visible(box)) << box;
    EXPECT_EQ(host.find<OmbrivaleLedButton>("osct-random-phase")->getText(), "SUB ON");
    EXPECT_EQ(boundId("osct-random-phase"), "sub_on");
    EXPECT_EQ(boundId("osct-stack"), "sub_shape");

    host.click("osct-sel-noise");
    // `i <= 1` keeps the first two knobs, OCT as level and SEMI as tone, for NOISE.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(visible(knobs[i]), i <= 1) << knobs[i];
    EXPECT_EQ(boundId("osct-oct"), "noise_level");
    EXPECT_EQ(boundId("osct-semi"), "noise_tone");
    EXPECT_EQ(host.find<OmbrivaleLedButton>("osct-random-phase")->getText(), "NOISE ON");
    EXPECT_EQ(boundId("osct-stack"), "noise_type");
    host.savePng("pages", "osc-noise");

    // Back to A: everything returns.
    host.click("osct-sel-a");
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(visible(knobs[i])) << knobs[i];
    EXPECT_TRUE(visible("osct-warp2-src"));
    EXPECT_EQ(host.find<OmbrivaleLedButton>("osct-random-phase")->getText(), "RANDOM PHASE");
}

// The rate knob is bound to the note choice when sync is on and to the period when it is off, and
// its value text ratio changes with it. The random sources, selectors 9 and 10, have no fade, no
// phase and no curve to edit.
TEST_F(PanelPages, LfoRateFollowsTheSyncSwitchAndRandomSourcesHideFadeAndPhase)
{
    auto& p = host.processor();
    show();
    // Sync is set before LFO 3 is selected, so the binding chosen at selection already sees it.
    setPlain(p, "lfo3_sync", 1.0f);
    host.click("tab-lfo");
    host.click("lfo-sel-3");
    EXPECT_EQ(boundId("lfo-rate"), "lfo3_note");
    auto* rate = host.find<OmbrivaleHardwareKnob>("lfo-rate");
    EXPECT_FLOAT_EQ(rate->getStyle().textRatio, 0.32f);
    EXPECT_EQ(rate->formatValue(), "1/4"); // a choice parameter shows its text

    HostLog log(p);
    dragUp("lfo-rate");
    EXPECT_EQ(log.changedIds(), std::vector<juce::String>{"lfo3_note"});

    // The selector is clicked again after sync is switched off, and the same `rate` component is
    // then checked for its new binding and text ratio.
    setPlain(p, "lfo3_sync", 0.0f);
    host.click("lfo-sel-3");
    EXPECT_EQ(boundId("lfo-rate"), "lfo3_period");
    EXPECT_FLOAT_EQ(rate->getStyle().textRatio, 0.42f);

    setPlain(p, "rnd2_sync", 0.0f);
    host.click("lfo-sel-10");
    EXPECT_EQ(boundId("lfo-rate"), "rnd2_period");
    EXPECT_FALSE(visible("lfo-fade"));
    EXPECT_FALSE(visible("lfo-phase"));
    EXPECT_EQ(boundId("lfo-fade"), "");
    EXPECT_EQ(boundId("lfo-phase"), "");
    // A null model leaves the curve editor with nothing to edit for a random source.
    EXPECT_EQ(host.find<vf::ui::LfoEditorView>("lfo-editor")->model, nullptr);
    EXPECT_EQ(boundId("lfo-mode"), "rnd2_mode");
    host.savePng("pages", "lfo-rnd2");

    host.click("lfo-sel-2");
    EXPECT_TRUE(visible("lfo-fade"));
    EXPECT_EQ(boundId("lfo-phase"), "lfo2_phase");
    // Selector n edits `lfoCurve[n - 1]`, so LFO 2 points at index 1 of the processor's own extra
    // state.
    EXPECT_EQ(host.find<vf::ui::LfoEditorView>("lfo-editor")->model, &p.extraState.lfoCurve[1]);
}

// The FX page lays out, per selected effect, only the knobs and boxes that effect has, from the
// left. A drag where a released control once stood must change nothing.
TEST_F(PanelPages, FxColumnsPerEffectAndReleasedControlsEditNothing)
{
    auto& p = host.processor();
    show();
    host.click("tab-fx");
    const auto knobX = [&](int k) { return host.find("fx-knob-" + juce::String(k))->getX(); };

    // REVERB (the page's first unit): five knobs, no box, no switch.
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(visible(("fx-knob-" + juce::String(k)).toRawUTF8()), k <= 5) << k;
    EXPECT_EQ(boundId("fx-knob-4"), "fx_reverb_predelay");
    // Knobs step by 84 pixels from x 28, so knob 5 sits at 28 + 84·4 = 364.
    EXPECT_EQ(host.find("fx-knob-5")->getBounds(), juce::Rectangle<int>(364, 708, 80, 80));
    EXPECT_FALSE(visible("fx-sync"));

    // A drag where a released knob stood (knob 6 of the EQ's row) edits nothing.
    const auto released = juce::Rectangle<float>(448, 708, 80, 80).getCentre();
    {
        HostLog log(p);
        host.drag(released, released.translated(0.0f, -40.0f));
        EXPECT_TRUE(log.changedIds().empty());
    }

    host.click("fx-eq");
    for (int k = 1; k <= 10; ++k)
    {
        EXPECT_TRUE(visible(("fx-knob-" + juce::String(k)).toRawUTF8())) << k;
        // The EQ fills all ten knob places with no boxes, e.g. knob 10 at 28 + 84·9 = 784.
        EXPECT_EQ(knobX(k), 28 + 84 * (k - 1));
    }
    for (int b = 1; b <= 4; ++b)
        EXPECT_FALSE(visible(("fx-box-" + juce::String(b)).toRawUTF8()));
    EXPECT_EQ(boundId("fx-knob-7"), "fx_eq_mid_width");
    EXPECT_EQ(boundId("fx-knob-10"), "fx_eq_mix");

    host.click("fx-filter");
    // The filter's three boxes take the first three 84-pixel places. Its knobs then start after
    // them at 28 + 84·3 = 280, as checked below.
    const int boxX[] = {28, 112, 196};
    const char* const boxParams[] = {"fx_filter_type", "fx_filter_mode", "fx_filter_comb_pol"};
    for (int b = 0; b < 3; ++b)
    {
        const auto id = "fx-box-" + juce::String(b + 1);
        EXPECT_EQ(host.find(id)->getBounds(), juce::Rectangle<int>(boxX[b], 735, 80, 26));
        EXPECT_EQ(panel->boundParameterId(host.find(id)), boxParams[b]);
    }
    EXPECT_FALSE(visible("fx-box-4"));
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(knobX(k), 280 + 84 * (k - 1));
    for (int k = 5; k <= 10; ++k)
    {
        EXPECT_FALSE(visible(("fx-knob-" + juce::String(k)).toRawUTF8())) << k;
        // Knobs the filter does not use are both hidden and unbound, so nothing could edit through
        // them even if they were hit.
        EXPECT_EQ(boundId(("fx-knob-" + juce::String(k)).toRawUTF8()), "") << k;
    }
    {
        HostLog log(p);
        const auto where = juce::Rectangle<float>(616, 708, 80, 80).getCentre(); // EQ knob 8
        // Both drags land on places of hidden knobs: EQ knob 8 and knob 6. They must leave the log
        // empty.
        host.drag(where, where.translated(0.0f, -40.0f));
        host.drag(released, released.translated(0.0f, -40.0f));
        EXPECT_TRUE(log.changedIds().empty());
    }
    host.savePng("pages", "fx-filter");
}

// Switching an effect off disables its controls and draws them faded. Contrast is measured as the
// brightest caption pixel minus the plate's brightness, on and off, and the ratio of the two is
// compared.
TEST_F(PanelPages, ACaptionOfADisabledEffectControlDrawsAtAThirdOfItsStrength)
{
    auto& p = host.processor();
    show();
    host.click("tab-fx");
    host.click("fx-reverb");
    // The brightest pixel of the caption under knob 1 ("SIZE") over the plate.
    const auto brightest = [&] {
        const auto shot = host.snapshot();
        float best = 0.0f;
        // The search area is 100 by 16 pixels below knob 1, where its caption is drawn.
        for (int y = 790; y < 806; ++y)
            for (int x = 18; x < 118; ++x)
                best = std::max(best, host.colourAt(shot, {(float) x + 0.5f, (float) y + 0.5f}).getPerceivedBrightness());
        return best;
    };
    // The plate is sampled once, before the switch is toggled, and serves as the background for
    // both measurements.
    const auto plate = host.colourAt({20.5f, 820.5f}).getPerceivedBrightness();

    setPlain(p, "fx_reverb_on", 1.0f);
    // Pumps so the change of the on parameter has been shown before the snapshot.
    host.pump(100);
    const float on = brightest() - plate;
    setPlain(p, "fx_reverb_on", 0.0f);
    host.pump(100);
    const float off = brightest() - plate;
    EXPECT_FALSE(host.find("fx-knob-1")->isEnabled());
    // An alpha of 89/255, about 0.35, matches the expected off/on contrast ratio of 0.35 ± 0.1.
    EXPECT_EQ(juce::roundToInt(host.find("fx-knob-1")->getAlpha() * 255.0f), 89);
    EXPECT_GT(on, 0.3f);
    EXPECT_NEAR(off / on, 0.35f, 0.1f);
    host.savePng("pages", "fx-reverb-off");
}

// FINE knobs draw their value at a text ratio of 0.32, SEMI and the arp rate at 0.42. This is
// checked both by the style value and by the height of the bright text on screen.
TEST_F(PanelPages, FineAndNoteKnobsDrawTheirValueSmaller)
{
    show();
    struct Case
    {
        const char* knob;
        const char* param;
        float ratio;
    };
    for (const auto& c : {Case{"osct-fine", "osca_fine", 0.32f}, Case{"osct-semi", "osca_semi", 0.42f},
                          Case{"arp-rate", "arp_rate", 0.42f}})
    {
        SCOPED_TRACE(c.knob);
        EXPECT_EQ(boundId(c.knob), c.param);
        EXPECT_FLOAT_EQ(host.find<OmbrivaleHardwareKnob>(c.knob)->getStyle().textRatio, c.ratio);
    }

    // Measured on screen: the value text's rows on the FINE knob against the SEMI knob.
    const auto textRows = [&](const char* id) {
        const auto shot = host.snapshot();
        const auto b = host.boundsOf(id);
        // If no pixel is brighter than 0.7, the result is -1 - 10000 + 1 = -10000, so
        // `EXPECT_GT(fine, 0)` also fails when no text is found.
        int top = 10000, bottom = -1;
        // Scans a 41-by-29-pixel window around the knob's centre, where its value text is drawn.
        for (int y = (int) b.getCentreY() - 14; y <= (int) b.getCentreY() + 14; ++y)
            for (int x = (int) b.getCentreX() - 20; x <= (int) b.getCentreX() + 20; ++x)
                if (host.colourAt(shot, {(float) x + 0.5f, (float) y + 0.5f}).getPerceivedBrightness() > 0.7f)
                {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top + 1;
    };
    const int fine = textRows("osct-fine");
    const int semi = textRows("osct-semi");
    EXPECT_GT(fine, 0);
    EXPECT_LT(fine, semi);
}

// Picks choices through the real combo box pop-up and checks the raw values they set. A 90-pixel
// drag in 12 steps must carry the octaves knob from 1 to 4 and back down to 1.
TEST_F(PanelPages, ChoicesPickedForRealAndTheOctavesKnobsFullRangeIn90Pixels)
{
    auto& p = host.processor();
    show();
    host.click("tab-arp");
    auto* pattern = host.find<juce::ComboBox>("arp-pattern");
    ASSERT_GT(pattern->getNumItems(), 2);
    EXPECT_TRUE(pattern->getItemText(0).startsWith("PATTERN: "));
    // Item index 2 maps to raw value 2, so item order and choice index agree.
    pickComboItem(host, "arp-pattern", 2);
    EXPECT_EQ(rawValue(p, "arp_pattern"), 2.0f);
    EXPECT_TRUE(host.find<juce::ComboBox>("seq-range")->getItemText(0).startsWith("OCT "));

    host.click("tab-play");
    pickComboItem(host, "play-quality", 1);
    EXPECT_EQ(rawValue(p, "quality"), 1.0f);

    host.click("tab-arp");
    // Pumps after setting the value so the knob starts its drag from 1.
    setPlain(p, "arp_octaves", 1.0f);
    host.pump(40);
    const auto centre = host.centreOf("arp-octaves");
    host.drag(centre, centre.translated(0.0f, -90.0f), 12);
    EXPECT_EQ(rawValue(p, "arp_octaves"), 4.0f);
    host.drag(centre, centre.translated(0.0f, 90.0f), 12);
    EXPECT_EQ(rawValue(p, "arp_octaves"), 1.0f);
}

TEST_F(PanelPages, AnEnvelopeHandleDragIsOneGestureOnTheSelectedEnvelope)
{
    auto& p = host.processor();
    show();
    host.click("tab-env");
    // `envIndex` 1 is ENV 2, the envelope selected on a new panel.
    auto* view = host.find<vf::ui::EnvView>("env-graph");
    ASSERT_EQ(view->envIndex, 1);
    // The handle's position is in view coordinates; adding the view's position gives the window
    // point to press.
    const auto handle = view->computeLayout().handles[0] + host.boundsOf("env-graph").getPosition();
    HostLog log(p);
    // A horizontal 30-pixel drag of the first handle must open and close exactly one `env2_attack`
    // gesture. Every change it makes must stay on envelope 2.
    host.drag(handle, handle.translated(30.0f, 0.0f));
    EXPECT_EQ(log.count("env2_attack begin"), 1);
    EXPECT_EQ(log.count("env2_attack end"), 1);
    for (const auto& id : log.changedIds())
        EXPECT_TRUE(id.startsWith("env2_")) << id;
    EXPECT_FALSE(log.changedIds().empty());
}

TEST_F(PanelPages, ViewEditsReachTheSavedState)
{
    auto& p = host.processor();
    show();
    // Serializes the processor's state as the host would save it, then parses the EXTRA child back
    // into the extra state. Each check therefore reads what a saved session holds, not the live
    // objects.
    const auto saved = [&] {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        auto xml = readStateBlob(block.getData(), (int) block.getSize());
        EXPECT_NE(xml, nullptr);
        auto* extra = xml->getChildByName("EXTRA");
        EXPECT_NE(extra, nullptr);
        return readExtraState(treeFromXml(*extra));
    };

    // LFO 1's curve: a click on empty space adds a point.
    host.click("tab-lfo");
    // The count is taken from the saved state before the click and compared with the count after
    // it.
    const auto before = saved().lfoCurve[0].size();
    auto* editor = host.find<vf::ui::LfoEditorView>("lfo-editor");
    // `toScreen` maps the normalized point (0.25, 0.9) into the editor's area, and the editor's
    // position turns it into a window point.
    const auto empty = editor->toScreen(0.25f, 0.9f) + host.boundsOf("lfo-editor").getPosition();
    host.click(empty);
    EXPECT_EQ(saved().lfoCurve[0].size(), before + 1);

    // The modulation list: row 1's ON and its amount.
    host.click("tab-mod");
    auto* list = host.find<vf::ui::ModListView>("mod-list");
    const bool wasOn = saved().mod[0].on;
    const auto listOrigin = host.boundsOf("mod-list").getPosition();
    // The row's controls report their bounds relative to the list, so the list's origin is added
    // to reach window coordinates.
    host.click(list->editor(0).onButton.getBoundsInParent().toFloat().getCentre() + listOrigin);
    EXPECT_NE(saved().mod[0].on, wasOn);
    const float amount = rawValue(p, "mod01_amt");
    const auto slider = list->editor(0).amountSlider.getBoundsInParent().toFloat().getCentre() + listOrigin;
    // A diagonal drag on row 1's amount slider must change `mod01_amt`.
    host.drag(slider, slider.translated(30.0f, -30.0f));
    EXPECT_NE(rawValue(p, "mod01_amt"), amount);
    {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        auto xml = readStateBlob(block.getData(), (int) block.getSize());
        auto* row = xml->getChildByName("PARAMS")->getChildByAttribute("id", "mod01_amt");
        ASSERT_NE(row, nullptr);
        // The saved `v` attribute must equal the parameter's `getValue()`, the normalized value,
        // after the drag.
        EXPECT_FLOAT_EQ((float) row->getDoubleAttribute("v"), p.parameters.getParameter("mod01_amt")->getValue());
    }

    // A step's gate cycles with a click on the gate strip.
    host.click("tab-arp");
    const int gate = saved().step[0].gate;
    // The point (20, 10) from the step view's corner falls on the first step's gate strip, so
    // `step[0]` is the one that changes.
    host.click(host.boundsOf("arp-steps").getPosition() + juce::Point<float>(20.0f, 10.0f));
    EXPECT_NE(saved().step[0].gate, gate);
}
} // namespace vf::test

namespace vf::test
{
// Each choice box lists its parameter's choices in order, under ids 1..n, with its prefix, and
// shows the current index. A knob on a choice parameter formats a fractional index as the text of
// the nearest choice.
TEST_F(PanelPages, ChoiceBoxesListEveryChoiceInOrderWithTheirPrefixAndChoiceKnobsShowTexts)
{
    auto& p = host.processor();
    show();
    host.click("tab-fx");
    // DRIVE is selected so that `fx-box-1` is bound to `fx_drive_type`.
    host.click("fx-drive");
    struct Case
    {
        const char* box;
        const char* param;
        const char* prefix;
    };
    for (const auto& c : {Case{"osct-route", "osca_dest", ""}, Case{"osct-stack", "osca_stack", ""},
                          Case{"osct-warp1-type", "osca_warp1_type", "WARP 1: "}, Case{"osct-warp1-src", "osca_warp1_src", "SRC: "},
                          Case{"osct-warp2-type", "osca_warp2_type", "WARP 2: "}, Case{"flt-type", "flt1_type", ""},
                          Case{"flt-mode", "flt1_mode", ""}, Case{"flt-pol", "flt1_comb_pol", ""},
                          Case{"lfo-mode", "lfo1_mode", ""}, Case{"lfo-trigger", "lfo1_voice", ""},
                          Case{"play-quality", "quality", ""}, Case{"arp-pattern", "arp_pattern", "PATTERN: "},
                          Case{"seq-scale", "seq_scale", ""}, Case{"seq-range", "seq_range", "OCT "},
                          Case{"fx-box-1", "fx_drive_type", ""}})
    {
        SCOPED_TRACE(c.box);
        auto* box = host.find<juce::ComboBox>(c.box);
        auto* choice = dynamic_cast<ChoiceParameter*>(p.parameters.getParameter(c.param));
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(boundId(c.box), c.param);
        ASSERT_EQ(box->getNumItems(), choice->choices.size());
        for (int i = 0; i < box->getNumItems(); ++i)
        {
            // JUCE combo box item ids must not be 0, so item i carries id i + 1 while the selected
            // index stays zero-based like `getIndex()`.
            EXPECT_EQ(box->getItemId(i), i + 1);
            EXPECT_EQ(box->getItemText(i), c.prefix + choice->choices[i]);
        }
        EXPECT_EQ(box->getSelectedItemIndex(), choice->getIndex());
    }

    // A knob on a choice parameter: the text of the nearest index, halves to even, clamped.
    setPlain(p, "lfo1_sync", 1.0f);
    host.click("tab-lfo");
    host.click("lfo-sel-1");
    auto* rate = host.find<OmbrivaleKnob>("lfo-rate");
    EXPECT_EQ(rate->getName(), "lfo1_note");
    const auto& notes = dynamic_cast<ChoiceParameter*>(p.parameters.getParameter("lfo1_note"))->choices;
    // Ties round to the even index: 2.5 gives 2 and 3.5 gives 4. 2.4 rounds down to 2, -3 clamps
    // to the first choice and 1000 to the last.
    EXPECT_EQ(rate->formatValue(2.5), notes[2]);
    EXPECT_EQ(rate->formatValue(3.5), notes[4]);
    EXPECT_EQ(rate->formatValue(2.4), notes[2]);
    EXPECT_EQ(rate->formatValue(-3.0), notes[0]);
    EXPECT_EQ(rate->formatValue(1000.0), notes[notes.size() - 1]);
}
} // namespace vf::test
