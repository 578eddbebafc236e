#include "harness/PluginHarness.h"
#include "support/ParameterTable.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The normalised value a host should see for a row's plain default: the centre rule for floats,
// the reversed 0.025..20 s axis for times, index / (n - 1) for choices.
double expectedNormalisedDefault(const vf::test::ExpectedParameter& row)
{
    if (row.kind == "bool")
        return row.defaultValue == "on" ? 1.0 : 0.0;
    if (row.kind == "choice")
    {
        const auto choices = juce::StringArray::fromTokens(juce::String(row.choices), "|", "");
        return (double) choices.indexOf(juce::String(row.defaultValue)) / (double) (choices.size() - 1);
    }

    const double lo = std::stod(row.minimum), hi = std::stod(row.maximum), d = std::stod(row.defaultValue);
    const double proportion = (d - lo) / (hi - lo);
    if (row.kind == "int" || row.centre == "linear")
        return proportion;

    const double skew = std::log(0.5) / std::log((std::stod(row.centre) - lo) / (hi - lo));
    const double skewed = std::pow(proportion, skew);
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
        host = vf::harness::HostedPlugin::load(vf::test::pluginBundle(), 48000.0, 256, error);
        ASSERT_NE(host, nullptr) << error;
    }

    /** The host's automatable parameters: the MIDI-controller stand-ins of the VST3 wrapper are hidden. */
    juce::Array<juce::AudioProcessorParameter*> automatable() const
    {
        juce::Array<juce::AudioProcessorParameter*> params;
        for (auto* p : host->instance().getParameters())
            if (p->isAutomatable())
                params.add(p);
        return params;
    }
};

TEST_F(ParameterHostTest, HostSeesEveryParameterInOrder)
{
    const auto expected = vf::test::readExpectedParameters(VF_TEST_DATA_DIR "/parameters.tsv");
    ASSERT_EQ(expected.size(), 373u);
    const auto params = automatable();
    // The wrapper adds its own bypass switch after the instrument's parameters.
    ASSERT_EQ(params.size(), 374);
    EXPECT_EQ(params.getLast()->getName(256), "Bypass");

    const int continuous = juce::AudioProcessor::getDefaultNumParameterSteps();
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& row = expected[i];
        auto* p = params[(int) i];
        const std::string where = std::to_string(row.position) + " " + row.id;
        EXPECT_EQ(p->getName(256).toStdString(), row.name) << where;
        EXPECT_EQ(p->getCurrentValueAsText().toStdString(), row.defaultText) << where;
        EXPECT_NEAR(p->getDefaultValue(), expectedNormalisedDefault(row), 1.0e-5) << where;
        EXPECT_NEAR(p->getValue(), p->getDefaultValue(), 1.0e-6) << where;

        // Switches and choices are stepped; JUCE's VST3 wrapper offers whole numbers, like
        // floats and times, as continuous and snaps them itself.
        const int steps = row.kind == "bool"     ? 2
                          : row.kind == "choice" ? juce::StringArray::fromTokens(row.choices, "|", "").size()
                                                 : continuous;
        EXPECT_EQ(p->getNumSteps(), steps) << where;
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
        p->setValueNotifyingHost(p->getValueForText(c.typed));
        EXPECT_EQ(p->getCurrentValueAsText(), c.shown) << c.name << " \"" << c.typed << "\"";
        EXPECT_NEAR(p->getValue(), c.normalised, 1.0e-5) << c.name << " \"" << c.typed << "\"";
    }
}
} // namespace
