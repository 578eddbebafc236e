/*
 * Checks how modulation rows become changes. applyModSlots sums slots into destinations, using
 * each slot's polarity and curve and LFO 1's fade, and convertModulation moves a knob along its
 * own normalised scale. The engine tests then work through EngineRig and EngineProbe. They cover a
 * voice's own parameter record at note start, the filter envelope in octaves and MPE pitch bend.
 * They also cover global destinations with no voice, a global LFO whose modulated period applies
 * from the next block, and an LFO fade timed by the voice's age.
 */
#include "EngineProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vf::synth::CompiledModSlot;
using vf::synth::EngineProbe;
namespace modSource = vf::synth::modSource;

// Curve 1 applied to a source at 0.5: (1 - e^-3)/(1 - e^-6), about 0.953.
const float bentHalf = (float) ((1.0 - std::exp(-3.0)) / (1.0 - std::exp(-6.0)));

/** One destination's sum from a set of slots, all reaching destination 0. */
struct SlotRun
{
    float sum = 0.0f;
    bool touched = false;
};

// Places the rows in the first slots and sets one source to value, leaving every other source at
// 0. It gives LFO 1 (fades[0]) the fade and calls applyModSlots with 175 destinations; the sum is
// read only where destination 0 was touched.
SlotRun run(std::vector<std::pair<CompiledModSlot, float>> rows, int source, float value, double age = 10.0,
            double fade = 0.0)
{
    CompiledModSlot slots[vf::synth::numModSlots];
    float amounts[vf::synth::numModSlots] = {};
    for (size_t k = 0; k < rows.size(); ++k)
    {
        slots[k] = rows[k].first;
        amounts[k] = rows[k].second;
    }
    float sources[modSource::count] = {};
    sources[source] = value;
    double fades[8] = {};
    fades[0] = fade;
    float sums[vf::synth::maxModDestinations];
    bool touched[vf::synth::maxModDestinations] = {};
    vf::synth::applyModSlots(slots, amounts, sources, age, fades, sums, touched, 175);
    return {touched[0] ? sums[0] : 0.0f, touched[0]};
}

