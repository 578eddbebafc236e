// The preset bar and browser through the built .vst3: clicks and typing through the X server,
// checked by what the host sees (parameter changes, the saved state naming the preset) and by
// the files the bank writes under the test's home.

#include "core/VirenFluxProcessor.h"
#include "harness/EditorHost.h"
#include "harness/FactoryPresets.h"
#include "support/PresetBarPoints.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHost.h"

#include <gtest/gtest.h>

namespace vf::test
{
namespace
{
using vf::harness::EditorWindow;

// A point that shows the pages' plate when the browser is hidden and the browser's grid when shown.
const juce::Point<float> probe{600.0f, 700.0f};

class PresetHostTest : public ::testing::Test
{
protected:
    ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<vf::harness::HostedPlugin> plugin;
    std::unique_ptr<EditorWindow> window;

    void SetUp() override
    {
        juce::String error;
        plugin = vf::harness::HostedPlugin::load(pluginBundle(), 48000.0, 512, error);
        ASSERT_NE(plugin, nullptr) << error.toStdString();
        window = std::make_unique<EditorWindow>(plugin->instance());
        ASSERT_TRUE(window->waitUntilShown());
    }

    void TearDown() override
    {
        window.reset();
        plugin.reset();
    }

    std::unique_ptr<juce::XmlElement> state()
    {
        const auto blob = vf::harness::pluginBlob(plugin->saveState());
        return juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
    }

    juce::String presetName()
    {
        auto xml = state();
        return xml != nullptr ? xml->getStringAttribute("vfPresetName") : juce::String();
    }

    juce::File presetFolder() const
    {
        return home.folder().getChildFile(".config/Ombrivale/VIREN FLUX/Presets");
    }

    juce::Array<juce::File> userFiles() const
    {
        return presetFolder().findChildFiles(juce::File::findFiles, false, "*.vflux");
    }

    juce::Colour colourAt(juce::Point<float> p)
    {
        const auto file = home.folder().getChildFile("shot.png");
        if (!window->capturePng(file))
            return {};
        const auto image = juce::ImageFileFormat::loadFrom(file);
        const auto at = (p * window->scale()).roundToInt();
        return image.isValid() ? image.getPixelAt(at.x, at.y) : juce::Colour();
    }

    void settle(int ms = 150) { vf::harness::pumpMessages(ms); }
};
} // namespace

TEST_F(PresetHostTest, TheChevronsLoadTheNextAndPreviousPresets)
{
    vf::harness::HostLog log(plugin->instance());
    ASSERT_TRUE(window->click(nextChevron));
    EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return presetName().isNotEmpty(); }, 10000));
    const auto first = presetName();
    EXPECT_FALSE(log.entries().empty()) << "the host sees the load's parameter changes";

    ASSERT_TRUE(window->click(nextChevron));
    EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return presetName() != first; }, 10000));
    ASSERT_TRUE(window->click(prevChevron));
    EXPECT_TRUE(vf::harness::pumpMessagesUntil([&] { return presetName() == first; }, 10000));
}

TEST_F(PresetHostTest, TheLcdOpensTheBrowserAndCloseAndASecondClickHideIt)
{
    // The browser's grid background against the pages' plate at the same point.
    settle(300);
    const auto hidden = colourAt(probe);
    const auto distance = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) + std::abs(a.getBlue() - b.getBlue());
    };
    ASSERT_TRUE(window->click(lcd));
    juce::Colour shown;
    vf::harness::pumpMessagesUntil([&] { return distance(shown = colourAt(probe), hidden) > 12; }, 10000);
    ASSERT_GT(distance(shown, hidden), 12) << shown.toString() << " " << hidden.toString();
    const auto browserShown = [&] {
        const auto c = colourAt(probe);
        return distance(c, shown) < distance(c, hidden);
    };
    window->capturePng(UiTestHost::shotsFolder().getChildFile("editor").getChildFile("host-browser.png"));

    // Clicks further apart than a double click; each change is awaited (a sanitizer build is slow).
    const auto becomes = [&](bool expected) { return vf::harness::pumpMessagesUntil([&] { return browserShown() == expected; }, 10000); };
    settle(500);
    ASSERT_TRUE(window->click(lcd));
    EXPECT_TRUE(becomes(false));

    settle(500);
    ASSERT_TRUE(window->click(lcd));
    EXPECT_TRUE(becomes(true));
    settle(500);
    ASSERT_TRUE(window->click(closeButton));
    EXPECT_TRUE(becomes(false));
}

} // namespace vf::test
