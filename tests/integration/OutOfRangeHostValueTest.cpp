#include "HostedStateFixture.h"
#include "support/AudioChannels.h"

#include <functional>
#include <vector>

// A host may hand a parameter any finite number. One beyond the range is taken as the range's
// nearest end: the instrument sounds there, saves that and a fresh instance comes back there. A
// state saved with a value beyond the range (an older one, or one written by hand) reads the same
// way, not as the default.

namespace outOfRangeHost
{
/** One parameter as the host sees it, beside its entry in the saved state. */
struct Seen
{
    juce::AudioProcessorParameter* parameter;
    juce::String id;
    int steps; // 0 for a continuous parameter
};

/** The saved normalised values, in the processor's order. */
std::vector<std::pair<juce::String, double>> savedValues(vf::harness::HostedPlugin& host)
{
    std::vector<std::pair<juce::String, double>> values;
    const auto root = juce::parseXML(vf::test::stateText(vf::harness::pluginBlob(host.saveState())));
    if (root == nullptr || root->getChildByName("PARAMS") == nullptr)
        return values;
    for (const auto* p : root->getChildByName("PARAMS")->getChildIterator())
        values.emplace_back(p->getStringAttribute("id"), p->getDoubleAttribute("v", -1.0));
    return values;
}

/** Every parameter of the instrument, stepped ones known by what the layout tells the host. */
std::vector<Seen> parametersOf(vf::harness::HostedPlugin& host)
{
    const auto saved = savedValues(host);
    std::vector<Seen> seen;
    for (auto* p : host.instance().getParameters())
        if (p->isAutomatable() && p != host.instance().getBypassParameter() && seen.size() < saved.size())
            seen.push_back({p, saved[seen.size()].first, p->isDiscrete() ? p->getNumSteps() : 0});
    return seen;
}

/** A value beyond the range, and the end it must land on. */
struct Beyond
{
    const char* what;
    std::function<double(int steps)> value; // steps: 0 for a continuous parameter
};

double nearestEnd(double v)
{
    return v > 1.0 ? 1.0 : 0.0;
}

const Beyond beyondCases[] = {
    {"1.5", [](int) { return 1.5; }},
    {"7", [](int) { return 7.0; }},
    {"-5", [](int) { return -5.0; }},
    {"-1e-30", [](int) { return -1.0e-30; }},
    {"1e30", [](int) { return 1.0e30; }},
    // One step past either end: the index -1 and the index n.
    {"a step below", [](int steps) { return steps > 1 ? -1.0 / (steps - 1) : -1.0e-4; }},
    {"a step above", [](int steps) { return steps > 1 ? 1.0 + 1.0 / (steps - 1) : 1.0 + 1.0e-4; }},
};

class OutOfRangeHostValueTest : public vf::test::HostedStateFixture
{
protected:
    /** Every saved value is the expected one (the first few that are not are reported). */
    static void expectSaved(vf::harness::HostedPlugin& host, const std::vector<Seen>& params,
                            const std::function<double(const Seen&)>& expected, const juce::String& what)
    {
        const auto saved = savedValues(host);
        ASSERT_EQ(saved.size(), params.size()) << what;
        int reported = 0;
        for (size_t i = 0; i < params.size() && reported < 8; ++i)
        {
            const auto& [id, v] = saved[i];
            ASSERT_EQ(id, params[i].id);
            const double want = expected(params[i]);
            if (v != want)
            {
                ADD_FAILURE() << what << ": " << id << " saved as " << v << ", expected " << want;
                ++reported;
            }
        }
    }

