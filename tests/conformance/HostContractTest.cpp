// What a host may ask of any instrument besides audio: value texts and bus layouts.
#include "ConformanceHost.h"
#include "support/BusLayoutCases.h"

#include <cmath>

namespace
{
using namespace vf::conformance;

TEST_F(ConformanceTest, EveryValueTextReadsBackToAStableValue)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    const auto params = instrumentParameters(host->instance());
    ASSERT_EQ(params.size(), 373);

    Random random(51);
    std::vector<std::string> failures;
    for (auto* p : params)
    {
        std::vector<float> values = {0.0f, 1.0f, p->getDefaultValue()};
        for (int i = 0; i < 6; ++i)
            values.push_back(random.unit());

        for (const float v : values)
        {
            // Value to text to value: the value a shown text gives must itself show a text that
            // gives that same value back, so typing what the host displays never drifts. (The
            // text may change once: a tiny time shows as "0.0ms", which reads as 0, shown "0ms".)
            const auto text = p->getText(v, 1024);
            const float back = p->getValueForText(text);
            const auto again = p->getText(back, 1024);
            const float settled = p->getValueForText(again);
            if (text.isEmpty() || !std::isfinite(back) || back < 0.0f || back > 1.0f || settled != back ||
                p->getText(settled, 1024) != again)
                failures.push_back(p->getName(256).toStdString() + " at " + std::to_string(v) + ": \"" +
                                   text.toStdString() + "\" -> " + std::to_string(back) + " -> \"" +
                                   again.toStdString() + "\" -> " + std::to_string(settled));
        }
    }
    std::string listed;
    for (const auto& f : failures)
        listed += "\n  " + f;
    EXPECT_TRUE(failures.empty()) << failures.size() << " texts do not read back:" << listed;
}

TEST_F(ConformanceTest, OnlyAStereoOutputWithoutInputIsAccepted)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    auto& plugin = host->instance();
    plugin.releaseResources(); // a VST3 host negotiates buses only while the processor is inactive

    using Set = juce::AudioChannelSet;
    for (const auto& c : vf::test::busLayoutCases())
    {
        EXPECT_EQ(plugin.checkBusesLayoutSupported(vf::test::layoutOf(c)), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    // The refused offers leave the instrument as it was: stereo, and playing.
    EXPECT_EQ(plugin.getBus(false, 0)->getCurrentLayout(), Set::stereo());
    plugin.prepareToPlay(48000.0, 512);
    HostSession session(plugin, 512, 52);
    for (int b = 0; b < 16; ++b)
        session.renderBlock(512);
    EXPECT_TRUE(session.audit.clean(outputCeiling)) << session.audit.describe();
}
} // namespace
