/*
 * Checks the table that maps parameter IDs to numbered slots, and the conversion of raw values
 * into the EngineParams record the engine reads. readEngineParams converts an array of atomic
 * float slots: a null slot leaves its field at the default, and out-of-range values are clamped.
 * EngineParamsReader must give the same record, field for field, whether or not it is given a
 * change count. Cases set plain parameter values through EngineRig and read them back with
 * EngineProbe.
 */
#include "EngineProbe.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using vf::synth::EngineParams;
using vf::synth::EngineProbe;
namespace paramSlot = vf::synth::paramSlot;

TEST(EngineParamsTest, EverySlotIdIsAParameterOfTheLayout)
{
    vf::test::EngineRig rig;
    const auto& ids = vf::synth::engineParameterIds();
    // There must be one ID per slot, and each must exist in the rig's parameter tree.
    ASSERT_EQ(ids.size(), paramSlot::count);
    for (const auto& id : ids)
        EXPECT_NE(rig.tree.getRawParameterValue(id), nullptr) << id;

    // These are fixed slots across every group, so a shift anywhere in the table shows up as a
    // wrong ID.
    const std::pair<int, const char*> landmarks[] = {{paramSlot::out, "out"},
                                                     {paramSlot::oscFirst, "osca_on"},
                                                     {42, "oscb_dest"},
                                                     {paramSlot::subNoise, "sub_on"},
                                                     {paramSlot::ampEnv, "env1_delay"},
                                                     {paramSlot::filterFirst + 9, "flt2_on"},
                                                     {paramSlot::quality, "quality"},
                                                     {paramSlot::modEnvFirst, "env2_delay"},
                                                     {146, "env6_curve_r"},
                                                     {paramSlot::lfoFirst, "lfo1_sync"},
                                                     {202, "lfo8_phase"},
                                                     {paramSlot::rndFirst + 5, "rnd2_sync"},
                                                     {paramSlot::macroFirst, "macro1"},
                                                     {paramSlot::modAmountFirst, "mod01_amt"},
                                                     {280, "mod64_amt"},
                                                     {paramSlot::playFirst, "play_mode"},
                                                     {295, "fx_delay_move"},
                                                     {301, "fx_reverb_mix"}};
    for (const auto& [slot, id] : landmarks)
        EXPECT_EQ(ids[slot], id) << slot;
}

