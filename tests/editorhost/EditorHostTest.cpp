// The built .vst3's editor opened as a host opens it: a top-level X window holding the plug-in's
// embedded view, the host's message loop pumped, input through the X server and pictures taken
// at X level.

#include "core/InterfaceLanguage.h"
#include "HostedPluginTest.h"
#include "harness/EditorHost.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHost.h"

#include <gtest/gtest.h>

namespace vf::test
{
namespace
{
using vf::harness::EditorWindow;

class EditorHostTest : public HostedPluginTest
{
protected:
    /** The scale file as the user's last choice leaves it: two decimals, no line end. */
    void writeScale(const char* text)
    {
        const auto file = home.folder().getChildFile(".config/VIREN FLUX/ui.settings");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(file.replaceWithText(text, false, false, nullptr));
    }
};

juce::File editorShot(const juce::String& name)
{
    return UiTestHost::shotsFolder().getChildFile("editor").getChildFile(name + (useEnglish() ? "" : "-ja") + ".png");
}
} // namespace

TEST_F(EditorHostTest, TheEditorOpensAtTheSavedScaleInAWindowOfItsSize)
{
    struct Case
    {
        const char* stored;
        const char* tag;
        int width, height;
    };
    const Case cases[] = {{"0.60", "s60", 768, 506},   {"0.70", "s70", 896, 591},     {"0.80", "s80", 1024, 675},
                          {"0.90", "s90", 1152, 760},  {"1.00", "s100", 1280, 844},   {"1.25", "s125", 1600, 1055},
                          {"1.50", "s150", 1920, 1266}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        writeScale(c.stored);
        EditorWindow window(plugin->instance());
        ASSERT_TRUE(window.hasEditor());
        ASSERT_TRUE(window.waitUntilShown());

        EXPECT_EQ(window.editorSize(), juce::Rectangle<int>(c.width, c.height));
        const auto x = window.xGeometry();
        EXPECT_EQ(x.getWidth(), c.width);
        EXPECT_EQ(x.getHeight(), c.height);

        // The pointer sent to the panel's middle lands in the plug-in's own embedded window.
        const auto under = window.windowAt({640.0f, 422.0f});
        EXPECT_NE(under, 0ul);
        EXPECT_NE(under, window.nativeWindow());

        const auto file = editorShot(juce::String("editor-") + c.tag);
        ASSERT_TRUE(window.capturePng(file)) << file.getFullPathName();
        const auto picture = juce::ImageFileFormat::loadFrom(file);
        ASSERT_TRUE(picture.isValid());
        EXPECT_EQ(picture.getWidth(), c.width);
        EXPECT_EQ(picture.getHeight(), c.height);
        // The host's frame is magenta: the middle of the picture is the plug-in's view.
        EXPECT_NE(picture.getPixelAt(c.width / 2, c.height / 2), juce::Colour(0xffff00ff));
    }
}

TEST_F(EditorHostTest, TheHostsScaleFactorNeverTakesTheWindowOffTheDisplay)
{
    // On the 2560 x 1600 display the window must fit with 60 px for the host's frame.
    struct Case
    {
        const char* stored;
        float host;
        float inUse; // the largest allowed scale up to the stored one that fits
    };
    const Case cases[] = {{"1.50", 1.5f, 1.0f}, {"1.25", 1.5f, 1.0f}, {"0.90", 1.5f, 0.9f},
                          {"1.50", 1.25f, 1.25f}, {"1.00", 2.0f, 0.9f}, {"1.50", 4.0f, 0.6f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.stored) + " x " + juce::String(c.host));
        writeScale(c.stored);
        EditorWindow window(plugin->instance());
        ASSERT_TRUE(window.waitUntilShown());
        window.setHostScaleFactor(c.host);

        const auto size = window.editorSize();
        EXPECT_NEAR(size.getWidth(), 1280.0f * c.inUse * c.host, 2.0f);
        EXPECT_NEAR(size.getHeight(), 844.0f * c.inUse * c.host, 2.0f);
        const auto x = window.xGeometry();
        EXPECT_EQ(x.getWidth(), size.getWidth());
        EXPECT_EQ(x.getHeight(), size.getHeight());
        EXPECT_NEAR(window.scale(), c.inUse * c.host, 0.01f);
    }

