// A tour of the built .vst3's editor as a host shows it: at every scale, every page and the
// preset browser, the host window's size checked and a picture saved under ui-shots/tour/ for a
// person to review (in Japanese too: the test runs again with LANGUAGE=ja).

#include "HostedEditorFixture.h"

#include "core/InterfaceLanguage.h"

namespace vf::test
{
namespace
{
struct ScaleStop
{
    const char* stored;
    const char* tag;
    int width, height;
};

const ScaleStop scaleStops[] = {{"0.60", "s60", 768, 506},   {"0.70", "s70", 896, 591},   {"0.80", "s80", 1024, 675},
                                {"0.90", "s90", 1152, 760},  {"1.00", "s100", 1280, 844}, {"1.25", "s125", 1600, 1055},
                                {"1.50", "s150", 1920, 1266}};
const char* const pages[] = {"osc", "filter", "env", "lfo", "mod", "fx", "play", "arp"};
const juce::Point<float> lcd{950.0f, 22.0f};

/** Where tab i sits, in panel coordinates. */
juce::Point<float> tabCentre(int i)
{
    return {78.0f + 104.0f * (float) i, 570.0f};
}

class TourHostTest : public HostedEditorFixture, public ::testing::WithParamInterface<ScaleStop>
{
protected:
    void shoot(const juce::String& name)
    {
        const auto& stop = GetParam();
        const auto file = UiTestHost::shotsFolder().getChildFile("tour").getChildFile(
            name + "-" + stop.tag + (useEnglish() ? "" : "-ja") + ".png");
        ASSERT_TRUE(window->capturePng(file)) << file.getFullPathName();
        const auto picture = juce::ImageFileFormat::loadFrom(file);
        ASSERT_TRUE(picture.isValid());
        EXPECT_EQ(picture.getWidth(), stop.width);
        EXPECT_EQ(picture.getHeight(), stop.height);
        // The host's frame is magenta: the plug-in's view covers it everywhere it is sampled.
        for (const auto p : {juce::Point<int>(stop.width / 2, stop.height / 2), juce::Point<int>(4, 4),
                             juce::Point<int>(stop.width - 4, stop.height - 4)})
            EXPECT_NE(picture.getPixelAt(p.x, p.y), juce::Colour(0xffff00ff)) << name << " at " << p.toString();
    }
};
} // namespace

TEST_P(TourHostTest, EveryPageAndTheBrowserAtThisScale)
{
    const auto& stop = GetParam();
    writeScale(stop.stored);
    openEditor();
    const auto geometry = window->xGeometry();
    EXPECT_EQ(geometry.getWidth(), stop.width);
    EXPECT_EQ(geometry.getHeight(), stop.height);

    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(pages[i]);
        ASSERT_TRUE(window->click(tabCentre(i)));
        settle(120);
        shoot(juce::String("page-") + pages[i]);
    }
    ASSERT_TRUE(window->click(lcd));
    settle(200);
    shoot("browser");
    EXPECT_EQ(window->xGeometry().getWidth(), stop.width);
}

INSTANTIATE_TEST_SUITE_P(Scales, TourHostTest, ::testing::ValuesIn(scaleStops),
                         [](const ::testing::TestParamInfo<ScaleStop>& info) { return std::string(info.param.tag); });
} // namespace vf::test
