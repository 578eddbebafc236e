// A tour of the built .vst3's editor as a host shows it: at every scale, every page and the
// preset browser, the host window's size checked and a picture saved under ui-shots/tour/ for a
// person to review (in Japanese too: the test runs again with LANGUAGE=ja). `vfhost tour` takes
// the same pictures.

#include "HostedEditorFixture.h"

#include "core/InterfaceLanguage.h"
#include "harness/EditorTour.h"

namespace vf::harness
{
// How the scale shows in the test's name.
inline void PrintTo(const TourScale& scale, std::ostream* out)
{
    *out << scale.stored;
}
} // namespace vf::harness

namespace vf::test
{
namespace
{
using vf::harness::TourScale;

class TourHostTest : public HostedEditorFixture, public ::testing::WithParamInterface<TourScale>
{
};
} // namespace

TEST_P(TourHostTest, EveryPageAndTheBrowserAtThisScale)
{
    const auto& scale = GetParam();
    ASSERT_TRUE(vf::harness::writeTourScale(scale));
    openEditor();
    const auto geometry = window->xGeometry();
    EXPECT_EQ(geometry.getWidth(), scale.width);
    EXPECT_EQ(geometry.getHeight(), scale.height);

    const auto stops = vf::harness::tourEditor(*window, UiTestHost::shotsFolder().getChildFile("tour"), scale.tag,
                                               useEnglish() ? "" : "-ja");
    ASSERT_EQ(stops.size(), 9u);
    for (const auto& stop : stops)
    {
        SCOPED_TRACE(stop.name);
        ASSERT_TRUE(stop.captured) << stop.picture.getFullPathName();
        const auto picture = juce::ImageFileFormat::loadFrom(stop.picture);
        ASSERT_TRUE(picture.isValid());
        EXPECT_EQ(picture.getWidth(), scale.width);
        EXPECT_EQ(picture.getHeight(), scale.height);
        // The host's frame is magenta: the plug-in's view covers it everywhere it is sampled.
        for (const auto p : {juce::Point<int>(scale.width / 2, scale.height / 2), juce::Point<int>(4, 4),
                             juce::Point<int>(scale.width - 4, scale.height - 4)})
            EXPECT_NE(picture.getPixelAt(p.x, p.y), juce::Colour(0xffff00ff)) << p.toString();
    }
    EXPECT_EQ(window->xGeometry().getWidth(), scale.width) << "the tour resized the window";
}

INSTANTIATE_TEST_SUITE_P(Scales, TourHostTest, ::testing::ValuesIn(vf::harness::tourScales()),
                         [](const ::testing::TestParamInfo<TourScale>& info) { return std::string(info.param.tag); });
} // namespace vf::test
