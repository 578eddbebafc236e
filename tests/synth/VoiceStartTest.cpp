#include "EngineProbe.h"

#include <gtest/gtest.h>

// What a voice start sets up: oscillator phases, the oversampling choice, and what a mono
// retrigger keeps.

namespace
{
using vf::dsp::Random48;
using vf::synth::EngineParams;
using vf::synth::EngineProbe;
using vf::synth::Voice;
using vf::test::EngineRig;

struct StartRig : EngineRig
{
    StartRig() { p = EngineProbe::readParameters(*engine); }
    Voice& on(int note)
    {
        EngineProbe::noteOn(*engine, 1, note, 0.8f, p);
        return lastStarted();
    }
    Voice& lastStarted()
    {
        Voice* newest = &EngineProbe::voice(*engine, 0);
        for (int i = 1; i < 32; ++i)
            if (EngineProbe::voice(*engine, i).serial > newest->serial)
                newest = &EngineProbe::voice(*engine, i);
        return *newest;
    }
    EngineParams p;
};

constexpr double twoTo32 = 4294967296.0;

TEST(VoiceStartTest, RandomPhasesTakeOneDrawPerUnisonSlotOfEveryOscillator)
{
    StartRig rig;
    for (auto& o : rig.p.osc)
        o.phaseRand = true;
    rig.p.osc[1].on = false; // draws for it all the same
    rig.p.osc[0].unison = 3;

    Voice& first = rig.on(60);
    Random48 expected{1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 16; ++j)
        {
            const double v = expected.next();
            EXPECT_EQ(first.osc[i].unisonPhase[j], (uint32_t) (v * twoTo32)) << i << " " << j;
        }
    EXPECT_EQ(EngineProbe::noiseState(*rig.engine), expected.state);

    Voice& second = rig.on(64);
    EXPECT_NE(second.osc[0].unisonPhase[0], first.osc[0].unisonPhase[0]);
}

TEST(VoiceStartTest, FixedPhasesStartEveryCopyAtThePhaseKnob)
{
    struct Case
    {
        float phase;
        uint32_t expected;
    };
    for (const Case c : {Case{0.0f, 0u}, Case{0.25f, 0x40000000u}, Case{1.0f, 0u}})
    {
        StartRig rig;
        for (auto& o : rig.p.osc)
        {
            o.phaseRand = false;
            o.phase = c.phase;
        }
        for (int note : {60, 64})
        {
            const Voice& v = rig.on(note);
            for (const auto& osc : v.osc)
                for (uint32_t phase : osc.unisonPhase)
                    EXPECT_EQ(phase, c.expected) << c.phase;
        }
        EXPECT_EQ(EngineProbe::noiseState(*rig.engine), 1u); // no draws taken
    }
}

TEST(VoiceStartTest, OversamplingFollowsTheWarpsAndTheNote)
{
    constexpr int off = 0, bend = 1, sync = 2, pwm = 3, mirror = 4, fm = 5, rm = 6;
    struct Warp
    {
        int osc, slot, type;
        float amount;
    };
    struct Case
    {
        std::vector<Warp> warps;
        bool oscBOn;
        int note, factor, mask;
    };
    // BEND, PWM and MIRROR run their own oscillator at 2x, at 4x once the note times the warp's top
    // speed passes a tenth of the rate (4800 Hz); FM likewise for all three oscillators, at eight
    // times the rate once the note passes 0.225a / (1 + 10a) of the rate, not below 480 Hz; SYNC
    // from 6 % of the rate (2880 Hz), at eight times the rate from 30 % (14400 Hz).
    const Case cases[] = {
        {{}, true, 60, 1, 7},
        {{}, true, 108, 1, 7},
        {{{0, 0, pwm, 0.5f}}, true, 60, 2, 1},
        {{{0, 0, pwm, 1.0f}}, true, 60, 4, 1},     // 261.6 Hz x 50
        {{{1, 1, bend, 0.4f}}, true, 84, 2, 2},    // 1046.5 Hz x 3.8
        {{{1, 1, bend, 0.4f}}, true, 96, 4, 2},    // 2093 Hz x 3.8
        {{{2, 0, mirror, 1.0f}}, true, 84, 2, 4},  // 1046.5 Hz x 3
        {{{2, 0, mirror, 1.0f}}, true, 96, 4, 4},  // 2093 Hz x 3
        {{{2, 0, mirror, 0.1f}}, true, 108, 4, 4}, // 4186 Hz x 1.2
        {{{1, 1, sync, 0.5f}}, true, 75, 2, 2},    // 622.3 Hz x 4.5
        {{{1, 1, sync, 0.5f}}, true, 76, 4, 2},    // 659.3 Hz x 4.5
        {{{1, 1, sync, 0.5f}}, true, 103, 4, 2},   // 3136 Hz x 4.5
        {{{1, 1, sync, 0.5f}}, true, 104, 8, 2},   // 3322.4 Hz x 4.5
        {{{0, 0, sync, 0.5f}, {2, 0, sync, 0.1f}}, true, 60, 2, 5},
        {{{0, 0, sync, 0.1f}, {2, 0, sync, 0.5f}}, true, 76, 4, 5},
        {{{0, 0, bend, 0.5f}, {2, 1, mirror, 0.5f}}, true, 60, 2, 5},
        {{{1, 0, sync, 0.0f}}, true, 60, 1, 7},  // no amount, no warp
        {{{1, 0, sync, 0.5f}}, false, 60, 1, 7}, // an oscillator that is off does not count
        {{{2, 0, fm, 0.3f}}, true, 60, 2, 7},
        {{{2, 0, fm, 0.3f}}, true, 79, 2, 7},  // 784 Hz, turn 810 Hz
        {{{2, 0, fm, 0.3f}}, true, 80, 8, 7},  // 830.6 Hz
        {{{2, 0, fm, 1.0f}}, true, 82, 4, 7},  // 932.3 Hz x 11, turn 981.8 Hz
        {{{2, 0, fm, 1.0f}}, true, 83, 8, 7},  // 987.8 Hz
        {{{2, 0, fm, 0.03f}}, true, 70, 2, 7}, // 466.2 Hz, turn 480 Hz
        {{{2, 0, fm, 0.03f}}, true, 71, 8, 7}, // 493.9 Hz
        {{{0, 0, pwm, 0.5f}, {1, 0, rm, 0.3f}}, true, 60, 2, 7},
        {{{0, 1, rm, 0.3f}, {1, 0, sync, 1.0f}}, true, 72, 4, 7}, // 523.3 Hz x 8
        {{{0, 1, rm, 0.3f}, {1, 0, sync, 1.0f}}, true, 96, 8, 7}, // 2093 Hz x 8
        {{{0, 0, off, 1.0f}}, true, 60, 1, 7},
    };
    for (const Case& c : cases)
    {
        StartRig rig;
        for (auto& o : rig.p.osc)
            o.on = true;
        rig.p.osc[1].on = c.oscBOn;
        for (const Warp& w : c.warps)
        {
            rig.p.osc[w.osc].warpType[w.slot] = w.type;
            rig.p.osc[w.osc].warpAmount[w.slot] = w.amount;
        }
        const Voice& v = rig.on(c.note);
        EXPECT_EQ(v.oversampling, c.factor) << &c - cases;
        EXPECT_EQ(v.oversampledOscs, c.mask) << &c - cases;
    }
}

TEST(VoiceStartTest, OversamplingCountsTheTopCopyOfTheUnison)
{
    // PWM at 0.5 (top speed 1.96) on note 96 plays 2093 Hz: 2x alone; a copy stacked an octave up
    // or the oscillator's own octave up passes 4800 Hz.
    struct Case
    {
        int unison, stack;
        float pitch;
        int factor;
    };
    for (const Case& c : {Case{1, 1, 0.0f, 2}, Case{4, 0, 0.0f, 2}, Case{4, 1, 0.0f, 4}, Case{1, 0, 12.0f, 4}})
    {
        StartRig rig;
        auto& o = rig.p.osc[0];
        o.on = true;
        o.unison = c.unison;
        o.stack = c.stack;
        o.pitch = c.pitch;
        o.detune = 0.0f;
        o.warpType[0] = 3;
        o.warpAmount[0] = 0.5f;
        EXPECT_EQ(rig.on(96).oversampling, c.factor) << c.unison << " " << c.stack << " " << c.pitch;
    }
}

TEST(VoiceStartTest, MonoRetriggerKeepsPhasesAndFiltersUntilTheRatesChange)
{
    StartRig rig;
    rig.p.playMode = vf::synth::PlayMode::mono;
    EngineProbe::applyPlayModeChange(*rig.engine, rig.p);
    for (auto& o : rig.p.osc)
    {
        o.on = true;
        o.phaseRand = false;
        o.phase = 0.5f;
    }
    Voice& v = rig.on(60);
    // As if the note had played a while.
    v.osc[0].unisonPhase[3] = 12345u;
    v.osc[0].pendingStep[3] = 0.25f;
    v.osc[0].lastOut = 0.5f;
    v.filters[0][1].model = 1;
    v.osc[0].unisonValid = true;

    rig.on(62);
    EXPECT_EQ(v.osc[0].unisonPhase[3], 12345u);
    EXPECT_FLOAT_EQ(v.osc[0].pendingStep[3], 0.25f);
    EXPECT_FLOAT_EQ(v.osc[0].lastOut, 0.5f);
    EXPECT_EQ(v.filters[0][1].model, 1);
    EXPECT_FALSE(v.osc[0].unisonValid); // rebuilt for the new note in any case

    rig.p.osc[2].warpType[0] = 2; // SYNC on: the oscillators change rate
    rig.p.osc[2].warpAmount[0] = 0.2f;
    rig.on(64);
    EXPECT_EQ(v.oversampling, 2);
    EXPECT_EQ(v.osc[0].unisonPhase[3], 0x80000000u);
    EXPECT_FLOAT_EQ(v.osc[0].pendingStep[3], 0.0f);
    EXPECT_FLOAT_EQ(v.osc[0].lastOut, 0.0f);
    EXPECT_EQ(v.filters[0][1].model, -1);

    rig.p.oversample = 4; // a quality change restarts them too
    v.osc[0].unisonPhase[3] = 777u;
    rig.on(65);
    EXPECT_EQ(v.osc[0].unisonPhase[3], 0x80000000u);
    EXPECT_EQ(v.filterOversampling, 4);
}

TEST(VoiceStartTest, StartTakesTheSnapshotValuesWithoutRamps)
{
    StartRig rig;
    auto& o = rig.p.osc[1];
    o.pos = 0.3f;
    o.level = 0.6f;
    o.detune = 0.4f;
    o.warpAmount[1] = 0.7f;
    const Voice& v = rig.on(60);
    const auto& s = v.osc[1];
    EXPECT_FLOAT_EQ(s.curPos, 0.3f);
    EXPECT_FLOAT_EQ(s.curLevel, 0.6f);
    EXPECT_FLOAT_EQ(s.curDetune, 0.4f);
    EXPECT_FLOAT_EQ(s.curWarpAmount[1], 0.7f);
    EXPECT_EQ(s.posStep, 0.0f);
    EXPECT_EQ(s.levelStep, 0.0f);
    EXPECT_EQ(s.warpAmountStep[1], 0.0f);
    EXPECT_EQ(v.serial, 1u);
    EXPECT_FLOAT_EQ(v.releaseVelocity, 0.0f);
    EXPECT_TRUE(v.held);
}
} // namespace