    /** The sound of one note from an instance as it stands. */
    static juce::AudioBuffer<float> noteFrom(vf::harness::HostedPlugin& host)
    {
        return host.render(vf::harness::notesToSequence({{57, 0.0, 0.15, 100}}), 0.3);
    }
};

TEST_F(OutOfRangeHostValueTest, HostValuesBeyondTheRangeSoundSaveAndReloadAtTheNearestEnd)
{
    for (const auto& c : beyondCases)
    {
        SCOPED_TRACE(c.what);
        auto source = load();
        ASSERT_NE(source, nullptr);
        const auto params = parametersOf(*source);
        ASSERT_EQ(params.size(), 373u);

        // Every parameter at once: the message thread tells the controller, the block that follows
        // hands the same raw value to the processor, as a host's automation does.
        for (const auto& p : params)
            p.parameter->setValueNotifyingHost((float) c.value(p.steps));
        ASSERT_TRUE(vf::test::allFinite(source->render(vf::harness::notesToSequence({{60, 0.0, 0.02, 100}}), 0.03)));

        const auto expected = [&c](const Seen& p) { return nearestEnd(c.value(p.steps)); };
        expectSaved(*source, params, expected, "saved");

        auto fresh = load();
        ASSERT_NE(fresh, nullptr);
        fresh->restoreState(source->saveState());
        const auto freshParams = parametersOf(*fresh);
        expectSaved(*fresh, freshParams, expected, "reloaded");
        for (const auto& p : freshParams)
            EXPECT_EQ(p.parameter->getValue(), (float) expected(p)) << "host view of " << p.id;
        if (HasFailure())
            return; // one case's report is enough to act on
    }
}

TEST_F(OutOfRangeHostValueTest, SavedValuesBeyondTheRangeReadAsTheNearestEnd)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    const auto params = parametersOf(*host);
    ASSERT_EQ(params.size(), 373u);

    // A state written by an older build or by hand: every parameter beyond its range, the cases
    // taken in turn, and one chorus and reverb as such a state would carry them.
    const auto given = [&params](const Seen& p)
    {
        const auto& c = beyondCases[(size_t) (&p - params.data()) % std::size(beyondCases)];
        return c.value(p.steps);
    };
    juce::String children;
    for (const auto& p : params)
        children << "<P id=\"" << p.id << "\" v=\"" << juce::String(given(p), 17) << "\"/>";
    children << "<P id=\"fx_chorus_on\" v=\"1.5\"/><P id=\"fx_reverb_on\" v=\"-0.25\"/>";
    host->restoreState(
        hostStateFor(vf::test::stateBlob("<VIREN_FLUX version=\"1\"><PARAMS>" + children + "</PARAMS></VIREN_FLUX>")));

    expectSaved(
        *host, params,
        [&given](const Seen& p)
        {
            if (p.id == "fx_chorus_on")
                return 1.0;
            if (p.id == "fx_reverb_on")
                return 0.0;
            return nearestEnd(given(p));
        },
        "restored");
    EXPECT_EQ(host->findParameter("FX CHORUS ON")->getCurrentValueAsText(), "On");
    EXPECT_EQ(host->findParameter("FX REVERB ON")->getCurrentValueAsText(), "Off");
}

TEST_F(OutOfRangeHostValueTest, ASwitchBeyondItsRangeComesBackSoundingAsItDid)
{
    // The chorus (off by default) sent 7 and the reverb (on by default) sent -5: the project
    // reopened must sound as it did, chorus on and reverb off.
    const std::pair<const char*, float> sent[] = {{"FX CHORUS ON", 7.0f}, {"FX REVERB ON", -5.0f}};
    auto source = load();
    ASSERT_NE(source, nullptr);
    for (const auto& [name, value] : sent)
    {
        ASSERT_NE(source->findParameter(name), nullptr) << name;
        source->findParameter(name)->setValueNotifyingHost(value);
    }
    source->render({}, 0.01);
    auto reopened = load();
    ASSERT_NE(reopened, nullptr);
    reopened->restoreState(source->saveState());

    // The same sound set with the ends themselves, and the defaults for contrast.
    auto exact = load(), untouched = load();
    ASSERT_TRUE(exact != nullptr && untouched != nullptr);
    for (const auto& [name, value] : sent)
        exact->findParameter(name)->setValueNotifyingHost(value > 1.0f ? 1.0f : 0.0f);

    const auto heard = noteFrom(*reopened), wanted = noteFrom(*exact), defaults = noteFrom(*untouched);
    ASSERT_TRUE(vf::test::allFinite(heard));
    float difference = 0.0f, contrast = 0.0f;
    for (int ch = 0; ch < heard.getNumChannels(); ++ch)
        for (int i = 0; i < heard.getNumSamples(); ++i)
        {
            difference = std::max(difference, std::abs(heard.getSample(ch, i) - wanted.getSample(ch, i)));
            contrast = std::max(contrast, std::abs(heard.getSample(ch, i) - defaults.getSample(ch, i)));
        }
    EXPECT_EQ(difference, 0.0f);
    EXPECT_GT(contrast, 1.0e-3f);
}
} // namespace outOfRangeHost
