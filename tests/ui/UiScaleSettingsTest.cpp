/*
 * Checks the shared UiScaleSettings instance in three ways. It snaps any value to the nearest
 * allowed scale and maps scales to menu ids. It loads a stored scale, or falls back to a fit for
 * the display area when the file is missing or unusable. And it saves the snapped scale as text
 * with two decimals. The tests that touch files run under a temporary home folder, so the user's
 * real settings file is never read or written.
 */
#include "ui/kit/UiScaleSettings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
const auto& settings = UiScaleSettings::instance();

TEST(UiScaleSettings, NearestScaleTiesGoDownExceptAtTheTop)
{
    // 1.125 is halfway between 1.0 and 1.25 and goes down. 1.375 is halfway between 1.25 and 1.5
    // and goes up, because 1.5 is the top. Values outside the list snap to the ends, so 3.0 gives
    // 1.5 and 0.0 gives 0.6.
    const std::pair<float, float> cases[] = {{1.125f, 1.0f}, {1.375f, 1.5f}, {3.0f, 1.5f}, {0.64f, 0.6f},
                                             {0.66f, 0.7f},  {0.0f, 0.6f},   {1.1f, 1.0f}, {1.4f, 1.5f}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(settings.nearestScale(value), expected) << value;

    // Menu ids count from 1 at the smallest scale, with 1.5 being the seventh.
    EXPECT_EQ(settings.scaleMenuId(0.6f), 1);
    EXPECT_EQ(settings.scaleMenuId(1.5f), 7);
}

TEST(UiScaleSettings, StoredScaleOrDisplayFit)
{
    vf::test::ScopedTemporaryHome home;
    // The settings file lives in a folder under the temporary home.
    const auto file = home.folder().getChildFile("VIREN FLUX/ui.settings");

    const juce::Rectangle<int> fullHd(0, 0, 1920, 1040);
    struct Case
    {
        const char* stored; // nullptr: no file
        std::optional<juce::Rectangle<int>> area;
        float expected;
    };
    // With no file, the display area decides: 1920 x 1040 fits 1.0, 1920 x 1160 fits 1.25, and no
    // area gives 1.0. A stored number is snapped, with surrounding whitespace allowed. Text that
    // is not a number, zero, negative or empty falls back to the area fit.
    const Case cases[] = {
        {nullptr, fullHd, 1.0f},
        {nullptr, juce::Rectangle<int>(0, 0, 1920, 1160), 1.25f},
        {nullptr, juce::Rectangle<int>(0, 0, 1280, 720), 0.7f},
        {nullptr, juce::Rectangle<int>(0, 0, 700, 500), 0.6f},
        {nullptr, std::nullopt, 1.0f},
        {"3", fullHd, 1.5f},
        {"0.64", fullHd, 0.6f},
        {" 1.25\n", std::nullopt, 1.25f},
        {"abc", juce::Rectangle<int>(0, 0, 1920, 1160), 1.25f},
        {"0", fullHd, 1.0f},
        {"-1", fullHd, 1.0f},
        {"", fullHd, 1.0f},
    };
    for (const auto& c : cases)
    {
        // Each case starts with no file, so the previous case's text cannot leak into it.
        file.deleteFile();
        if (c.stored != nullptr)
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithText(c.stored);
        }
        EXPECT_EQ(settings.loadScaleFrom(file, c.area), c.expected) << (c.stored ? c.stored : "(no file)");
    }

    // A folder in place of the file counts as no file.
    file.deleteFile();
    file.createDirectory();
    EXPECT_EQ(settings.loadScaleFrom(file, std::nullopt), 1.0f);
}

TEST(UiScaleSettings, SavesTheSnappedScaleWithTwoDecimals)
{
    vf::test::ScopedTemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI juceInit; // loadScale asks the displays for their fit
    const auto file = settings.getSettingsFile();
    ASSERT_TRUE(file.isAChildOf(home.folder()));

    // 1.1 snaps to 1.0 and 1.4 snaps to 1.5. What gets written is the snapped value, not the value
    // asked for.
    settings.saveScale(1.1f);
    EXPECT_EQ(file.loadFileAsString(), "1.00");
    settings.saveScale(1.4f);
    EXPECT_EQ(file.loadFileAsString(), "1.50");
    EXPECT_EQ(settings.loadScale(), 1.5f);
}
} // namespace
