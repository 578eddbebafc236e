#include "core/StateTestSupport.h"
#include "presets/BankTestFixture.h"
#include "support/UserFolderOddities.h"

#include <functional>

// A preset file stores plain values, and one written by hand or by an older build may hold a
// value beyond its parameter's range. Loaded, it reads as the nearest legal value (never the
// default), and the state saved afterwards holds exactly that.

namespace
{
using namespace vf::test;

/** A plain value beyond the range, as the file's text, given the range's ends. */
using BeyondText = std::function<juce::String(float minimum, float maximum)>;

const std::pair<const char*, BeyondText> beyondTexts[] = {
    {"1.5 past 1", [](float, float maximum) { return juce::String(maximum + 0.5f); }},
    {"7", [](float, float maximum) { return juce::String(juce::jmax(7.0f, maximum * 7.0f)); }},
    {"-5 below", [](float minimum, float) { return juce::String(minimum - 5.0f); }},
    {"a hair below", [](float minimum, float) { return juce::String(minimum - 1.0e-3f); }},
    {"1e30", [](float, float) { return juce::String("1e30"); }},
    {"-1e30", [](float, float) { return juce::String("-1e30"); }},
    // Beyond what a float holds: saturates, then lands on the range's end.
    {"1e39", [](float, float) { return juce::String("1e39"); }},
    {"one step past the top", [](float, float maximum) { return juce::String(maximum + 1.0f); }},
};

class OutOfRangePresetValueTest : public BankTest
{
};

TEST_F(OutOfRangePresetValueTest, PlainValuesBeyondTheRangeLoadAsTheNearestEnd)
{
    // Every parameter of the instrument, the cases taken in turn.
    std::vector<juce::RangedAudioParameter*> params;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            params.push_back(ranged);
    ASSERT_EQ(params.size(), 373u);

    std::string document = "<VFPack><VFPreset category=\"\" name=\"Beyond\">";
    std::map<juce::String, float> expected; // normalised
    for (size_t i = 0; i < params.size(); ++i)
    {
        const auto& range = params[i]->getNormalisableRange();
        const auto text = beyondTexts[i % std::size(beyondTexts)].second(range.start, range.end);
        document +=
            "<Param id=\"" + params[i]->getParameterID().toStdString() + "\" value=\"" + text.toStdString() + "\"/>";
        const float end = text.getDoubleValue() > range.end ? range.end : range.start;
        expected[params[i]->getParameterID()] = params[i]->convertTo0to1(end);
    }
    document += "</VFPreset></VFPack>";

    ASSERT_TRUE(folder.createDirectory().wasOk());
    const auto bytes = presetFileOfDocument(document);
    ASSERT_TRUE(folder.getChildFile("Beyond.vflux").replaceWithData(bytes.data(), bytes.size()));
    makeBank({record("INIT")});
    ASSERT_EQ(bank->getNumPresets(), 2);
    ASSERT_EQ(bank->getPresetName(1), "Beyond");

    randomiseParameters(processor, 11);
    bank->loadPreset(1);

    for (size_t i = 0; i < params.size(); ++i)
    {
        const auto& id = params[i]->getParameterID();
        EXPECT_EQ(params[i]->getValue(), expected[id])
            << id << " given " << beyondTexts[i % std::size(beyondTexts)].first;
    }

    // The saved state holds the very values the sound took.
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    const auto root = juce::parseXML(stateText(blob));
    ASSERT_NE(root, nullptr);
    for (const auto* p : root->getChildByName("PARAMS")->getChildIterator())
        EXPECT_EQ(p->getDoubleAttribute("v", -1.0), (double) expected[p->getStringAttribute("id")])
            << p->getStringAttribute("id");
}
} // namespace
