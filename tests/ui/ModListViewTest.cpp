/*
 * Exercises ModListView, a scrolling set of editors over 64 modulation rows, where each editor's
 * amount slider drives the parameter from amountId and its other controls write into
 * processor.extraState.mod and report through onChange. The fixture builds the view from the
 * processor's parameters, extra state, source names and engine destination ids, and counts
 * onChange calls in notices. ParameterWatch tells gesture-wrapped host changes apart from stray
 * writes. pathOf and rootTitles walk the destination menu tree. The last test opens real popup
 * windows and clicks them with the real X pointer, so it needs an X display and the xdotool
 * program.
 */
#include "KitViewHost.h"

#include "synth/ModulationSources.h"
#include "ui/kit/ModDestinationMenu.h"
#include "ui/kit/ModListView.h"

#include <map>

using vf::ui::ModListView;

namespace
{
// Every pointer coordinate below assumes the list shown at this size: 28 px per editor, the amount
// bar spanning x 470..650, and the scroll bar near x 830.
constexpr int listWidth = 840, listHeight = 226;

/** Records what the host would see of one parameter: value changes and gesture edges. */
struct ParameterWatch : juce::AudioProcessorParameter::Listener
{
    // The watch registers itself on construction and removes itself in the destructor, so it must
    // not outlive its parameter, and it records only what happens while it exists.
    explicit ParameterWatch(juce::RangedAudioParameter* p) : parameter(p) { parameter->addListener(this); }
    ~ParameterWatch() override { parameter->removeListener(this); }

    // changesInGesture counts only changes that arrive between a begin and an end, so changes ==
    // changesInGesture shows that every change was wrapped in a gesture.
    void parameterValueChanged(int, float) override
    {
        ++changes;
        if (gestureOpen)
            ++changesInGesture;
    }
    // gestureOpen follows only the latest edge, so nested begins are not tracked.
    void parameterGestureChanged(int, bool starting) override
    {
        (starting ? begins : ends)++;
        gestureOpen = starting;
    }

    juce::RangedAudioParameter* parameter;
    int changes = 0, changesInGesture = 0, begins = 0, ends = 0;
    bool gestureOpen = false;
};

// Rows are zero-based and ids one-based, padded to two digits: row 0 gives "mod01_amt", row 12
// gives "mod13_amt", row 63 gives "mod64_amt".
juce::String amountId(int row)
{
    return "mod" + juce::String(row + 1).paddedLeft('0', 2) + "_amt";
}

class ModListViewTest : public vf::test::KitViewHost
{
protected:
    ModListView& showList()
    {
        auto& processor = host.processor();
        auto& view =
            showView(std::make_unique<ModListView>(processor.parameters, processor.extraState,
                                                   vf::synth::modSourceNames(), processor.engine.modDestinationIds()),
                     listWidth, listHeight);
        // Counting onChange calls lets a test tell a row write-back apart from a parameter change,
        // which never notifies.
        view.onChange = [this] { ++notices; };
        return view;
    }

    // The raw value is the plain amount, read atomically, rather than the 0..1 normalised form.
    float amount(int row) { return host.processor().parameters.getRawParameterValue(amountId(row))->load(); }
    // Converting to 0..1 and notifying the host sets the value as host automation would, with no
    // gesture around it.
    void setAmount(int row, float plain)
    {
        auto* p = host.processor().parameters.getParameter(amountId(row));
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }
    /** A point inside editor k's amount bar, right of the centre tick. */
    static juce::Point<float> barPoint(int k) { return {600.0f, 28.0f * (float) k + 13.0f}; }