TEST(EngineParamsTest, ConvertsParameterValuesIntoEngineUnits)
{
    struct Case
    {
        std::vector<std::pair<const char*, float>> plain;
        std::function<double(const EngineParams&)> field;
        double expected;
    };
    // Values go in as parameter units and come out as engine units. −24 dB gives 10^(−24/20) ≈
    // 0.0631, and quality 0 and 2 give oversampling 1 and 4. For oscb, −1 octave, +7 semitones and
    // −50 cents sum to −12 + 7 − 0.5 = −5.5. fx_delay_move sets both modes, packed here as move ×
    // 10 + motion: choice 8 gives move 0 with motion 4, and choice 4 gives move 4 with no motion.
    // Percentages become fractions, so −25 becomes −0.25.
    const Case cases[] = {
        {{{"out", 0.0f}}, [](auto& p) { return p.outGain; }, 1.0},
        {{{"out", -24.0f}}, [](auto& p) { return p.outGain; }, 0.0630957},
        {{{"quality", 0.0f}}, [](auto& p) { return p.oversample; }, 1},
        {{{"quality", 2.0f}}, [](auto& p) { return p.oversample; }, 4},
        {{{"fx_delay_move", 8.0f}}, [](auto& p) { return (int) p.moveMode * 10 + (int) p.motionMode; }, 4},
        {{{"fx_delay_move", 4.0f}}, [](auto& p) { return (int) p.moveMode * 10 + (int) p.motionMode; }, 40},
        {{{"oscb_warp1_src", 1.0f}}, [](auto& p) { return p.osc[1].warpSource[0]; }, 2},
        {{{"oscc_warp2_src", 0.0f}}, [](auto& p) { return p.osc[2].warpSource[1]; }, 0},
        {{{"osca_warp1_src", 0.0f}}, [](auto& p) { return p.osc[0].warpSource[0]; }, 1},
        {{{"lfo1_note", 9.0f}}, [](auto& p) { return p.lfo[0].syncBeats; }, 1.0},
        {{{"lfo1_note", 17.0f}}, [](auto& p) { return p.lfo[0].syncBeats; }, 32.0},
        {{{"rnd2_note", 4.0f}}, [](auto& p) { return p.rnd[1].syncBeats; }, 0.375},
        {{{"viren_y", 30.0f}}, [](auto& p) { return p.virenY; }, 0.3},
        {{{"viren_x", -100.0f}}, [](auto& p) { return p.virenX; }, -1.0},
        {{{"oscb_oct", -1.0f}, {"oscb_semi", 7.0f}, {"oscb_fine", -50.0f}},
         [](auto& p) { return p.osc[1].pitch; },
         -5.5},
        {{{"env3_sustain", 40.0f}}, [](auto& p) { return p.modEnv[1].sustain; }, 0.4},
        {{{"env1_curve_r", -50.0f}}, [](auto& p) { return p.ampEnv.curveR; }, -0.5},
        {{{"flt2_cutoff", 440.0f}}, [](auto& p) { return p.filter[1].cutoff; }, 440.0},
        {{{"flt_route", 1.0f}}, [](auto& p) { return p.parallel; }, 1},
        {{{"lfo8_voice", 1.0f}}, [](auto& p) { return p.lfo[7].global; }, 1},
        {{{"lfo4_mode", 1.0f}}, [](auto& p) { return p.lfo[3].oneShot; }, 1},
        {{{"lfo2_fade", 2.5f}}, [](auto& p) { return p.lfoFade[1]; }, 2.5},
        {{{"rnd1_mode", 1.0f}}, [](auto& p) { return p.rnd[0].smooth; }, 1},
        {{{"mod64_amt", -25.0f}}, [](auto& p) { return p.modAmount[63]; }, -0.25},
        {{{"macro4", 75.0f}}, [](auto& p) { return p.macro[3]; }, 0.75},
        {{{"play_mode", 2.0f}}, [](auto& p) { return (int) p.playMode; }, 2},
        {{{"sub_shape", 1.0f}}, [](auto& p) { return p.subShape == vf::synth::SubShape::Triangle; }, 1},
        {{{"noise_type", 1.0f}}, [](auto& p) { return p.noiseType == vf::synth::NoiseType::Pink; }, 1},
        {{{"noise_type", 2.0f}}, [](auto& p) { return p.noiseType == vf::synth::NoiseType::Colored; }, 1},
        {{{"mpe_bend", 24.0f}}, [](auto& p) { return p.mpeBend; }, 24.0},
    };

    for (const auto& c : cases)
    {
        vf::test::EngineRig rig;
        for (const auto& [id, value] : c.plain)
            rig.set(id, value);
        // The tolerance grows with the expected size, 1e-6 × (1 + |expected|), so large values
        // such as 32 or 440 are not held to a finer bound than small ones.
        EXPECT_NEAR(c.field(EngineProbe::readParameters(*rig.engine)), c.expected, 1e-6 * (1.0 + std::abs(c.expected)))
            << c.plain.front().first;
    }
}

TEST(EngineParamsTest, ClampsOutOfRangeValuesAndSkipsUnboundSlots)
{
    // A null entry in slots stands for an unbound parameter.
    std::atomic<float> values[paramSlot::count];
    const std::atomic<float>* slots[paramSlot::count] = {};
    auto bind = [&](int slot, float value)
    {
        values[slot] = value;
        slots[slot] = &values[slot];
    };

    // With nothing bound every field keeps its default.
    EngineParams p;
    vf::synth::readEngineParams(slots, false, p);
    EXPECT_EQ(p.voices, 32);
    EXPECT_EQ(p.outGain, 1.0f);
    EXPECT_EQ(p.oversample, 2);
    EXPECT_EQ(p.filter[0].mode, 1);
    EXPECT_FALSE(p.filter[0].levelFlag) << "the level flag is copied, not a parameter";
    EXPECT_DOUBLE_EQ(p.lfo[0].syncBeats, 1.0);
    EXPECT_TRUE(p.virenOn);

    bind(paramSlot::oscFirst + 9, 0.0f);   // osca_unison
    bind(paramSlot::oscFirst + 29, 20.0f); // oscb_unison
    bind(paramSlot::oscFirst + 3, 7.0f);   // osca_semi alone: octave and fine count as 0
    bind(paramSlot::out, -100.0f);
    bind(paramSlot::quality, 9.0f);
    bind(paramSlot::lfoFirst + 1, 40.0f); // lfo1_note beyond the table
    bind(295, 12.0f);                     // fx_delay_move beyond its choices
    bind(paramSlot::playFirst, -3.0f);
    bind(paramSlot::filterFirst + 2, 5.9f); // truncated, not rounded
    EngineParams q;
    vf::synth::readEngineParams(slots, true, q);
    // Out-of-range values clamp: unison 0 → 1 and 20 → 16, and −100 on out gives a gain of exactly
    // 0. Quality 9 → oversampling 4, LFO note 40 → 32 beats, and move 12 → Off with no motion.
    // Play mode −3 → poly, and filter mode 5.9 → 5.
    EXPECT_EQ(q.osc[0].unison, 1);
    EXPECT_EQ(q.osc[1].unison, 16);
    EXPECT_FLOAT_EQ(q.osc[0].pitch, 7.0f);
    EXPECT_EQ(q.outGain, 0.0f);
    EXPECT_EQ(q.oversample, 4);
    EXPECT_DOUBLE_EQ(q.lfo[0].syncBeats, 32.0);
    EXPECT_EQ(q.moveMode, vf::dsp::MoveMode::Off);
    EXPECT_EQ(q.motionMode, vf::synth::MotionMode::None);
    EXPECT_EQ(q.playMode, vf::synth::PlayMode::poly);
    EXPECT_EQ(q.filter[0].mode, 5);
    // With the flag passed as true, the second filter's level flag is set.
    EXPECT_TRUE(q.filter[1].levelFlag);
}

