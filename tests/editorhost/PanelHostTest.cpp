// The main panel through the built .vst3, as a musician meets it in a host: the editor in an X
// window, real input through the X server at the panel's rectangles times the scale, and what
// the host sees (its log of values and gestures, the saved state).

#include "HostedPluginTest.h"
#include "harness/EditorHost.h"
#include "harness/FactoryPresets.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHost.h"
#include "synth/WavetableBank.h"

#include <gtest/gtest.h>

namespace vf::test
{
namespace
{
using vf::harness::EditorWindow;
using vf::harness::HostLogEntry;

// Adds to the hosted fixture the scale file, a parameter lookup by host name and the saved state
// as text; each test starts from its own temporary home, so a scale written here is the one the
// editor finds.
class PanelHostTest : public HostedPluginTest
{
protected:
    juce::File settingsFile() const { return home.folder().getChildFile(".config/VIREN FLUX/ui.settings"); }

    // Writes the scale the editor reads when it opens, so call it before an EditorWindow is made;
    // ASSERT_TRUE can stop the test here because the method returns void.
    void writeScale(const char* text)
    {
        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE(settingsFile().replaceWithText(text, false, false, nullptr));
    }

    // Looks a parameter up by the name the host shows, reporting a missing one as a failure that
    // names it.
    juce::AudioProcessorParameter& param(const char* name)
    {
        auto* p = plugin->findParameter(name);
        EXPECT_NE(p, nullptr) << name;
        return *p;
    }

    /** The plug-in's own saved state as XML text. */
    juce::String stateText()
    {
        // Empty when the state cannot be read as XML, so a contains() check on it stays false and
        // the polling that uses it times out.
        auto xml = savedStateXml();
        return xml != nullptr ? xml->toString() : juce::String();
    }
};

// Counts log entries of one kind for one parameter; names are compared whole, so "FX VIREN DELAY
// TIME" never counts entries of "FX VIREN DELAY TIME SYNC".
int count(const std::vector<HostLogEntry>& log, HostLogEntry::Kind kind, const juce::String& name)
{
    return (int) std::count_if(log.begin(), log.end(), [&](const auto& e) { return e.kind == kind && e.name == name; });
}

// A knob to drag: an id for the trace, its centre in panel coordinates and the parameter name the
// host log shows for it.
struct Knob
{
    const char* id;
    juce::Point<float> centre;
    const char* parameter;
};
} // namespace

TEST_F(PanelHostTest, TheScaleBoxResizesTheHostsWindowAndKeepsTheChoice)
{
    // A stored 1.30 is not an item of the box, and the editor opens at 1600 x 1055, the size 1.25
    // gives; the inner block closes that window before the next scale is written.
    writeScale("1.30");
    {
        EditorWindow window(plugin->instance());
        ASSERT_TRUE(window.waitUntilShown());
        EXPECT_EQ(window.editorSize(), juce::Rectangle<int>(1600, 1055));
    }

    writeScale("1.00");
    EditorWindow window(plugin->instance());
    ASSERT_TRUE(window.waitUntilShown());
    // ASSERT rather than EXPECT, because the click below is aimed at where the box sits at 1280 x
    // 844.
    ASSERT_EQ(window.editorSize(), juce::Rectangle<int>(1280, 844));
    // The box at 1172, 48, 92, 28 shows "100 %"; the next item down is "125 %".
    ASSERT_TRUE(window.click({1218.0f, 62.0f}));
    vf::harness::pumpMessages(1000); // the list opens (a sanitizer build is slow)
    // Down moves the open list from 100 % to 125 % and Return takes it; the editor, then the X
    // window, must grow to 1600 wide, and the file keeps the choice as "1.25".
    ASSERT_TRUE(window.key("Down"));
    ASSERT_TRUE(window.key("Return"));
    EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return window.editorSize() == juce::Rectangle<int>(1600, 1055); }, 10000));
    EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return window.xGeometry().getWidth() == 1600; }, 10000));
    EXPECT_EQ(settingsFile().loadFileAsString(), "1.25");
}

