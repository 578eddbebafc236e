/*
 * Checks the instrument's parameters as a host sees them through a loaded plug-in bundle, against
 * a table read from parameters.tsv. It compares names, default texts, normalised defaults and step
 * counts, parses typed text back into values, and confirms that automating whole-number parameters
 * leaves whole values in the saved state. Before each test the fixture loads a fresh hosted
 * instance, and each test filters the host's parameter list down to the automatable ones. The
 * tests assume the table's rows and those parameters line up index for index.
 */
#include "core/StateTestSupport.h"
#include "harness/FactoryPresets.h"
#include "harness/PluginHarness.h"
#include "support/ParameterTable.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
// The normalised value a host should see for a row's plain default: the centre rule for floats,
// the reversed 0.025..20 s axis for times, index / (n - 1) for choices.
double expectedNormalisedDefault(const vf::test::ExpectedParameter& row)
{
    // Switches map to the ends only, so "on" is 1 and anything else is 0.
    if (row.kind == "bool")
        return row.defaultValue == "on" ? 1.0 : 0.0;
    if (row.kind == "choice")
    {
        const auto choices = juce::StringArray::fromTokens(juce::String(row.choices), "|", "");
        // For example, the third of five choices reads 2 / 4 = 0.5.
        return (double) choices.indexOf(juce::String(row.defaultValue)) / (double) (choices.size() - 1);
    }

    const double lo = std::stod(row.minimum), hi = std::stod(row.maximum), d = std::stod(row.defaultValue);
    // Linear position of the default within the range. Ints and linear floats use it as is.
    const double proportion = (d - lo) / (hi - lo);
    if (row.kind == "int" || row.centre == "linear")
        return proportion;

    // The skew is chosen so that the centre value lands on 0.5. For a 20..20000 range centred on
    // 1000 it is log 0.5 / log(980 / 19980), about 0.2299, which matches the cutoff exponent in
    // the typed-text cases.
    const double skew = std::log(0.5) / std::log((std::stod(row.centre) - lo) / (hi - lo));
    const double skewed = std::pow(proportion, skew);
    // Times run reversed, so the longest time sits at 0.
    return row.kind == "time" ? 1.0 - skewed : skewed;
}

class ParameterHostTest : public ::testing::Test
{
protected:
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    std::unique_ptr<vf::harness::HostedPlugin> host;

    void SetUp() override
    {
        juce::String error;
        // The assertion inside SetUp ends the test before any test body uses a null host.
        host = vf::harness::HostedPlugin::load(vf::test::pluginBundle(), 48000.0, 256, error);
        ASSERT_NE(host, nullptr) << error;
    }

    /** The host's automatable parameters: the MIDI-controller stand-ins of the VST3 wrapper are hidden. */
    juce::Array<juce::AudioProcessorParameter*> automatable() const
    {
        juce::Array<juce::AudioProcessorParameter*> params;
        // Only automatable parameters are kept, so the wrapper's hidden controller parameters drop
        // out.
        for (auto* p : host->instance().getParameters())
            if (p->isAutomatable())
                params.add(p);
        return params;
    }
};

TEST_F(ParameterHostTest, HostSeesEveryParameterInOrder)
{
    const auto expected = vf::test::readExpectedParameters(VF_TEST_DATA_DIR "/parameters.tsv");
    // The table must hold all 373 instrument parameters. The host list is checked for one more,
    // the bypass.
    ASSERT_EQ(expected.size(), 373u);
    const auto params = automatable();
    // The wrapper adds its own bypass switch after the instrument's parameters.
    ASSERT_EQ(params.size(), 374);
    EXPECT_EQ(params.getLast()->getName(256), "Bypass");

    // This is the host's step count for a continuous parameter. Stepped ones must report something
    // else.
    const int continuous = juce::AudioProcessor::getDefaultNumParameterSteps();
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& row = expected[i];
        auto* p = params[(int) i];
        const std::string where = std::to_string(row.position) + " " + row.id;
        EXPECT_EQ(p->getName(256).toStdString(), row.name) << where;
        EXPECT_EQ(p->getCurrentValueAsText().toStdString(), row.defaultText) << where;
        EXPECT_NEAR(p->getDefaultValue(), expectedNormalisedDefault(row), 1.0e-5) << where;
        // A freshly loaded instance must sit on its defaults.
        EXPECT_NEAR(p->getValue(), p->getDefaultValue(), 1.0e-6) << where;

        // Switches, choices and whole numbers are stepped with their number of values (the host
        // reads the step count the wrapper reports); floats and times are continuous.
        const int steps = row.kind == "bool"     ? 2
                          : row.kind == "choice" ? juce::StringArray::fromTokens(row.choices, "|", "").size()
                          : row.kind == "int"    ? std::stoi(row.maximum) - std::stoi(row.minimum) + 1
                                                 : continuous;
        // A whole number from 0 to 24 reports 25 steps.
        EXPECT_EQ(p->getNumSteps(), steps) << where;
        // A parameter counts as discrete exactly when its step count differs from the continuous
        // one.
        EXPECT_EQ(p->isDiscrete(), steps != continuous) << where;
    }
}