    int notices = 0;
};

TEST_F(ModListViewTest, ScrollsByWheelAndBarAndClampsTheFirstRow)
{
    auto& view = showList();
    const juce::Point<float> rowNumber(20.0f, 13.0f); // the view's own strip, no control there

    host.wheel(rowNumber, -vf::test::UiTestHost::wheelNotch); // down: 8 x 0.195 rounds to 2 rows
    EXPECT_EQ(view.getFirstRow(), 2);
    host.wheel(rowNumber, 2.0f * vf::test::UiTestHost::wheelNotch); // up: 3.1 rounds to 3
    EXPECT_EQ(view.getFirstRow(), 0);
    for (int i = 0; i < 40; ++i)
        host.wheel(rowNumber, -vf::test::UiTestHost::wheelNotch);
    // 56 is the last valid first row: 64 rows with eight editors shown leave 56 rows above the
    // final page.
    EXPECT_EQ(view.getFirstRow(), 56);
    EXPECT_EQ(view.getScrollBar().getCurrentRangeStart(), 56.0);

    // setFirstRow clamps on both sides, to 0..56.
    view.setFirstRow(-5);
    EXPECT_EQ(view.getFirstRow(), 0);
    view.setFirstRow(100);
    EXPECT_EQ(view.getFirstRow(), 56);
    view.setFirstRow(0);

    // The thumb dragged half way down the track shows rows from about the middle; the editors
    // follow the bar, and the bar's range start is always a whole row.
    host.drag({830.0f, 14.0f}, {830.0f, 127.0f});
    EXPECT_GE(view.getFirstRow(), 28);
    EXPECT_LE(view.getFirstRow(), 36);
    EXPECT_EQ(view.getScrollBar().getCurrentRangeStart(), (double) view.getFirstRow());
    // Writing the parameter of the row now at the top checks that editor 0 shows that row's value
    // after a thumb drag.
    setAmount(view.getFirstRow(), 33.0f);
    EXPECT_FLOAT_EQ((float) view.editor(0).amountSlider.getValue(), amount(view.getFirstRow()));
    // Dragging past the end of the track still stops at the last valid first row.
    host.drag({830.0f, 127.0f}, {830.0f, 400.0f});
    EXPECT_EQ(view.getFirstRow(), 56);
}

TEST_F(ModListViewTest, AmountSliderEditsTheRowItShows)
{
    auto& view = showList();
    view.setFirstRow(10);
    // Zeroing all 64 amounts makes any write to the wrong row show up in the loop further down.
    for (int row = 0; row < 64; ++row)
        setAmount(row, 0.0f);

    // Editor 2 shows row 13: a press on its bar at x 605 (three quarters of 470..650) means +50.
    ParameterWatch watch(host.processor().parameters.getParameter(amountId(12)));
    // The drag starts at 560, the middle of 470..650 where the amount is 0, and ends at 605, 135
    // of the 180 px.
    host.drag({560.0f, 28.0f * 2 + 13.0f}, {605.0f, 28.0f * 2 + 13.0f});
    EXPECT_NEAR(amount(12), 50.0f, 1.5f);
    // Exactly one begin and one end, with every change inside them, is what a host needs to record
    // the drag as a single edit.
    EXPECT_EQ(watch.begins, 1);
    EXPECT_EQ(watch.ends, 1);
    EXPECT_GT(watch.changesInGesture, 0);
    EXPECT_EQ(watch.changes, watch.changesInGesture);
    for (int row = 0; row < 64; ++row)
    {
        if (row != 12)
        {
            EXPECT_EQ(amount(row), 0.0f) << amountId(row);
        }
    }

    // After a scroll the same editor edits its new row.
    view.setFirstRow(40);
    // With first row 40, editor 2 shows row 42; x 515 is a quarter of the bar, so the amount goes
    // to -50.
    host.drag({560.0f, 28.0f * 2 + 13.0f}, {515.0f, 28.0f * 2 + 13.0f});
    EXPECT_NEAR(amount(42), -50.0f, 1.5f);
    EXPECT_NEAR(amount(12), 50.0f, 1.5f);
    EXPECT_EQ(notices, 0); // the amount is a parameter, not a row write-back
}

TEST_F(ModListViewTest, OnTogglesTheRowOnceAndRecoloursItsBar)
{
    auto& view = showList();
    // A nonzero amount gives the bar a visible fill, whose colour shows the row's on state.
    setAmount(3, 80.0f);
    view.setFirstRow(3); // editor 0 shows row 4
    host.pump();
    EXPECT_TRUE(vf::test::coloursMatch(host.colourAt(barPoint(0)), OmbrivaleTheme::violet, 4));

    // The click toggles row 3, the row editor 0 shows; row 0 staying on shows that the switch
    // edits the displayed row, not the row with the editor's own index.
    host.click("mod-on-1");
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(host.processor().extraState.mod[3].on);
    EXPECT_TRUE(host.processor().extraState.mod[0].on);
    host.pump();
    // While the row is off its bar is drawn grey instead of violet.
    EXPECT_TRUE(vf::test::coloursMatch(host.colourAt(barPoint(0)), juce::Colour(0xff5d6570), 4));

    host.click("mod-on-1");
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(host.processor().extraState.mod[3].on);
}

TEST_F(ModListViewTest, OnAndBiAreDrawnAsTheOtherSmallSwitches)
{
    // Their labels take the switches' colours (bright while on, grey while off), never the stock
    // text button's blue.
    auto& view = showList();
    auto& row = view.editor(0);
    const auto count = [&](const juce::Image& shot, const juce::Component& c, juce::Colour colour)
    {
        int n = 0;
        const auto r = host.boundsOf(c);
        // Sampling stops 1 px inside each edge so that the switch's border is not counted.
        for (float y = r.getY() + 1.0f; y < r.getBottom() - 1.0f; y += 1.0f)
            for (float x = r.getX() + 1.0f; x < r.getRight() - 1.0f; x += 1.0f)
                n += vf::test::coloursMatch(host.colourAt(shot, {x, y}), colour, 6) ? 1 : 0;
        return n;
    };
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(on ? "on" : "off");
        row.onButton.setToggleState(on, juce::dontSendNotification);
        row.bipolarButton.setToggleState(on, juce::dontSendNotification);
        const auto shot = host.snapshot();
        for (const juce::Component* c : {static_cast<juce::Component*>(&row.onButton),
                                         static_cast<juce::Component*>(&row.bipolarButton)})
        {
            EXPECT_GT(count(shot, *c, on ? juce::Colour(0xfff0f0f0) : juce::Colour(0xffd4dae1)), 0);
            // No pixel may carry the stock text button's blue in either state.
            EXPECT_EQ(count(shot, *c, juce::Colour(0xff378add)), 0);
        }
    }
    host.savePng("kit", "mod-list-switches");
}

