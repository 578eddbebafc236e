/*
 * Builds the full parameter layout inside an AudioProcessorValueTreeState and checks it against
 * parameters.tsv row by row. For each row it checks host order, id, version hint, name and default
 * text, and then the parameter class and range its kind requires. The other tests check
 * normalised-to-plain mapping at chosen points, that ids are unique and found through the tree,
 * and that typed text is read within each parameter's own range.
 */
#include "core/ExactFloatParameter.h"
#include "core/ParameterLayout.h"
#include "core/SteppedParameters.h"
#include "support/ParameterTable.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
float number(const std::string& text)
{
    // std::stof throws on a cell that does not start with a number, so a bad numeric cell ends the
    // test with an exception rather than a silent zero.
    return std::stof(text);
}

// Plain values pass through a normalised value on their way in and out: allow a few ulps.
void expectPlainNear(float actual, float expected, const std::string& what)
{
    // The tolerance is relative above 1: for an expected value of 20000 Hz it is 0.2 Hz, and for
    // values under 1 it is an absolute 1e-5.
    EXPECT_NEAR(actual, expected, 1.0e-5f * juce::jmax(1.0f, std::abs(expected))) << what;
}

class ParamLayoutTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so JUCE is initialised before the tree and its
    // parameters exist.
    juce::ScopedJuceInitialiser_GUI juceInit;
    // Any processor can hold the tree; the graph is the one concrete processor JUCE ships.
    juce::AudioProcessorGraph holder;
    // The tree needs the holder it is passed, so it must be declared after it.
    juce::AudioProcessorValueTreeState tree{holder, nullptr, "PARAMS", createParameterLayout()};

    const juce::Array<juce::AudioProcessorParameter*>& parameters() const { return holder.getParameters(); }
};

TEST_F(ParamLayoutTest, EveryParameterMatchesItsRowInHostOrder)
{
    const auto expected = vf::test::readExpectedParameters(VF_TEST_DATA_DIR "/parameters.tsv");
    ASSERT_EQ(expected.size(), 373u);
    ASSERT_EQ(parameters().size(), 373);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& row = expected[i];
        const std::string where = std::to_string(row.position) + " " + row.id;
        // Positions must count up from 1 without gaps, so a missing or reordered table row fails
        // here before any values are compared.
        ASSERT_EQ(row.position, (int) i + 1) << where;

        auto* p = dynamic_cast<juce::RangedAudioParameter*>(parameters()[(int) i]);
        ASSERT_NE(p, nullptr) << where;
        EXPECT_EQ(p->getParameterID().toStdString(), row.id) << where;
        EXPECT_EQ(p->getVersionHint(), 1) << where;
        EXPECT_EQ(p->getName(1024).toStdString(), row.name) << where;
        // The parameter's own text conversion must reproduce the table's default text exactly.
        EXPECT_EQ(p->getCurrentValueAsText().toStdString(), row.defaultText) << where << " default text";

        if (row.kind == "float" || row.kind == "time")
        {
            auto* f = dynamic_cast<ExactFloatParameter*>(p);
            ASSERT_NE(f, nullptr) << where;
            const float lo = number(row.minimum), hi = number(row.maximum);
            const auto& range = f->getNormalisableRange();
            EXPECT_EQ(range.start, lo) << where;
            EXPECT_EQ(range.end, hi) << where;
            // An interval of 0 means the host value is never snapped to steps.
            EXPECT_EQ(range.interval, 0.0f) << where;
            // Continuous to the host, as the framework's float parameter is.
            EXPECT_FALSE(f->isDiscrete()) << where;
            EXPECT_EQ(f->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps()) << where;
            expectPlainNear(f->get(), number(row.defaultValue), where + " default");
            // The stored value and the default round-tripped through the normalised range must
            // both give the table's default.
            expectPlainNear(f->convertFrom0to1(p->getDefaultValue()), number(row.defaultValue), where + " default");

            if (row.kind == "time")
            {
                // Reversed axis: 0 is the longest period, 1 the shortest.
                expectPlainNear(f->convertFrom0to1(0.0f), hi, where + " at 0");
                expectPlainNear(f->convertFrom0to1(1.0f), lo, where + " at 1");
                expectPlainNear(f->convertFrom0to1(0.5f), number(row.centre), where + " centre");
            }
            else
            {
                // A "linear" centre is the midpoint, so 0 to 100 gives 50. Any other cell gives
                // the skewed value the parameter must reach at 0.5.
                const float centre = row.centre == "linear" ? (lo + hi) / 2.0f : number(row.centre);
                expectPlainNear(f->convertFrom0to1(0.0f), lo, where + " at 0");
                expectPlainNear(f->convertFrom0to1(1.0f), hi, where + " at 1");
                expectPlainNear(f->convertFrom0to1(0.5f), centre, where + " centre");
            }
        }
        else if (row.kind == "int")
        {
            auto* n = dynamic_cast<IntParameter*>(p);
            ASSERT_NE(n, nullptr) << where;
            EXPECT_EQ(n->getRange().getStart(), std::stoi(row.minimum)) << where;
            EXPECT_EQ(n->getRange().getEnd(), std::stoi(row.maximum)) << where;
            EXPECT_EQ(n->get(), std::stoi(row.defaultValue)) << where;
            // The count includes both ends, so a range of -3 to 3 has 7 steps.
            EXPECT_EQ(p->getNumSteps(), std::stoi(row.maximum) - std::stoi(row.minimum) + 1) << where;
            EXPECT_TRUE(p->isDiscrete()) << where; // so a host is told the step count
        }
        else if (row.kind == "bool")
        {
            auto* b = dynamic_cast<BoolParameter*>(p);
            ASSERT_NE(b, nullptr) << where;
            EXPECT_EQ(b->get(), row.defaultValue == "on") << where;
            EXPECT_EQ(p->getDefaultValue(), row.defaultValue == "on" ? 1.0f : 0.0f) << where;
        }
        else
        {
            ASSERT_EQ(row.kind, "choice") << where;
            auto* c = dynamic_cast<ChoiceParameter*>(p);
            ASSERT_NE(c, nullptr) << where;
            const auto choices = juce::StringArray::fromTokens(juce::String(row.choices), "|", "");
            EXPECT_EQ(c->choices.joinIntoString("|").toStdString(), row.choices) << where;
            // The default is found by its text among the table's choices. With four choices and a
            // default third in the list, the index is 2 and the normalised default is 2/3.
            const int index = choices.indexOf(juce::String(row.defaultValue));
            EXPECT_EQ(c->getIndex(), index) << where;
            EXPECT_EQ(p->getDefaultValue(), (float) index / (float) (choices.size() - 1)) << where;
        }
    }
}