TEST_F(PanelHostTest, KnobDragsLampsAndResetReachTheHost)
{
    EditorWindow window(plugin->instance());
    ASSERT_TRUE(window.waitUntilShown());
    vf::harness::HostLog log(plugin->instance());

    const Knob knobs[] = {{"viren-x", {832, 176}, "VIREN X"},
                          {"macro-1", {948, 176}, "MACRO 1"},
                          {"space", {956, 632}, "SPACE"},
                          {"out-knob", {1056, 632}, "OUT"}};
    // Each knob is dragged 50 px up; its parameter must show one begin, one end and at least one
    // value, with the log opening on the begin and closing on the end.
    for (const auto& knob : knobs)
    {
        SCOPED_TRACE(knob.id);
        log.clear();
        ASSERT_TRUE(window.drag(knob.centre, knob.centre.translated(0.0f, -50.0f)));
        vf::harness::pumpMessages(60);
        const auto entries = log.entries();
        EXPECT_EQ(count(entries, HostLogEntry::Kind::gestureBegin, knob.parameter), 1) << log.text();
        EXPECT_EQ(count(entries, HostLogEntry::Kind::gestureEnd, knob.parameter), 1) << log.text();
        EXPECT_GE(count(entries, HostLogEntry::Kind::value, knob.parameter), 1) << log.text();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().kind, HostLogEntry::Kind::gestureBegin);
        EXPECT_EQ(entries.back().kind, HostLogEntry::Kind::gestureEnd);
    }

    // The oscillator C lamp toggles its switch.
    auto& oscC = param("OSC C ON");
    const float before = oscC.getValue();
    // Only a change is checked, not its direction, so the test holds whichever state the switch
    // starts in.
    ASSERT_TRUE(window.click({66.0f, 410.0f}));
    EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return oscC.getValue() != before; }, 10000));

    // RESET, clicked where it sits inside the pad, puts the point back: one gesture per parameter.
    param("VIREN Y").setValueNotifyingHost(0.9f);
    // Lets the 0.9 settle before the log is cleared, so the log holds only what RESET sends.
    vf::harness::pumpMessages(60);
    log.clear();
    ASSERT_TRUE(window.click({749.0f, 149.0f}));
    vf::harness::pumpMessages(100);
    const auto entries = log.entries();
    juce::StringArray kinds;
    for (const auto& e : entries)
        kinds.add(e.kind == HostLogEntry::Kind::value ? "value " + e.name : (e.kind == HostLogEntry::Kind::gestureBegin ? "begin " : "end ") + e.name);
    EXPECT_EQ(kinds, juce::StringArray({"begin VIREN X", "value VIREN X", "end VIREN X", "begin VIREN Y", "value VIREN Y", "end VIREN Y"}))
        << log.text();
    EXPECT_NEAR(param("VIREN X").getValue(), 0.5f, 1e-6f);
    EXPECT_NEAR(param("VIREN Y").getValue(), 0.3f, 1e-6f);
}

TEST_F(PanelHostTest, TableStepsWrapAroundAndTheStateKeepsTheNewTable)
{
    const auto& tables = vf::synth::WavetableBank::tables();
    const auto current = std::find_if(tables.begin(), tables.end(),
                                      [](const auto& t) { return t.name == vf::synth::defaultWavetableName(1); });
    ASSERT_NE(current, tables.end());
    // With start at 2, the loop clicks previous three times: 2 to 1, 1 to 0, then 0 wraps to the
    // last table.
    const int start = (int) (current - tables.begin());

    EditorWindow window(plugin->instance());
    ASSERT_TRUE(window.waitUntilShown());
    // Oscillator B's previous button sits at 352, 262, 38, 24; next at 394, 262, 38, 24.
    for (int k = 0; k <= start; ++k)
    {
        ASSERT_TRUE(window.click({371.0f, 274.0f}));
        vf::harness::pumpMessages(40);
    }
    // The table name is matched with its quotes, so a name that is only part of another value does
    // not pass.
    EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return stateText().contains("\"" + tables.back().name + "\""); }, 10000))
        << "previous on the first table selects the last";
    ASSERT_TRUE(window.click({413.0f, 274.0f}));
    EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return stateText().contains("\"" + tables.front().name + "\""); }, 10000))
        << "next on the last table selects the first";
}

TEST_F(PanelHostTest, ADelayKnobFollowsItsSyncSwitchWhenTheHostChangesIt)
{
    EditorWindow window(plugin->instance());
    ASSERT_TRUE(window.waitUntilShown());
    vf::harness::HostLog log(plugin->instance());

    // Both switches are set with setValue, which the log does not record as an edit; the drags
    // must then reach the knob each switch state shows, the time knob with DELAY SYNC at 0 and the
    // cycle knob with MOVE SYNC at 1.
    param("FX VIREN DELAY SYNC").setValue(0.0f); // host automation
    param("FX VIREN DELAY MOVE SYNC").setValue(1.0f);
    vf::harness::pumpMessages(150);

    // Each spot holds a pair of knobs, one per switch state; the begin counts below show which
    // knob of the pair the drag reached.
    ASSERT_TRUE(window.drag({1096.0f, 440.0f}, {1096.0f, 400.0f}));
    ASSERT_TRUE(window.drag({744.0f, 440.0f}, {744.0f, 400.0f}));
    vf::harness::pumpMessages(60);
    const auto entries = log.entries();
    EXPECT_EQ(count(entries, HostLogEntry::Kind::gestureBegin, "FX VIREN DELAY TIME"), 1) << log.text();
    EXPECT_EQ(count(entries, HostLogEntry::Kind::gestureBegin, "FX VIREN DELAY TIME SYNC"), 0) << log.text();
    EXPECT_EQ(count(entries, HostLogEntry::Kind::gestureBegin, "FX VIREN DELAY MOVE CYCLE"), 1) << log.text();
    EXPECT_EQ(count(entries, HostLogEntry::Kind::gestureBegin, "FX VIREN DELAY MOVE SPEED"), 0) << log.text();
}
} // namespace vf::test