TEST_F(ModListViewTest, UnknownSourceIsWrittenBackEmpty)
{
    auto& processor = host.processor();
    // Fields run source, destination, bipolar, curve, on; this source is not among modSourceNames.
    processor.extraState.mod[1] = {"NO SUCH SOURCE", "osca_level", false, 0.25f, true};
    processor.extraState.mod[2] = {"LFO3", "flt1_cutoff", true, -0.5f, true};
    auto& view = showList();
    // An unknown source selects item 1, the "-" entry.
    EXPECT_EQ(view.editor(1).sourceBox.getSelectedId(), 1);
    EXPECT_EQ(view.editor(1).sourceBox.getText(), "-");
    EXPECT_EQ(view.editor(2).sourceBox.getText(), "LFO3");

    // Any edit writes the whole row back: the unknown source is stored as empty, while the
    // destination and curve are kept and only bipolar changes.
    host.click(view.editor(1).bipolarButton.getBounds().getCentre().toFloat());
    const ModRow& row = processor.extraState.mod[1];
    EXPECT_EQ(row.src, "");
    EXPECT_EQ(row.dst, "osca_level");
    EXPECT_TRUE(row.bipolar);
    EXPECT_FLOAT_EQ(row.curve, 0.25f);
    EXPECT_EQ(notices, 1);
}

TEST_F(ModListViewTest, LoadingWritesNothing)
{
    auto& processor = host.processor();
    for (int r = 0; r < 64; ++r)
        processor.extraState.mod[(size_t) r] = {r % 3 == 0 ? "ENV2" : "BOGUS", r % 2 == 0 ? "osca_level" : "nothing",
                                                r % 2 == 1, (float) (r - 32) / 40.0f, r % 5 != 0};
    std::vector<float> amounts;
    for (int r = 0; r < 64; ++r)
    {
        // Amounts from -90 to 99, one per row, so each editor's value is distinct.
        setAmount(r, (float) (r * 3 - 90));
        amounts.push_back(amount(r));
    }
    const ExtraState before = processor.extraState;

    // The watches are made after the amounts are set, so only writes made by the view are counted.
    std::vector<std::unique_ptr<ParameterWatch>> watches;
    for (int r = 0; r < 64; ++r)
        watches.push_back(std::make_unique<ParameterWatch>(processor.parameters.getParameter(amountId(r))));

    auto& view = showList();
    for (const int first : {5, 56, 0, 31})
        view.setFirstRow(first);
    // After setFirstRow(31), one wheel notch down moves two rows, leaving row 33 in editor 0.
    host.wheel({20.0f, 13.0f}, -vf::test::UiTestHost::wheelNotch);
    host.pump(50);

    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(processor.extraState == before);
    for (int r = 0; r < 64; ++r)
    {
        EXPECT_EQ(watches[(size_t) r]->changes, 0) << amountId(r);
        EXPECT_EQ(amount(r), amounts[(size_t) r]);
    }
    // The editors show what the rows hold.
    EXPECT_FLOAT_EQ((float) view.editor(0).amountSlider.getValue(), amounts[33]);
    EXPECT_EQ(view.editor(0).onButton.getToggleState(), processor.extraState.mod[33].on);
    EXPECT_FLOAT_EQ((float) view.editor(0).curveSlider.getValue(), processor.extraState.mod[33].curve);
}