    // At the host's 150 % the user's 150 % gives 100 %; the box is on the display and still
    // works: "90 %" is one item up.
    writeScale("1.50");
    EditorWindow window(plugin->instance());
    ASSERT_TRUE(window.waitUntilShown());
    window.setHostScaleFactor(1.5f);
    ASSERT_TRUE(window.capturePng(editorShot("editor-host150-user150")));
    ASSERT_TRUE(window.click({1218.0f, 62.0f}));
    vf::harness::pumpMessages(2500); // the list opens (a sanitizer build on a busy machine is slow)
    ASSERT_TRUE(window.key("Up"));
    // A typist's pause: under the sanitizers a Return right behind the Up can reach the list
    // before it has moved.
    vf::harness::pumpMessages(300);
    ASSERT_TRUE(window.key("Return"));
    EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return window.editorSize().getWidth() == 1728; }, 30000))
        << window.editorSize().toString();
    EXPECT_EQ(home.folder().getChildFile(".config/VIREN FLUX/ui.settings").loadFileAsString(), "0.90");
}

TEST_F(EditorHostTest, TwentyOpenAndCloseCyclesWhileNotesRenderAndTheHostAutomates)
{
    writeScale("0.80");
    vf::harness::RenderLoop audio(*plugin, {{48, 0.0, 0.4, 100}, {55, 0.1, 0.4, 90}, {64, 0.2, 0.5, 110}}, 0.8);
    vf::harness::AutomationLoop automation(plugin->instance());

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SCOPED_TRACE(cycle);
        EditorWindow window(plugin->instance());
        ASSERT_TRUE(window.waitUntilShown());
        EXPECT_EQ(window.editorSize(), juce::Rectangle<int>(1024, 675));
        // Real input in the middle of it all: a click and a short drag somewhere on the panel.
        const auto p = juce::Point<float>(100.0f + 53.0f * (float) cycle, 120.0f + 31.0f * (float) cycle);
        EXPECT_TRUE(window.click(p));
        EXPECT_TRUE(window.drag(p, p.translated(0.0f, -40.0f), 4));
        vf::harness::pumpMessages(20);
    }

    const auto before = audio.blocks();
    EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return audio.blocks() > before; }, 5000)) << "rendering stopped";
    EXPECT_GT(automation.changes(), 0);
    EXPECT_GT(audio.peak(), 0.0f);
    EXPECT_GT(plugin->saveState().getSize(), 0u);
}

TEST_F(EditorHostTest, TheHostLogRecordsValueChangesAndGesturesInOrder)
{
    vf::harness::HostLog log(plugin->instance());
    auto* param = plugin->findParameter("OUT");
    if (param == nullptr)
        param = plugin->instance().getParameters()[0];
    ASSERT_NE(param, nullptr);

    // What a plug-in's knob does through the host: begin, values, end.
    param->beginChangeGesture();
    param->setValueNotifyingHost(0.25f);
    param->setValueNotifyingHost(0.5f);
    param->endChangeGesture();
    // Host automation does not come back to the host as an edit.
    param->setValue(0.75f);

    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 4u) << log.text();
    const auto name = param->getName(256);
    EXPECT_EQ(entries[0].toString(), "begin " + name);
    EXPECT_EQ(entries[1].toString(), "value " + name + " 0.250000");
    EXPECT_EQ(entries[2].toString(), "value " + name + " 0.500000");
    EXPECT_EQ(entries[3].toString(), "end " + name);
}
} // namespace vf::test
