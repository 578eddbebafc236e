/*
 * Checks applyPresetValues, the hook that installs a sound from a map of plain parameter values
 * plus one line of extra-state XML. Any parameter the map lacks returns to its default, and the
 * extra state comes only from the XML; text that is empty, unreadable or foreign gives the default
 * record. Plain values snap to steps and are clamped, and non-finite ones fall back to the
 * default. Applying the current sound to itself changes nothing, and the missing-wavetable flag
 * tracks the last sound applied. Members are built in declaration order, so the temporary home and
 * JUCE exist before the processor and are destroyed after it.
 */
#include "core/StateTestSupport.h"
#include "core/VirenFluxProcessor.h"
#include "records/ExtraStateXml.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
class StatePresetHooksTest : public ::testing::Test
{
protected:
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    VirenFluxProcessor processor;

    // Moves parameters and the extra state off their defaults, so any reset the hook performs
    // shows up in the checks.
    void makeUnusual()
    {
        vf::test::randomiseParameters(processor, 3);
        processor.extraState = vf::test::unusualExtraState();
    }

    // Reads the engine's raw value, which is in plain units rather than normalised.
    float plain(const juce::String& id) { return processor.parameters.getRawParameterValue(id)->load(); }

    // Maps the normalised default through the parameter's range, so it can be compared with
    // plain().
    float defaultPlain(const juce::String& id)
    {
        auto* p = processor.parameters.getParameter(id);
        return p->convertFrom0to1(p->getDefaultValue());
    }

    // Builds the map applyPresetValues takes, keyed by parameter ID. Each plain value is derived
    // from the parameter's current normalised value, and parameters that are not ranged are
    // skipped.
    ParamValueMap currentPlainValues()
    {
        ParamValueMap values;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
                values[ranged->getParameterID()] = ranged->convertFrom0to1(ranged->getValue());
        return values;
    }
};

TEST_F(StatePresetHooksTest, NothingGivenMeansAFreshSound)
{
    // Opens 100000 LFO elements and never closes them, so the nesting goes far deeper than any
    // real record.
    const juce::String deep = "<EXTRA>" + juce::String::repeatedString("<LFO>", 100000);
    for (const juce::String& extraXml :
         {juce::String(), juce::String("not xml at all"), juce::String("<OTHER><OSC i=\"0\" table=\"x\"/></OTHER>"),
          juce::String("<extra/>"), deep})
    {
        makeUnusual();
        // An empty map plus each text in turn must reset every parameter and leave the extra state
        // at its default.
        processor.applyPresetValues({}, extraXml);
        for (auto* p : processor.getParameters())
            EXPECT_EQ(p->getValue(), p->getDefaultValue()) << p->getName(64);
        EXPECT_EQ(processor.extraState, ExtraState()) << extraXml.substring(0, 40);
    }

    juce::MemoryBlock fresh, applied;
    VirenFluxProcessor().getStateInformation(fresh);
    processor.getStateInformation(applied);
    EXPECT_EQ(applied, fresh);
}

// The cases show snapping to the nearest step (2.6 gives 3, 2.4 gives 2, 0.7 gives 1), clamping to
// the range ends (500 gives 100, -3 gives 0), and a fall back to the default for NaN and for
// either infinity.
TEST_F(StatePresetHooksTest, PlainValuesSnapClampOrFallBack)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* id;
        float given;
        float expected; // NaN: the parameter's default
    };
    const Case cases[] = {
        {"arp_length", 2.6f, 3.0f},  {"arp_octaves", 2.4f, 2.0f}, {"arp_gate", 500.0f, 100.0f},
        {"arp_swing", 37.5f, 37.5f}, {"arp_mode", -3.0f, 0.0f},   {"arp_rate", 7.0f, 7.0f},
        {"arp_hold", 0.7f, 1.0f},    {"seq_key", nan, nan},       {"arp_xy_amt", -inf, nan},
        {"seq_density", inf, nan},
    };

    ParamValueMap values;
    for (const auto& c : cases)
        values[c.id] = c.given;
    // An ID that matches no parameter is ignored and does not stop the rest of the map from being
    // applied.
    values["no_such_parameter"] = 1.0f;

    makeUnusual();
    processor.applyPresetValues(values, {});
    for (const auto& c : cases)
        EXPECT_NEAR(plain(c.id), std::isnan(c.expected) ? defaultPlain(c.id) : c.expected, 1.0e-4f)
            << c.id << " = " << c.given;

    // Whatever the map lacks returns to its default, whatever the previous sound held.
    for (auto* p : processor.getParameters())
    {
        // The map is keyed by ID, so a parameter is counted as absent when its ID has no entry.
        if (values.count(dynamic_cast<juce::RangedAudioParameter*>(p)->getParameterID()) == 0)
        {
            EXPECT_EQ(p->getValue(), p->getDefaultValue()) << p->getName(64);
        }
    }
}

TEST_F(StatePresetHooksTest, TheCurrentSoundAppliedAgainIsUnchanged)
{
    makeUnusual();
    const auto before = vf::test::normalisedValues(processor);
    const auto extraBefore = processor.extraState;

    const auto text = processor.extraStateAsXml();
    // The line is a single line with no XML declaration, and its root carries legacyFilterLevel
    // before the first OSC record.
    EXPECT_TRUE(text.startsWith("<EXTRA legacyFilterLevel=\"1\"><OSC"));
    EXPECT_FALSE(text.containsAnyOf("\r\n"));
    EXPECT_FALSE(text.contains("<?xml"));

    processor.applyPresetValues(currentPlainValues(), text);
    const auto after = vf::test::normalisedValues(processor);
    ASSERT_EQ(after.size(), before.size());
    // The tolerance allows for the plain-to-normalised trip, which can land an ulp away.
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i], before[i], 1.0e-5f) << processor.getParameters()[(int) i]->getName(64);
    EXPECT_EQ(processor.extraState, extraBefore);
}

TEST_F(StatePresetHooksTest, AMissingTableShowsUntilASoundWithKnownTablesArrives)
{
    ExtraState unknown;
    unknown.oscTable[0] = "No Such Table";
    // A record naming a table that is not found raises the missing flag and the edition tag.
    processor.applyPresetValues({}, writeExtraStateLine(unknown));
    EXPECT_TRUE(processor.wavetableMissingQuery());
    EXPECT_EQ(processor.presets.showEditionTag(), true);

    // A sound with an empty map and no XML names no table, so both flags clear.
    processor.applyPresetValues({}, {});
    EXPECT_FALSE(processor.wavetableMissingQuery());
    EXPECT_FALSE(processor.presets.showEditionTag());
}
} // namespace
