/*
 * Each test takes a fresh set from pairs(), so a value one test sets never reaches another. The
 * first test compares every fixed attribute of the two instances, then sets each probe value on
 * both and compares what they hold, convert and print, then compares how each reads every probe
 * text. The second test checks the clamping to the nearer end, and the third checks that a
 * non-finite value is refused.
 */
#include "core/SteppedParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// The switch, choice and whole-number parameters against the framework's classes they stand in
// for: built alike, they must answer alike (bit for bit) for every value a host sends and every
// text it types. Ours differ in two ways only: a value that is no finite number is refused, and a
// switch takes a value beyond 0..1 as the nearer end (the framework's keeps it as it came; its
// choices and whole numbers already clamp).
namespace
{
// One of our parameters and the framework's counterpart, built with the same arguments. Both are
// held as RangedAudioParameter, so the tests can reach the range and the 0..1 conversions.
struct Pair
{
    const char* what;
    std::unique_ptr<juce::RangedAudioParameter> ours;
    std::unique_ptr<juce::RangedAudioParameter> framework;
};

// All pairs share one ID, which is harmless because no pair is added to a processor. The set
// covers both switch defaults, choices with two, three and four entries, and whole numbers with
// and without a label.
std::vector<Pair> pairs()
{
    const juce::StringArray three{"a", "b", "c"};
    // The empty entry puts an empty text into the step list and into text parsing.
    const juce::StringArray withEmpty{"OFF", "", "1/8D", "1/8T"};
    const auto label = juce::AudioParameterIntAttributes().withLabel("st");
    std::vector<Pair> out;
    // The generic pointer parameters let one lambda take every concrete type, and each raw pointer
    // is owned by a unique_ptr at once.
    auto add = [&out](const char* what, auto* ours, auto* framework)
    {
        out.push_back({what, std::unique_ptr<juce::RangedAudioParameter>(ours),
                       std::unique_ptr<juce::RangedAudioParameter>(framework)});
    };
    const juce::ParameterID id{"p", 1};
    add("switch off", new BoolParameter(id, "P", false), new juce::AudioParameterBool(id, "P", false));
    add("switch on", new BoolParameter(id, "P", true), new juce::AudioParameterBool(id, "P", true));
    add("three choices", new ChoiceParameter(id, "P", three, 1), new juce::AudioParameterChoice(id, "P", three, 1));
    add("two choices", new ChoiceParameter(id, "P", {"+", "-"}, 0),
        new juce::AudioParameterChoice(id, "P", {"+", "-"}, 0));
    add("an empty choice", new ChoiceParameter(id, "P", withEmpty, 3),
        new juce::AudioParameterChoice(id, "P", withEmpty, 3));
    add("1 to 3", new IntParameter(id, "P", 1, 3, 1), new juce::AudioParameterInt(id, "P", 1, 3, 1));
    add("-24 to 24", new IntParameter(id, "P", -24, 24, 0, label),
        new juce::AudioParameterInt(id, "P", -24, 24, 0, label));
    add("1 to 32", new IntParameter(id, "P", 1, 32, 8), new juce::AudioParameterInt(id, "P", 1, 32, 8));
    return out;
}

// Compares representations, so 0.0f and -0.0f count as different, which EXPECT_EQ on floats would
// miss.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(SteppedParametersTest, AnswerAsTheFrameworksClassesDo)
{
    // The probes include -0, tiny and huge magnitudes, values beyond 0..1, and points just either
    // side of the middle (0.4999, 0.5, 0.5001) where rounding to a step can go either way.
    const float values[] = {0.0f,    -0.0f, 1.0e-7f, 0.1f, 0.2f,        0.25f, 0.3f,      1.0f / 3.0f,
                            0.4999f, 0.5f,  0.5001f, 0.6f, 2.0f / 3.0f, 0.75f, 0.8f,      0.99f,
                            1.0f,    -0.5f, 1.5f,    2.0f, 7.0f,        -5.0f, -1.0e-30f, 1.0e30f};
    // The texts include case variants, numbers beyond every range, a leading space, a fraction,
    // choice names and the empty text.
    const char* texts[] = {"on", "Off", "YES", "no",   "true", "FALSE", "0", "1",  "2",   "-3", "17",  "99",
                           "b",  "c",   "",    "1/8T", "+",    "-",     "x", " 2", "2.7", "B",  "off", "OFF"};
    for (auto& pair : pairs())
    {
        SCOPED_TRACE(pair.what);
        juce::AudioProcessorParameter& ours = *pair.ours;
        juce::AudioProcessorParameter& theirs = *pair.framework;
        const bool intKind = dynamic_cast<IntParameter*>(pair.ours.get()) != nullptr;
        // The framework's whole number calls itself continuous; ours tells the host it is stepped.
        EXPECT_EQ(ours.isDiscrete(), intKind || theirs.isDiscrete());
        EXPECT_EQ(ours.isBoolean(), theirs.isBoolean());
        EXPECT_EQ(ours.getNumSteps(), theirs.getNumSteps());
        EXPECT_EQ(ours.getLabel(), theirs.getLabel());
        EXPECT_TRUE(sameBits(ours.getDefaultValue(), theirs.getDefaultValue()));
        EXPECT_TRUE(sameBits(ours.getValue(), theirs.getValue()));
        // A host lists the texts of every step of a discrete parameter.
        juce::StringArray stepTexts;
        // Step i sits at i/(n-1) in normalised terms; for three choices that is 0, 0.5 and 1.
        for (int i = 0; i < theirs.getNumSteps(); ++i)
            stepTexts.add(theirs.getText((float) i / (float) (theirs.getNumSteps() - 1), 1024));
        EXPECT_EQ(ours.getAllValueStrings(), stepTexts);
        const auto& range = pair.ours->getNormalisableRange();
        const auto& theirRange = pair.framework->getNormalisableRange();
        EXPECT_EQ(range.start, theirRange.start);
        EXPECT_EQ(range.end, theirRange.end);
        EXPECT_EQ(range.interval, theirRange.interval);

        for (const float v : values)
        {
            SCOPED_TRACE(v);
            ours.setValue(v);
            // Only the framework's side is clamped, because its switch keeps a value beyond 0..1
            // as given, while ours must clamp by itself to match.
            theirs.setValue(juce::jlimit(0.0f, 1.0f, v));
            EXPECT_TRUE(sameBits(ours.getValue(), theirs.getValue())) << ours.getValue() << " " << theirs.getValue();
            // What the saved state and the engine take: the plain value.
            EXPECT_TRUE(sameBits(pair.ours->convertFrom0to1(ours.getValue()),
                                 pair.framework->convertFrom0to1(theirs.getValue())));
            // getText gets the raw, unclamped value on both sides, so out-of-range formatting is
            // compared as well.
            EXPECT_EQ(ours.getText(v, 1024), theirs.getText(v, 1024));
            // A maximum length of 2 compares how each side shortens its text.
            EXPECT_EQ(ours.getText(v, 2), theirs.getText(v, 2));
            EXPECT_EQ(ours.getCurrentValueAsText(), theirs.getCurrentValueAsText());
        }
        for (const char* text : texts)
            EXPECT_TRUE(sameBits(ours.getValueForText(text), theirs.getValueForText(text))) << text;
    }
}

TEST(SteppedParametersTest, AValueBeyondTheRangeLandsOnTheNearerEnd)
{
    for (auto& pair : pairs())
    {
        SCOPED_TRACE(pair.what);
        juce::AudioProcessorParameter& ours = *pair.ours;
        const int steps = ours.getNumSteps();
        // 1/(steps-1) is one step beyond the range: -1 for a switch and -1/31 for 1 to 32.
        const float below[] = {-1.0e-30f, -1.0f / (float) (steps - 1), -5.0f, -1.0e30f};
        const float above[] = {1.0f + 1.0f / (float) (steps - 1), 1.5f, 7.0f, 1.0e30f};
        for (const float v : below)
        {
            // Going back to 0.5 first means a set that changed nothing would fail the check.
            ours.setValue(0.5f);
            ours.setValue(v);
            EXPECT_TRUE(sameBits(ours.getValue(), 0.0f)) << v << " gave " << ours.getValue();
        }
        for (const float v : above)
        {
            ours.setValue(0.5f);
            ours.setValue(v);
            EXPECT_TRUE(sameBits(ours.getValue(), 1.0f)) << v << " gave " << ours.getValue();
        }
    }
}

TEST(SteppedParametersTest, AValueThatIsNoNumberLeavesTheLastGoodOne)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (auto& pair : pairs())
    {
        SCOPED_TRACE(pair.what);
        juce::AudioProcessorParameter& ours = *pair.ours;
        ours.setValue(1.0f);
        // The value is read back rather than taken to be 1, because the check is only that it
        // stays unchanged.
        const float good = ours.getValue();
        for (const float value : bad)
        {
            ours.setValueNotifyingHost(value);
            EXPECT_TRUE(sameBits(ours.getValue(), good)) << value;
        }
    }
}
} // namespace