TEST(ModApplyTest, SlotsApplyCurvePolarityAndFade)
{
    const int lfo1 = modSource::lfo1, bend = modSource::pitchBend;
    struct Case
    {
        const char* what;
        CompiledModSlot slot;
        float amount;
        int source;
        float value;
        double age, fade;
        float expected;
    };
    // Worked numbers: bipolar maps 0..1 to -1..1, so 0 at amount 0.5 gives -0.5 and 0.5 gives 0.
    // Pitch bend already spans -1..1, and each half is curved on its own. A 2 s fade at age 0.5
    // lets through 0.5/2 = 0.25 of the row. The LFO 2 row reads fades[1], which run leaves at 0.
    // The macro row gives -0.8 × 0.5 = -0.4.
    const Case cases[] = {
        {"unipolar LFO at 1", {lfo1, 0, false, 0.0f}, 0.5f, lfo1, 1.0f, 10, 0, 0.5f},
        {"unipolar LFO at 0 adds nothing", {lfo1, 0, false, 0.0f}, 0.5f, lfo1, 0.0f, 10, 0, 0.0f},
        {"bipolar LFO at 0 pulls down", {lfo1, 0, true, 0.0f}, 0.5f, lfo1, 0.0f, 10, 0, -0.5f},
        {"bipolar LFO at 0.5 is neutral", {lfo1, 0, true, 0.0f}, 0.5f, lfo1, 0.5f, 10, 0, 0.0f},
        {"curve bends the source", {lfo1, 0, false, 1.0f}, 1.0f, lfo1, 0.5f, 10, 0, bentHalf},
        {"source limited to 0..1", {lfo1, 0, false, 0.0f}, 1.0f, lfo1, 1.7f, 10, 0, 1.0f},
        {"pitch bend ignores polarity", {bend, 0, true, 0.0f}, 1.0f, bend, -0.5f, 10, 0, -0.5f},
        {"pitch bend bends each half", {bend, 0, true, 1.0f}, 1.0f, bend, -0.5f, 10, 0, -bentHalf},
        {"pitch bend does not fade", {bend, 0, false, 0.0f}, 1.0f, bend, 0.5f, 0.5, 2.0, 0.5f},
        {"fade: a quarter at 0.5 of 2 s", {lfo1, 0, false, 0.0f}, 1.0f, lfo1, 1.0f, 0.5, 2.0, 0.25f},
        {"fade: full from 2 s on", {lfo1, 0, false, 0.0f}, 1.0f, lfo1, 1.0f, 3.0, 2.0, 1.0f},
        {"fade: nothing at the first pass", {lfo1, 0, false, 0.0f}, 1.0f, lfo1, 1.0f, 0.0, 2.0, 0.0f},
        {"another LFO's fade does not apply", {lfo1 + 1, 0, false, 0.0f}, 1.0f, lfo1 + 1, 1.0f, 0.5, 0.0, 1.0f},
        {"negative amounts invert", {modSource::macro1, 0, false, 0.0f}, -0.8f, modSource::macro1, 0.5f, 1, 0, -0.4f},
    };
    for (const auto& c : cases)
    {
        const auto r = run({{c.slot, c.amount}}, c.source, c.value, c.age, c.fade);
        EXPECT_TRUE(r.touched) << c.what;
        EXPECT_NEAR(r.sum, c.expected, 1e-6f) << c.what;
    }

    // Rows add up; rows that cannot act touch nothing.
    const CompiledModSlot toZero{modSource::velocity, 0, false, 0.0f};
    // 0.6 + 0.7 = 1.3: applyModSlots leaves the sum unlimited.
    EXPECT_NEAR(run({{toZero, 0.6f}, {toZero, 0.7f}}, modSource::velocity, 1.0f).sum, 1.3f, 1e-6f);
    // An amount of 0, a source of -1 and destination 175, which equals the count passed to
    // applyModSlots, each leave the destination untouched.
    EXPECT_FALSE(run({{toZero, 0.0f}}, modSource::velocity, 1.0f).touched);
    EXPECT_FALSE(run({{{-1, 0, false, 0.0f}, 1.0f}}, modSource::velocity, 1.0f).touched);
    EXPECT_FALSE(run({{{modSource::velocity, 175, false, 0.0f}, 1.0f}}, modSource::velocity, 1.0f).touched);
}

TEST(ModApplyTest, ModulationMovesTheKnobAlongItsOwnScale)
{
    vf::test::EngineRig rig;
    // Sets the knob to plain, then converts a sum for it as modulated.
    auto convert = [&rig](const char* id, float plain, float sum)
    {
        rig.set(id, plain);
        return vf::synth::convertModulation(*rig.tree.getParameter(id), true, sum);
    };

    // Half the travel of a skewed cutoff knob, and the sum is limited at the top.
    auto* cutoff = rig.tree.getParameter("flt1_cutoff");
    const auto half = convert("flt1_cutoff", 1000.0f, 0.5f);
    const float n = cutoff->convertTo0to1(1000.0f);
    // display is the knob's normalised value plus the sum, and modulated is that point mapped back
    // through the skewed range.
    EXPECT_NEAR(half.display, n + 0.5f, 1e-6f);
    EXPECT_NEAR(half.modulated, cutoff->convertFrom0to1(n + 0.5f), 1e-2f);
    EXPECT_NEAR(half.difference, half.modulated - 1000.0f, 1e-2f);
    // A sum of 1.3 over the top is limited: display becomes 1 and modulated the range's end.
    const auto over = convert("flt1_cutoff", 1000.0f, 1.3f);
    EXPECT_EQ(over.display, 1.0f);
    EXPECT_EQ(over.modulated, cutoff->getNormalisableRange().end);

    // A stepped knob moves in whole steps: 10 % of -12..12 semitones is 2.4, snapped to 2.
    EXPECT_EQ(convert("osca_semi", 0.0f, 0.1f).difference, 2.0f);
    // A full negative sweep of the output level ends at the bottom of its range.
    EXPECT_EQ(convert("out", 0.0f, -1.0f).modulated, -24.0f);

    // Not modulated: display is the knob itself and the difference is 0.
    const auto untouched = vf::synth::convertModulation(*cutoff, false, 0.0f);
    EXPECT_NEAR(untouched.display, n, 1e-6f);
    EXPECT_EQ(untouched.difference, 0.0f);
}

