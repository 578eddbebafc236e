// A saved state restores to the very normalised values it holds, so saving it again gives the same
// bytes: also on skewed and reversed-time parameters, where a trip from a normalised value through
// the plain value and back lands an ulp or more away.
#include "core/StateTestSupport.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
struct DriftCase
{
    const char* id;
    float normalised;
};

// Values at which normalised -> plain -> normalised does not come back, on the parameters where
// that happened most often: compressor times, EQ and filter frequencies, reverb decay, delay time,
// envelope times, glide and the reversed rate axis.
const DriftCase driftCases[] = {
    {"fx_comp_release", 0.286005378f}, {"fx_comp_attack", 0.0610638224f},  {"fx_eq_low_freq", 0.487369776f},
    {"flt2_cutoff", 0.14115864f},      {"fx_reverb_decay", 0.442331702f},  {"fx_delay_time_r", 0.0499760136f},
    {"env1_attack", 0.0349695683f},    {"env2_release", 0.237376899f},     {"glide", 0.193134859f},
    {"lfo6_period", 0.879626215f},     {"fx_phaser_period", 0.640206754f},
};

class StateExactTest : public vf::test::ProcessorFixture
{
protected:
    static juce::MemoryBlock save(VirenFluxProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        return block;
    }

    static void restore(VirenFluxProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation(block.getData(), (int) block.getSize());
    }

    /** Every parameter to a value drawn as a host would send it: anywhere in 0..1, off the steps. */
    static void setAnyValues(VirenFluxProcessor& p, int seed)
    {
        juce::Random random(seed);
        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost(random.nextFloat());
    }
};

TEST_F(StateExactTest, ParametersGiveBackTheValueTheyWereHanded)
{
    for (const auto& c : driftCases)
    {
        auto* p = processor.parameters.getParameter(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        // The case is real: the trip through the plain value does not come back.
        ASSERT_NE(p->convertTo0to1(p->convertFrom0to1(c.normalised)), c.normalised) << c.id;

        p->setValueNotifyingHost(c.normalised);
        EXPECT_EQ(p->getValue(), c.normalised) << c.id;
        // The engine's plain value is the one the value maps to, and the text shows that.
        const float plain = p->convertFrom0to1(c.normalised);
        EXPECT_EQ(processor.parameters.getRawParameterValue(c.id)->load(), plain) << c.id;
        EXPECT_EQ(p->getCurrentValueAsText(), p->getText(c.normalised, 1024)) << c.id;
    }

    // Out of range, the ends hold, as the framework's float parameter does.
    auto* cutoff = processor.parameters.getParameter("flt1_cutoff");
    cutoff->setValue(1.5f);
    EXPECT_EQ(cutoff->getValue(), 1.0f);
    cutoff->setValue(-0.25f);
    EXPECT_EQ(cutoff->getValue(), 0.0f);
}

TEST_F(StateExactTest, DriftValuesSurviveSaveRestoreSave)
{
    for (const auto& c : driftCases)
        processor.parameters.getParameter(c.id)->setValueNotifyingHost(c.normalised);
    const auto blob = save(processor);

    VirenFluxProcessor fresh;
    restore(fresh, blob);
    for (const auto& c : driftCases)
        EXPECT_EQ(fresh.parameters.getParameter(c.id)->getValue(), c.normalised) << c.id;
    const auto again = save(fresh);
    EXPECT_EQ(again, blob) << vf::test::stateText(again);

    // Saved and restored over and over, nothing wanders.
    for (int round = 0; round < 3; ++round)
        restore(processor, save(processor));
    EXPECT_EQ(save(processor), blob);
}

TEST_F(StateExactTest, AnyHostValuesRestoreToTheSameBytes)
{
    for (const int seed : {1, 2, 3})
    {
        setAnyValues(processor, seed);
        const auto blob = save(processor);

        setAnyValues(processor, seed + 100);
        ASSERT_NE(save(processor), blob) << seed;
        restore(processor, blob);
        EXPECT_EQ(save(processor), blob) << "seed " << seed;

        VirenFluxProcessor fresh;
        restore(fresh, blob);
        EXPECT_EQ(save(fresh), blob) << "seed " << seed;
    }
}
} // namespace
