// The keyboard in a host that gives clicks and keys and nothing else: a click on a text field lets
// the user type into it, and Return or Space never press a button the user did not aim at.

#include "HostedPluginTest.h"
#include "harness/EditorHost.h"
#include "harness/FactoryPresets.h"
#include "support/PresetBarPoints.h"

#include <gtest/gtest.h>

namespace vf::test
{
namespace
{
using vf::harness::EditorWindow;
using vf::harness::HostLogEntry;

// Panel coordinates (the preset bar's in support/PresetBarPoints.h).
const juce::Point<float> spaceKnob{956.0f, 632.0f}, firstTab{78.0f, 570.0f};

class KeyboardHostTest : public HostedPluginTest
{
protected:
    juce::Array<juce::File> userFiles() const
    {
        return presetFolder().findChildFiles(juce::File::findFiles, true, "*");
    }

    static int values(const std::vector<HostLogEntry>& log)
    {
        return (int) std::count_if(log.begin(), log.end(),
                                   [](const auto& e) { return e.kind == HostLogEntry::Kind::value; });
    }
};
} // namespace

TEST_F(KeyboardHostTest, TheSearchBoxAndThePresetNameTakeTyping)
{
    // A name that only one factory preset holds, typed whole: the chevrons then step to it alone.
    const auto& presets = vf::harness::factoryPack().presets;
    ASSERT_GT(presets.size(), 10u);
    juce::String wanted;
    for (const auto& p : presets)
        if (p.category.isNotEmpty() &&
            std::count_if(presets.begin(), presets.end(),
                          [&](const auto& q) { return q.name.containsIgnoreCase(p.name); }) == 1)
        {
            wanted = p.name;
            break;
        }
    ASSERT_TRUE(wanted.isNotEmpty());

    EditorWindow window(plugin->instance());
    ASSERT_TRUE(window.waitUntilShown());
    // A button had the focus before: the chevron's click loads a preset.
    ASSERT_TRUE(window.click(nextChevron));
    ASSERT_TRUE(vf::harness::pumpMessagesUntil([&] { return presetName().isNotEmpty(); }, 10000));

    ASSERT_TRUE(window.click(lcd));
    vf::harness::pumpMessages(300);
    ASSERT_TRUE(window.click(searchBox));
    ASSERT_TRUE(window.type(wanted));
    ASSERT_TRUE(window.key("Return"));
    vf::harness::pumpMessages(200);
    EXPECT_NE(presetName(), wanted) << "typing loads nothing";

    ASSERT_TRUE(window.click(nextChevron));
    EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return presetName() == wanted; }, 10000)) << presetName();

    // The preset name field takes typing too: Return saves under the typed name.
    ASSERT_TRUE(window.click(saveStamp));
    vf::harness::pumpMessages(200);
    ASSERT_TRUE(window.type("Mine"));
    ASSERT_TRUE(window.key("Return"));
    ASSERT_TRUE(vf::harness::pumpMessagesUntil([&] { return userFiles().size() == 1; }, 10000));
    EXPECT_EQ(userFiles()[0].getFileName(), "Mine.vflux");
    EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return presetName() == "Mine"; }, 10000)) << presetName();
}

TEST_F(KeyboardHostTest, AValueTypedIntoAKnobsInlineEditorSetsIt)
{
    EditorWindow window(plugin->instance());
    ASSERT_TRUE(window.waitUntilShown());
    auto* space = plugin->findParameter("SPACE");
    ASSERT_NE(space, nullptr);

    // The preset bar's chevron had the focus last: the typed keys must not reach it.
    ASSERT_TRUE(window.click(nextChevron));
    ASSERT_TRUE(vf::harness::pumpMessagesUntil([&] { return presetName().isNotEmpty(); }, 10000));
    const auto loaded = presetName();

    struct Case
    {
        const char* typed;
        float normalised; // SPACE runs from 0 to 100
    };
    for (const auto& c : {Case{"72", 0.72f}, Case{"15", 0.15f}, Case{"250", 1.0f}})
    {
        SCOPED_TRACE(c.typed);
        vf::harness::pumpMessages(500); // no double click with the last one
        ASSERT_TRUE(window.doubleClick(spaceKnob));
        vf::harness::pumpMessages(150);
        ASSERT_TRUE(window.type(c.typed));
        ASSERT_TRUE(window.key("Return"));
        EXPECT_TRUE(
            vf::harness::pumpMessagesUntil([&] { return std::abs(space->getValue() - c.normalised) < 1e-4f; }, 5000))
            << space->getValue();
    }
    EXPECT_EQ(presetName(), loaded) << "no key went to a chevron";
}

TEST_F(KeyboardHostTest, ReturnAndSpaceAfterAClickOnAButtonOrAKnobPressNothing)
{
    EditorWindow window(plugin->instance());
    ASSERT_TRUE(window.waitUntilShown());
    ASSERT_TRUE(window.click(nextChevron));
    ASSERT_TRUE(vf::harness::pumpMessagesUntil([&] { return presetName().isNotEmpty(); }, 10000));
    vf::harness::HostLog log(plugin->instance());

    struct Case
    {
        const char* what;
        juce::Point<float> at;
    };
    // Each is clicked and then Return and Space are typed: a preset load would send about 370
    // values, a save would write a file, a tab press would change nothing the host sees.
    for (const auto& c : {Case{"prev chevron", prevChevron}, Case{"next chevron", nextChevron},
                          Case{"SPACE knob", spaceKnob}, Case{"first tab", firstTab}})
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(window.click(c.at));
        vf::harness::pumpMessages(300);
        const auto name = presetName();
        log.clear();
        ASSERT_TRUE(window.key("Return"));
        ASSERT_TRUE(window.key("space"));
        ASSERT_TRUE(window.key("Return"));
        vf::harness::pumpMessages(300);
        EXPECT_EQ(values(log.entries()), 0) << log.text();
        EXPECT_EQ(presetName(), name);
        EXPECT_TRUE(userFiles().isEmpty());
    }

    // SAVE opens the name field; Escape closes it and leaves no file, and the Return after it
    // presses nothing.
    ASSERT_TRUE(window.click(saveStamp));
    vf::harness::pumpMessages(200);
    ASSERT_TRUE(window.type("Mine"));
    ASSERT_TRUE(window.key("Escape"));
    log.clear();
    ASSERT_TRUE(window.key("Return"));
    vf::harness::pumpMessages(300);
    EXPECT_EQ(values(log.entries()), 0) << log.text();
    EXPECT_TRUE(userFiles().isEmpty());
}
} // namespace vf::test