TEST(ModApplyTest, VoicePassMovesTheVoicesOwnRecord)
{
    vf::test::EngineRig rig;
    rig.set("flt1_cutoff", 1000.0f);
    rig.set("mod01_amt", 50.0f);
    rig.extra.mod[0] = {"VELOCITY", "flt1_cutoff", false, 0.0f, true};
    rig.set("mod02_amt", 100.0f);
    rig.extra.mod[1] = {"KEY", "env2_attack", false, 0.0f, true};
    rig.set("mod03_amt", 10.0f);
    rig.extra.mod[2] = {"VELOCITY", "oscb_semi", false, 0.0f, true};
    rig.set("mod04_amt", 30.0f);
    rig.extra.mod[3] = {"VELOCITY", "viren_x", false, 0.0f, true};
    // The rows are velocity at 50 % to the cutoff, key at 100 % to envelope 2's attack, velocity
    // at 10 % to oscillator B's semitones, and velocity at 30 % to viren_x.
    rig.compile();

    const auto p = EngineProbe::readParameters(*rig.engine);
    // One voice plays note 0 at velocity 0 and one plays note 127 at velocity 1, both on channel
    // 1.
    auto& quiet = EngineProbe::startVoice(*rig.engine, 0, 0, 0.0f, 1, p);
    auto& loud = EngineProbe::startVoice(*rig.engine, 1, 127, 1.0f, 1, p);
    const auto& quietParams = EngineProbe::voiceParams(*rig.engine, 0);
    const auto& loudParams = EngineProbe::voiceParams(*rig.engine, 1);
    auto* cutoff = rig.tree.getParameter("flt1_cutoff");
    const float n = cutoff->getValue();

    // Velocity 0 adds nothing yet the destination counts as reached; velocity 1 moves it.
    EXPECT_NEAR(quietParams.filter[0].cutoff, 1000.0f, 1e-2f);
    EXPECT_TRUE(quiet.destModulated[33]);
    EXPECT_NEAR(quiet.destValue[33], n, 1e-6f);
    // Velocity 1 at 50 % adds 0.5 on the normalised scale; the 10 % row on ±12 semitones gives
    // 2.4, snapped to 2.
    EXPECT_NEAR(loudParams.filter[0].cutoff, cutoff->convertFrom0to1(n + 0.5f), 0.5f);
    EXPECT_NEAR(loud.destValue[33], n + 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(loudParams.osc[1].pitch, p.osc[1].pitch + 2.0f);

    // An envelope setting sets its flag, and the start restarts that envelope on it.
    EXPECT_TRUE(loud.modFlags[vf::synth::Voice::envelopeModulated + 1]);
    EXPECT_FALSE(quiet.modFlags[vf::synth::Voice::envelopeModulated + 1]);
    EXPECT_GT(loudParams.modEnv[0].attack, p.modEnv[0].attack);
    EXPECT_EQ(loud.modEnv[0].attack, loudParams.modEnv[0].attack);

    // Global destinations are not applied per voice; the voice only shows them.
    EXPECT_EQ(loudParams.virenX, p.virenX);
    EXPECT_FALSE(loud.destModulated[20]) << "unreached destinations are clear";
}

TEST(ModApplyTest, FilterEnvelopeSweepsOctaves)
{
    vf::test::EngineRig rig;
    rig.set("flt1_cutoff", 200.0f);
    rig.set("flt1_env_amt", 50.0f);
    rig.set("flt2_cutoff", 4000.0f);
    rig.set("flt2_env_amt", -20.0f);
    const auto p = EngineProbe::readParameters(*rig.engine);
    auto& voice = EngineProbe::startVoice(*rig.engine, 3, 60, 1.0f, 1, p);

    voice.modEnv[0].level = 1.0f;
    EngineProbe::modulateVoice(*rig.engine, 3, p);
    const auto& own = EngineProbe::voiceParams(*rig.engine, 3);
    // The expectations make the envelope amount 10 octaves at 100 %. So 50 % at level 1 is 5
    // octaves, 200 × 32 = 6400 Hz, and -20 % is 2 octaves down, 4000 / 4 = 1000 Hz.
    EXPECT_NEAR(own.filter[0].cutoff, 200.0f * 32.0f, 1e-2f);
    EXPECT_NEAR(own.filter[1].cutoff, 4000.0f / 4.0f, 1e-2f);

    voice.modEnv[0].level = 0.0f;
    EngineProbe::modulateVoice(*rig.engine, 3, p);
    // Level 0 returns the knob's own cutoff.
    EXPECT_NEAR(own.filter[0].cutoff, 200.0f, 1e-3f);
}

TEST(ModApplyTest, BendFollowsTheVoicesChannelUnderMpe)
{
    vf::test::EngineRig rig;
    rig.set("bend_range", 2.0f);
    rig.set("mpe_bend", 48.0f);
    struct Case
    {
        bool mpe;
        int channel;
        float expected;
    };
    // Channel 1 bent by 0.5, channel 3 by -0.25; the last bend seen was channel 3's.
    const Case cases[] = {{true, 3, -0.25f * 48.0f + 0.5f * 2.0f}, {true, 1, 0.5f * 48.0f}, {false, 3, -0.25f * 2.0f}};
    // Under MPE, a voice on channel 3 gets its own bend on the 48-semitone range plus channel 1's
    // on the 2-semitone range: -12 + 1 = -11. A voice on channel 1 gets 0.5 × 48 = 24. Without
    // MPE, the last bend, -0.25, on 2 semitones gives -0.5.
    for (const auto& c : cases)
    {
        rig.set("mpe", c.mpe ? 1.0f : 0.0f);
        EngineProbe::setChannelBend(*rig.engine, 1, 0.5f);
        EngineProbe::setChannelBend(*rig.engine, 3, -0.25f);
        const auto p = EngineProbe::readParameters(*rig.engine);
        EngineProbe::startVoice(*rig.engine, 0, 60, 1.0f, c.channel, p);
        const auto& own = EngineProbe::voiceParams(*rig.engine, 0);
        EXPECT_FLOAT_EQ(own.pitchOffset, c.expected) << c.mpe << " " << c.channel;
        for (int o = 0; o < 3; ++o)
            EXPECT_FLOAT_EQ(own.osc[o].pitch, p.osc[o].pitch + c.expected);
    }

    // A running glide adds its distance from the note.
    auto& voice = EngineProbe::voice(*rig.engine, 0);
    // Note 60 with the voice pitch at 57.5 and no bend gives an offset of -2.5.
    voice.pitch = 57.5f;
    rig.set("mpe", 0.0f);
    EngineProbe::setChannelBend(*rig.engine, 1, 0.0f);
    EngineProbe::modulateVoice(*rig.engine, 0, EngineProbe::readParameters(*rig.engine));
    EXPECT_FLOAT_EQ(EngineProbe::voiceParams(*rig.engine, 0).pitchOffset, -2.5f);
}

TEST(ModApplyTest, GlobalDestinationsMoveWithoutAVoice)
{
    vf::test::EngineRig rig;
    rig.set("mod01_amt", 40.0f);
    rig.extra.mod[0] = {"MACRO1", "viren_x", false, 0.0f, true};
    rig.set("mod02_amt", -100.0f);
    rig.extra.mod[1] = {"MACRO1", "out", false, 0.0f, true};
    rig.set("mod03_amt", 100.0f);
    rig.extra.mod[2] = {"MACRO1", "osca_level", false, 0.0f, true};
    rig.compile();
    rig.render(64);
    EXPECT_FALSE(EngineProbe::gainModulated(*rig.engine)) << "a macro at 0 moves nothing";

    rig.set("macro1", 100.0f);
    rig.render(64);
    const auto& snapshot = rig.engine->latestUiSnapshot();
    EXPECT_EQ(snapshot.voiceCount, 0);
    // No voice plays, yet the global viren_x row shows in the snapshot at +0.4, which is 40 % of
    // macro 1 at full.
    EXPECT_TRUE(snapshot.destModulated[125]);
    EXPECT_NEAR(snapshot.destValue[125], rig.tree.getParameter("viren_x")->getValue() + 0.4f, 1e-6f);
    EXPECT_FALSE(snapshot.destModulated[3]) << "a voice destination shows nothing without a voice";
    EXPECT_EQ(snapshot.destValue[3], 0.0f);

    // The output level swept down to -24 dB.
    EXPECT_TRUE(EngineProbe::gainModulated(*rig.engine));
    // -100 % of macro 1 sweeps the output to -24 dB, which is 10^(-24/20) ≈ 0.0630957 as linear
    // gain.
    EXPECT_NEAR(EngineProbe::output(*rig.engine).outGain, 0.0630957f, 1e-6f);
}

TEST(ModApplyTest, RowsToAGlobalLfoChangeItsNextBlock)
{
    vf::test::EngineRig rig;
    // The probe reads LFO 2 as global instance 1, running free at 1 s, so the first block moves it
    // 32/48000 of a cycle. Macro 3 at full with the row at -50 % lowers its period by half the
    // knob's travel.
    rig.set("lfo2_voice", 1.0f);
    rig.set("lfo2_sync", 0.0f);
    rig.set("lfo2_period", 1.0f);
    rig.set("macro3", 100.0f);
    rig.set("mod05_amt", -50.0f);
    rig.extra.mod[4] = {"MACRO3", "lfo2_period", false, 0.0f, true};
    rig.compile();

    auto p = EngineProbe::readParameters(*rig.engine);
    EngineProbe::updateLfos(*rig.engine, p, 0.0);
    EXPECT_NEAR(EngineProbe::globalLfo(*rig.engine, 1).phase, 32.0 / 48000.0, 1e-9) << "this block: the knob";
    ASSERT_TRUE(EngineProbe::globalLfoModulated(*rig.engine, 1));
    const double period = EngineProbe::globalLfoParams(*rig.engine, 1).period;
    auto* knob = rig.tree.getParameter("lfo2_period");
    EXPECT_NEAR(period, knob->convertFrom0to1(knob->getValue() - 0.5f), 1e-5);

    p = EngineProbe::readParameters(*rig.engine);
    EngineProbe::updateLfos(*rig.engine, p, 0.0);
    EXPECT_NEAR(EngineProbe::globalLfo(*rig.engine, 1).phase, 32.0 / 48000.0 * (1.0 + 1.0 / period), 1e-9)
        << "the next block: the modulated period";
}

TEST(ModApplyTest, LfoFadeAppliesToTheVoicesAge)
{
    vf::test::EngineRig rig;
    rig.set("lfo1_fade", 2.0f);
    rig.set("mod01_amt", 100.0f);
    rig.extra.lfoCurve[0] = {{0.0f, 1.0f, 0.0f}}; // LFO 1 stands at 1
    rig.extra.mod[0] = {"LFO1", "osca_pos", false, 0.0f, true};
    rig.compile();
    auto p = EngineProbe::readParameters(*rig.engine);
    auto& voice = EngineProbe::startVoice(*rig.engine, 0, 60, 1.0f, 1, p);
    EXPECT_NEAR(voice.destValue[0], rig.tree.getParameter("osca_pos")->getValue(), 1e-6f) << "age 0: nothing yet";

    // 0.5 s of control blocks: a quarter of the row's amount.
    for (int block = 0; block < 750; ++block)
    {
        p = EngineProbe::readParameters(*rig.engine);
        EngineProbe::updateLfos(*rig.engine, p, 0.0);
    }
    // 750 blocks of 1/1500 s are 0.5 s, and a 2 s fade lets 0.5/2 = 0.25 of the full row through:
    // +0.25 on osca_pos's normalised scale.
    EXPECT_NEAR(voice.age, 0.5, 1e-9);
    EXPECT_NEAR(voice.destValue[0], rig.tree.getParameter("osca_pos")->getValue() + 0.25f, 1e-4f);
}
} // namespace