TEST_F(ParamLayoutTest, EveryIdIsFoundAndUnique)
{
    std::set<juce::String> ids;
    for (auto* p : parameters())
    {
        // This relies on every parameter being ranged, which the row test asserts.
        const auto id = dynamic_cast<juce::RangedAudioParameter*>(p)->getParameterID();
        // The second member of the insert result is false on a duplicate id.
        EXPECT_TRUE(ids.insert(id).second) << id;
        EXPECT_EQ(tree.getParameter(id), p) << id;
    }
}

TEST_F(ParamLayoutTest, NormalisedValuesFollowTheKinds)
{
    struct Case
    {
        const char* id;
        float normalised;
        float plain;
    };
    // Some points follow from the ranges. osca_oct at 1/6 giving -2 fits integer steps from -3 to
    // 3, since (-2 + 3) / 6 = 1/6. lfo3_period is reversed, running from 20 s at 0 to 0.025 s at
    // 1. flt1_cutoff is skewed so that its middle lands on 1000 Hz.
    const Case cases[] = {
        {"flt1_cutoff", 0.5f, 1000.0f},   {"flt1_cutoff", 0.0f, 20.0f},
        {"flt1_cutoff", 1.0f, 20000.0f},  {"glide", 0.5f, 0.5f},
        {"env3_decay", 0.5f, 0.3f},       {"out", 0.5f, -9.0f},
        {"lfo3_period", 0.0f, 20.0f},     {"lfo3_period", 1.0f, 0.025f},
        {"lfo3_period", 0.5f, 1.0f},      {"fx_chorus_period", 0.5f, 1.0f},
        {"fx_reverb_decay", 0.5f, 2.0f},  {"fx_eq_highcut", 0.5f, 4500.0f},
        {"osca_oct", 1.0f / 6.0f, -2.0f}, {"lfo1_note", 9.0f / 17.0f, 9.0f},
        {"fx_delay_move", 1.0f, 9.0f},
    };
    for (const auto& c : cases)
    {
        auto* p = tree.getParameter(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        expectPlainNear(p->convertFrom0to1(c.normalised), c.plain, c.id);
    }

    // A period below the shortest is held at 0.025 s; the normalised value stays in range.
    auto* period = tree.getParameter("lfo1_period");
    // Out-of-range plain values clamp to the ends. Because the axis is reversed, a period shorter
    // than the shortest maps to 1 and a longer one maps to 0.
    EXPECT_EQ(period->convertTo0to1(0.01f), 1.0f);
    EXPECT_EQ(period->convertTo0to1(30.0f), 0.0f);
}

TEST_F(ParamLayoutTest, TypedTextUsesTheParametersOwnRange)
{
    struct Case
    {
        const char* id;
        const char* text;
        float plain;
    };
    // The parsed text is clamped by each parameter's own range. "25k" becomes 20000, "R500"
    // becomes 100, and "1e-9" becomes fx_comp_attack's minimum of 0.0001. Texts with no number,
    // such as "nan", read as 0.
    const Case cases[] = {
        {"flt1_cutoff", "25k", 20000.0f},
        {"flt1_cutoff", "1.5k", 1500.0f},
        {"fx_eq_lowcut", "off", 20.0f},
        {"fx_eq_highcut", "OFF", 20000.0f},
        {"lfo1_period", "1ms", 0.025f},
        {"lfo1_period", "250ms", 0.25f},
        {"env1_attack", " 250MS ", 0.25f},
        {"osca_pan", "l30", -30.0f},
        {"viren_x", "R500", 100.0f},
        {"viren_y", "0", 30.0f},
        {"out", "nan", 0.0f},
        {"out", "-inf", 0.0f},
        {"osca_pan", "lnan", 0.0f},
        {"osca_pan", "r1e999", 0.0f},
        {"fx_comp_attack", "1e-9", 0.0001f},
    };
    for (const auto& c : cases)
    {
        auto* p = tree.getParameter(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        const float normalised = p->getValueForText(c.text);
        // A non-finite normalised value would pass through convertFrom0to1 unchecked, so it is
        // stopped here first.
        ASSERT_TRUE(std::isfinite(normalised)) << c.id << " " << c.text;
        expectPlainNear(p->convertFrom0to1(normalised), c.plain, std::string(c.id) + " \"" + c.text + "\"");
    }
}
} // namespace
