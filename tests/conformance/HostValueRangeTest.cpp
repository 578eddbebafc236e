// Automation during playback: a host's audio thread hands its values straight to the processor
// (the controller hears of them only later, and while the transport plays the wrapper leaves the
// processor's values alone then). A value beyond 0..1 must land on the nearer end there too.
#include "ConformanceHost.h"
#include "core/StateTestSupport.h"

#include <thread>

namespace
{
using namespace vf::conformance;

TEST_F(ConformanceTest, AutomationBeyondTheRangeDuringPlaybackSavesTheNearerEnd)
{
    auto host = load(48000.0, 256);
    ASSERT_NE(host, nullptr);
    host->setTransport(vf::harness::Transport{120.0, true});
    auto& plugin = host->instance();
    const auto params = instrumentParameters(plugin);
    ASSERT_EQ(params.size(), 373);
    HostSession session(plugin, 256, 61);

    // The values by the parameter's step count: one step past either end for a stepped one.
    using Sent = float (*)(int steps);
    const std::pair<const char*, Sent> cases[] = {
        {"1.5", [](int) { return 1.5f; }},
        {"7", [](int) { return 7.0f; }},
        {"-5", [](int) { return -5.0f; }},
        {"-1e-30", [](int) { return -1.0e-30f; }},
        {"1e30", [](int) { return 1.0e30f; }},
        {"a step below", [](int steps) { return steps > 1 ? -1.0f / (float) (steps - 1) : -1.0e-4f; }},
        {"a step above", [](int steps) { return steps > 1 ? 1.0f + 1.0f / (float) (steps - 1) : 1.0001f; }},
    };
    for (const auto& [what, sent] : cases)
    {
        const auto stepsOf = [](juce::AudioProcessorParameter* p) { return p->isDiscrete() ? p->getNumSteps() : 0; };
        std::thread audio(
            [&, sent = sent]
            {
                for (auto* p : params)
                    p->setValue(sent(stepsOf(p)));
                session.renderBlock(256);
                session.renderBlock(256);
            });
        audio.join();

        const auto root = juce::parseXML(vf::test::stateText(pluginBytes(host->saveState())));
        ASSERT_NE(root, nullptr) << what;
        const auto* saved = root->getChildByName("PARAMS");
        ASSERT_TRUE(saved != nullptr && saved->getNumChildElements() == params.size()) << what;
        int reported = 0;
        for (int i = 0; i < params.size() && reported < 8; ++i)
        {
            const auto* p = saved->getChildElement(i);
            const double want = sent(stepsOf(params[i])) > 1.0f ? 1.0 : 0.0;
            if (p->getDoubleAttribute("v", -1.0) != want)
            {
                ADD_FAILURE() << what << ": " << p->getStringAttribute("id") << " saved as "
                              << p->getStringAttribute("v") << ", expected " << want;
                ++reported;
            }
        }
    }
    EXPECT_TRUE(session.audit.clean(outputCeiling)) << session.audit.describe();
}
} // namespace
