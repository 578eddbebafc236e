// Names pasted with Ctrl+V from another program's clipboard, the way around what a Linux keyboard
// cannot type into the plug-in (dead keys, input methods): SAVE's name field and the browser's
// search box keep them whole.

#include "HostedPluginTest.h"
#include "harness/EditorHost.h"
#include "support/PresetBarPoints.h"
#include "support/XClipboardText.h"

#include <gtest/gtest.h>

namespace vf::test
{
namespace
{
using vf::harness::EditorWindow;

const char* const pastedNames[] = {
    "Žluťoučký kůň a laň", // Czech: ť ň ů, typed with dead keys
    "Ωραίο έψιλον ήχος",   // Greek with tonos
    "한국어 신디사이저",   // Korean, typed through an input method
    "鬱蒼 齟齬 麒麟",      // JIS level-2 kanji, likewise
};

class PasteHostTest : public HostedPluginTest
{
protected:
    /** Ctrl+V with `text` on the clipboard; false when the plug-in never asked for it. */
    static bool paste(EditorWindow& window, const char* text)
    {
        XClipboardText clipboard(text);
        if (!clipboard.ownsClipboard() || !window.key("ctrl+v"))
            return false;
        return vf::harness::pumpMessagesUntil([&] { return clipboard.textRequestsAnswered() > 0; }, 5000);
    }
};
} // namespace

TEST_F(PasteHostTest, NamesPastedIntoSaveAndTheSearchBoxAreKeptWhole)
{
    EditorWindow window(plugin->instance());
    ASSERT_TRUE(window.waitUntilShown());

    // SAVE's field: Return saves the pasted name, as the preset's name and as its file's.
    for (const auto* name : pastedNames)
    {
        SCOPED_TRACE(name);
        const juce::String expected{juce::CharPointer_UTF8(name)};
        ASSERT_TRUE(window.click(saveStamp));
        vf::harness::pumpMessages(200);
        ASSERT_TRUE(paste(window, name));
        ASSERT_TRUE(window.key("Return"));
        EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return presetName() == expected; }, 10000)) << presetName();
        EXPECT_TRUE(presetFolder().getChildFile(expected + ".vflux").existsAsFile());
        vf::harness::pumpMessages(500); // no double click with the next SAVE
    }

    // The search box: the pasted name leaves its preset alone in the grid, so the first cell loads
    // it (a name that matched nothing would leave the grid empty, an empty search the whole bank).
    ASSERT_TRUE(window.click(lcd));
    vf::harness::pumpMessages(300);
    for (const auto* name : pastedNames)
    {
        SCOPED_TRACE(name);
        const juce::String expected{juce::CharPointer_UTF8(name)};
        ASSERT_NE(presetName(), expected);
        ASSERT_TRUE(window.click(searchBox));
        ASSERT_TRUE(window.key("ctrl+a"));
        ASSERT_TRUE(paste(window, name));
        vf::harness::pumpMessages(300);
        ASSERT_TRUE(window.click(firstCell));
        EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return presetName() == expected; }, 10000)) << presetName();
        vf::harness::pumpMessages(500);
    }
}
} // namespace vf::test