TEST_F(ParameterHostTest, TypedTextsSetTheirValuesThroughTheHost)
{
    struct Case
    {
        const char* name;
        const char* typed;
        const char* shown;
        double normalised;
    };
    const Case cases[] = {
        {"FILTER 1 CUTOFF", "1.5k", "1.5k", std::pow(1480.0 / 19980.0, 0.229905)},
        {"FX FILTER CUTOFF", "440hz", "440Hz", std::pow(420.0 / 19980.0, 0.229905)},
        {"OSC A PAN", "l30", "L30", 0.35},
        {"VIREN X", "R25", "R25", 0.625},
        {"VIREN Y", "0", "0", 0.3},
        {"FX EQ LOW CUT", "off", "OFF", 0.0},
        {"FX EQ HIGH CUT", "off", "OFF", 1.0},
        {"ENV 1 ATTACK", "250ms", "250ms", std::pow(0.25 / 20.0, 0.30103)},
        {"LFO 1 RATE", "1s", "1.0s", 0.5},
        {"OUT", "-6 dB", "-6dB", 0.6},
        {"OUT", "nan", "0dB", 0.8},
        {"OSC B FINE", "inf", "0ct", 0.5},
        {"MOD 07 AMOUNT", "+50", "+50", 0.75},
    };
    for (const auto& c : cases)
    {
        auto* p = host->findParameter(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        // Text goes through the parameter's own parser. Unparsable input such as "nan" or "inf"
        // must leave a legal value behind, as the expected rows show.
        p->setValueNotifyingHost(p->getValueForText(c.typed));
        EXPECT_EQ(p->getCurrentValueAsText(), c.shown) << c.name << " \"" << c.typed << "\"";
        EXPECT_NEAR(p->getValue(), c.normalised, 1.0e-5) << c.name << " \"" << c.typed << "\"";
    }
}
TEST_F(ParameterHostTest, AutomationOfWholeNumbersLandsOnWholeValues)
{
    const auto expected = vf::test::readExpectedParameters(VF_TEST_DATA_DIR "/parameters.tsv");
    const auto params = automatable();
    ASSERT_GE(params.size(), (int) expected.size());

    // A host that ignores the steps and sends a point between two of them, as a drawn ramp does.
    std::map<std::string, const vf::test::ExpectedParameter*> ints;
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i].kind == "int")
        {
            ints[expected[i].id] = &expected[i];
            // Every whole-number parameter gets the same in-between point, which falls off its
            // steps for most spans.
            params[(int) i]->setValueNotifyingHost(0.37f);
        }
    ASSERT_FALSE(ints.empty());
    // A rendered block is what hands the raw values to the processor before the state is saved.
    host->render(vf::harness::notesToSequence({{60, 0.0, 0.02, 100}}), 0.02);

    // What the plug-in took, as it saves it: every whole-number parameter sits on a whole value.
    const auto state = juce::parseXML(vf::test::stateText(vf::harness::pluginBlob(host->saveState())));
    ASSERT_NE(state, nullptr);
    const auto* paramsXml = state->getChildByName("PARAMS");
    ASSERT_NE(paramsXml, nullptr);
    int seen = 0;
    for (const auto* p : paramsXml->getChildIterator())
    {
        const auto found = ints.find(p->getStringAttribute("id").toStdString());
        if (found == ints.end())
            continue;
        ++seen;
        const double span = std::stod(found->second->maximum) - std::stod(found->second->minimum);
        // The saved normalised value times the span gives the step index.
        const double steps = p->getDoubleAttribute("v") * span;
        EXPECT_NEAR(steps, std::round(steps), 1.0e-4) << found->first;
        // With a span of 24, 0.37 × 24 = 8.88, and only index 9 lies within half a step of it.
        EXPECT_NEAR(steps, 0.37 * span, 0.5 + 1.0e-4) << found->first;
    }
    // Each whole-number parameter must appear in the saved state.
    EXPECT_EQ(seen, (int) ints.size());
}
} // namespace