TEST(EngineParamsTest, TheReaderGivesTheFullConversionAfterEveryChangeAndWithoutOne)
{
    std::atomic<float> values[paramSlot::count];
    const std::atomic<float>* slots[paramSlot::count] = {};
    // Each slot holds i % 7, so neighbouring fields differ, and quality's slot is left null.
    for (int i = 0; i < paramSlot::count; ++i)
    {
        values[i] = (float) (i % 7);
        slots[i] = i == paramSlot::quality ? nullptr : &values[i]; // one slot unbound
    }
    // Read plain, and with a change count that the setter moves after each change it makes.
    for (const bool counted : {false, true})
    {
        SCOPED_TRACE(counted ? "with a change count" : "loading every value");
        std::atomic<uint32_t> count{0};
        // The value is stored before the count moves, so a reader that sees the new count also
        // sees the value.
        const auto set = [&](int slot, float value)
        {
            values[slot] = value;
            if (counted)
                count.fetch_add(1);
        };
        vf::synth::EngineParamsReader reader;
        // Both binds, with and without a count, must give the same records at every step below.
        reader.bind(slots, counted ? &count : nullptr);

        // Fields from every group: the reader's record must be the full conversion's, field for field.
        const auto expectFullConversion = [&](bool flag, const char* step)
        {
            EngineParams full;
            // The reference is converted fresh from the same slots with the same flag each time.
            vf::synth::readEngineParams(slots, flag, full);
            EngineParams read;
            read.virenX = 99.0; // whatever the record held before must not show through
            reader.read(flag, read);
            EXPECT_EQ(read.outGain, full.outGain) << step;
            EXPECT_EQ(read.osc[2].pitch, full.osc[2].pitch) << step;
            EXPECT_EQ(read.osc[1].unison, full.osc[1].unison) << step;
            EXPECT_EQ(read.filter[1].levelFlag, full.filter[1].levelFlag) << step;
            EXPECT_EQ(read.filter[0].cutoff, full.filter[0].cutoff) << step;
            EXPECT_EQ(read.oversample, full.oversample) << step;
            EXPECT_EQ(read.modEnv[4].release, full.modEnv[4].release) << step;
            EXPECT_EQ(read.lfo[7].syncBeats, full.lfo[7].syncBeats) << step;
            EXPECT_EQ(read.rnd[1].period, full.rnd[1].period) << step;
            EXPECT_EQ(read.macro[3], full.macro[3]) << step;
            EXPECT_EQ(read.modAmount[63], full.modAmount[63]) << step;
            EXPECT_EQ(read.virenX, full.virenX) << step;
            EXPECT_EQ(read.moveMode, full.moveMode) << step;
            EXPECT_EQ(read.motionMode, full.motionMode) << step;
        };

        // The first read must convert everything, whatever the count starts at.
        expectFullConversion(true, "first read");
        expectFullConversion(true, "nothing changed");
        set(paramSlot::out, -6.0f);
        set(paramSlot::oscFirst + 2 * paramSlot::perOsc + 4, 37.0f); // oscc_fine
        expectFullConversion(true, "two values changed");
        set(paramSlot::modAmountFirst + 63, -0.0f); // the same value, other bits
        expectFullConversion(true, "a zero's sign changed");
        // Only the flag differs from the last read, with no value or count moved, so the record
        // must change with the flag alone.
        expectFullConversion(false, "the level flag changed");
        set(paramSlot::out, (float) (paramSlot::out % 7)); // back to the first value
        set(paramSlot::playFirst + 14, 7.0f);              // fx_delay_move: a note motion
        expectFullConversion(false, "changed back, and the motion");
        set(paramSlot::quality, 0.0f); // unbound: not read
        // The count moves, yet oversample must keep its default.
        expectFullConversion(false, "an unbound value changed");
        // Back to the first values for the loop's next pass.
        for (int i = 0; i < paramSlot::count; ++i)
            values[i] = (float) (i % 7);
    }
}
} // namespace