TEST(ModListAmountText, RoundsHalvesAwayFromZero)
{
    // Positive results carry a "+" sign, and zero and anything that rounds to zero read "0".
    const std::pair<double, const char*> cases[] = {{100.0, "+100"}, {-100.0, "-100"}, {0.0, "0"},  {0.4, "0"},
                                                    {0.5, "+1"},     {-0.5, "-1"},     {2.5, "+3"}, {-35.2, "-35"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ModListView::amountText(value), text) << value;
}

//==============================================================================
/** The path of titles to the item with an id ("ENV > ENV 3 > text"), or empty. */
juce::String pathOf(const juce::PopupMenu& menu, int id, const juce::String& prefix = {})
{
    // Depth-first search: each sub-menu's title is added to the prefix with " > ", the first match
    // wins, and an item that has a sub-menu is never matched by its own id.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
        {
            const auto found = pathOf(*item.subMenu, id, prefix + item.text + " > ");
            if (found.isNotEmpty())
                return found;
        }
        else if (item.itemID == id)
            return prefix + item.text;
    }
    return {};
}

// Only the top level is listed; a section shows up under its own title.
juce::StringArray rootTitles(const juce::PopupMenu& menu)
{
    juce::StringArray titles;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        titles.add(it.getItem().text);
    return titles;
}

TEST_F(ModListViewTest, DestinationMenuPlacesEachIdUnderItsSection)
{
    auto& tree = host.processor().parameters;
    auto nameOf = [&](const char* id) { return tree.getParameter(id)->getName(64); };

    const struct
    {
        const char* id;
        juce::String path;
    } cases[] = {
        {"env1_attack", "ENV > ENV 1 (AMP) > " + nameOf("env1_attack")},
        {"env3_decay", "ENV > ENV 3 > " + nameOf("env3_decay")},
        {"fx_delay_mix", "VIREN DELAY > " + nameOf("fx_delay_mix")},
        {"fx_comp_attack", "FX > COMP > " + nameOf("fx_comp_attack")},
        {"fx_reverb_mix", "FX > REVERB > " + nameOf("fx_reverb_mix")},
        {"fx_unknown_amt", "FX > FX > fx_unknown_amt"},
        {"viren_x", "VIREN > " + nameOf("viren_x")},
        {"space", "VIREN > " + nameOf("space")},
        {"unison_spread", "VIREN > " + nameOf("unison_spread")},
        {"glide", "PLAY > " + nameOf("glide")},
        {"out", "OUTPUT > " + nameOf("out")},
        {"osca_level", "OSC A > " + nameOf("osca_level")},
        {"oscc_pos", "OSC C > " + nameOf("oscc_pos")},
        {"noise_level", "SUB / NOISE > " + nameOf("noise_level")},
        {"flt2_cutoff", "FILTER > " + nameOf("flt2_cutoff")},
        {"lfo4_period", "LFO > " + nameOf("lfo4_period")},
        {"rnd2_period", "RANDOM > " + nameOf("rnd2_period")},
        {"voices", "OTHER > " + nameOf("voices")},
        {"no_such_id", "OTHER > no_such_id"},
        {"envx", "ENV > ENV x > envx"},
        {"OSCA_level", "OTHER > OSCA_level"}, // prefixes are case-sensitive
    };

    juce::StringArray ids;
    for (const auto& c : cases)
        ids.add(c.id);
    juce::ComboBox box;
    box.addItem("-", 1);
    // The box already holds "-" as id 1, so the builder numbers each destination by its index + 2.
    vf::ui::buildModDestinationMenu(box, ids, tree);

    // Ids absent from the tree, such as "fx_unknown_amt" and "no_such_id", are listed under their
    // raw id, and anything without a known prefix falls under OTHER.
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(pathOf(*box.getRootMenu(), i + 2), cases[i].path) << ids[i];
    EXPECT_EQ(rootTitles(*box.getRootMenu()),
              juce::StringArray({"-", "OSC A", "OSC C", "SUB / NOISE", "FILTER", "ENV", "LFO", "RANDOM", "VIREN",
                                 "VIREN DELAY", "FX", "PLAY", "OUTPUT", "OTHER"}));

    // Every destination the engine offers is listed once, under its index + 2.
    const auto engineIds = host.processor().engine.modDestinationIds();
    juce::ComboBox full;
    full.addItem("-", 1);
    vf::ui::buildModDestinationMenu(full, engineIds, tree);
    // getNumItems counts leaf items inside sub-menus too, so the total is every engine id plus
    // "-".
    EXPECT_EQ(full.getNumItems(), engineIds.size() + 1);
    for (int i = 0; i < engineIds.size(); ++i)
        EXPECT_TRUE(pathOf(*full.getRootMenu(), i + 2).endsWith(nameOf(engineIds[i].toRawUTF8()))) << engineIds[i];
}
} // namespace

namespace
{
/** The visible top-level windows other than the host's, newest last: open popup menus. */
std::vector<juce::Component*> popupWindows(juce::Component& hostWindow)
{
    // The host window is skipped, and a component is kept only while it is both visible and
    // showing, so closed menus drop out.
    std::vector<juce::Component*> result;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != &hostWindow && c->isVisible() && c->isShowing())
            result.push_back(c);
    return result;
}

/** A left click of the real X pointer where it is, through the X server's test extension. */
bool clickRealPointer()
{
    // Fails if xdotool cannot be started or exits with a nonzero code; it waits up to 5 s for the
    // process to finish.
    juce::ChildProcess xdotool;
    if (!xdotool.start(juce::StringArray{"xdotool", "click", "1"}))
        return false;
    xdotool.waitForProcessToFinish(5000);
    return xdotool.getExitCode() == 0;
}

/** Parks the real pointer back in the screen's far corner, where the host keeps it, however the
    test ends. */
struct PointerParker
{
    // The destructor runs even when an ASSERT ends the test early, so the pointer is always parked
    // again.
    ~PointerParker() { juce::Desktop::setMousePosition({2550, 1590}); }
};

TEST_F(ModListViewTest, DestinationPickedFromTheOpenedMenu)
{
    const PointerParker parker;
    auto& view = showList();
    auto& box = view.editor(0).destinationBox;
    host.click(box.getBounds().getCentre().toFloat());
    ASSERT_TRUE(host.pumpUntil([&] { return popupWindows(host.window()).size() == 1; }));
    auto* menu = popupWindows(host.window())[0];
    // Child 0 is the "-" item, so child 1 is the first section, "OSC A".
    ASSERT_GE(menu->getNumChildComponents(), 2);

    // The pointer rests on "OSC A" (the item after "-") until its sub-menu opens.
    auto* section = menu->getChildComponent(1);
    juce::Desktop::setMousePosition(section->getScreenBounds().getCentre());
    // Hovering the section opens its sub-menu as a second popup window; the wait is allowed up to
    // 3 s.
    ASSERT_TRUE(host.pumpUntil([&] { return popupWindows(host.window()).size() == 2; }, 3000));
    auto* subMenu = popupWindows(host.window())[1];
    ASSERT_GE(subMenu->getNumChildComponents(), 3);

    // The third item of the OSC A sub-menu, which should be the third "osca_" id in engine order,
    // as checked below.
    auto* item = subMenu->getChildComponent(2);
    juce::Desktop::setMousePosition(item->getScreenBounds().getCentre());
    // Pumping after the move lets the menu pick up the hover before the click arrives.
    host.pump(150);
    ASSERT_TRUE(clickRealPointer());
    ASSERT_TRUE(host.pumpUntil([&] { return notices > 0; }, 3000));

    juce::StringArray oscA;
    for (const auto& id : host.processor().engine.modDestinationIds())
        if (id.startsWith("osca_"))
            oscA.add(id);
    EXPECT_EQ(host.processor().extraState.mod[0].dst, oscA[2]);
    EXPECT_EQ(notices, 1);
    // Picking an item closes both popup windows.
    EXPECT_TRUE(popupWindows(host.window()).empty());
}
} // namespace
