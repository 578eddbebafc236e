/*
 * Drives LfoPhase and RandomSource one 32-sample block at a time, at 48 kHz and 120 BPM. The tests
 * check free-running periods in seconds, synced cycles in beats, beat-locked global instances,
 * one-shot holding and slew limiting of steps. They also check the random source's start state,
 * its ramps and glides, and its limit on draws. The last test checks that advanceLoopingLfos,
 * which moves eight LFOs at once on a chosen SIMD path, matches LfoPhase::advanceBy lane by lane
 * to the bit.
 */
#include "dsp/Random48.h"
#include "synth/LfoLanes.h"
#include "synth/LfoPhase.h"
#include "synth/RandomSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace
{
using vf::synth::LfoParams;
using vf::synth::LfoPhase;
using vf::synth::RandomParams;
using vf::synth::RandomSource;

// A block is 1/1500 s; at 120 BPM two beats pass per second, so a block is 1/750 beat.
constexpr double blockSeconds = 32.0 / 48000.0;
constexpr double blockBeatsAt120 = blockSeconds * 2.0;

// A straight 0-to-1 ramp, so an output reads back as its phase.
vf::synth::LfoTable rampTable()
{
    vf::synth::LfoTable table{};
    vf::synth::fillLfoTable({{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}}, table);
    return table;
}

LfoParams freeRunning(double period)
{
    LfoParams p;
    p.sync = false;
    p.period = period;
    return p;
}

TEST(LfoTimingTest, FreeAndSyncedRates)
{
    const auto table = rampTable();

    LfoPhase free;
    // A 2 s period moves (1/1500 s) / 2 s = 1/3000 of a cycle in one block.
    free.advance(freeRunning(2.0), table, blockSeconds, blockBeatsAt120, 0.0);
    EXPECT_NEAR(free.phase, 1.0 / 3000.0, 1e-15);

    // A synced per-voice LFO at one quarter note and 120 BPM: a cycle in 0.5 s from its start.
    LfoParams quarter;
    LfoPhase synced;
    // 375 blocks are 0.25 s, half of the 0.5 s cycle, and the beat position 123 plays no part for
    // a per-voice instance. After 750 blocks the phase sits on a whole cycle, so the check accepts
    // either 0 or just under 1.
    for (int block = 0; block < 375; ++block)
        synced.advance(quarter, table, blockSeconds, blockBeatsAt120, 123.0);
    EXPECT_NEAR(synced.phase, 0.5, 1e-9);
    for (int block = 0; block < 375; ++block)
        synced.advance(quarter, table, blockSeconds, blockBeatsAt120, 123.0);
    EXPECT_NEAR(std::min(synced.phase, 1.0 - synced.phase), 0.0, 1e-9);

    // GLOBAL and synced: locked to the beat position, whenever it started.
    LfoParams locked;
    locked.global = true;
    locked.syncBeats = 4.0;
    LfoPhase early, late;
    // Only early sees beat 1; after both see beats 37 and 149 they agree, because the locked phase
    // is the beat position over syncBeats: 149 / 4 = 37.25, cycle position 0.25.
    early.advance(locked, table, blockSeconds, blockBeatsAt120, 1.0);
    for (double q : {37.0, 149.0})
    {
        early.advance(locked, table, blockSeconds, blockBeatsAt120, q);
        late.advance(locked, table, blockSeconds, blockBeatsAt120, q);
    }
    EXPECT_DOUBLE_EQ(early.phase, 149.0 / 4.0);
    EXPECT_EQ(early.output, late.output);
    EXPECT_DOUBLE_EQ(early.cyclePosition(), 0.25) << "the position in the cycle, not the cycle count";

    // A rate of zero stops the instance where it is.
    LfoParams stopped = freeRunning(0.0);
    LfoPhase still;
    still.advance(stopped, table, blockSeconds, blockBeatsAt120, 0.0);
    EXPECT_EQ(still.phase, 0.0);
}

TEST(LfoTimingTest, OneShotHoldsItsEndValue)
{
    const auto table = rampTable();
    // A 0.01 s period is 1/15 of a cycle per block, so 100 blocks run over six cycles and the
    // one-shot must have stopped at its end.
    LfoParams once = freeRunning(0.01);
    once.oneShot = true;
    once.phase = 0.25;
    LfoPhase lfo;
    lfo.reset();
    float value = 0.0f;
    for (int block = 0; block < 100; ++block)
        value = lfo.advance(once, table, blockSeconds, blockBeatsAt120, 0.0);
    EXPECT_TRUE(lfo.finished);
    EXPECT_EQ(lfo.phase, 1.0);
    EXPECT_EQ(lfo.cyclePosition(), 1.0);
    EXPECT_NEAR(value, vf::synth::readLfoTable(table, 0.25), 1e-5f) << "the cycle's end, phase offset included";

    lfo.reset();
    EXPECT_FALSE(lfo.finished);
    EXPECT_EQ(lfo.phase, 0.0);
}

TEST(LfoTimingTest, StepsInTheShapeAreSlewLimited)
{
    vf::synth::LfoTable step{};
    // Entries 1024 to 2047 are 1 and the rest, entry 2048 included, stay 0: a jump to 1 at half a
    // cycle.
    std::fill(step.begin() + 1024, step.end() - 1, 1.0f);
    LfoParams p = freeRunning(0.004); // a sixth of a cycle per block
    p.phase = 0.2;
    LfoPhase lfo;
    // The table jumps from 0 to 1, but the outputs climb only a third per block.
    const float expected[] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    for (float e : expected)
        EXPECT_NEAR(lfo.advance(p, step, blockSeconds, blockBeatsAt120, 0.0), e, 1e-6f);

    // After a restart the first output is taken as it is.
    lfo.reset();
    p.phase = 0.7;
    EXPECT_EQ(lfo.advance(p, step, blockSeconds, blockBeatsAt120, 0.0), 1.0f);
}

TEST(LfoTimingTest, GlobalRandomSourceStartsFromState11)
{
    RandomParams p;
    p.sync = false;
    p.global = true;
    p.period = 1.0;
    RandomSource source;
    source.seed(99); // a global source replaces any seed at its first advance
    source.started = false;
    // The first advance of a global source sets the state to 11 and outputs 0, which is held as
    // the starting value.
    EXPECT_EQ(source.advance(p, 0.5, 1.0, 0.0), 0.0f);
    EXPECT_EQ(source.state, 11u);

    // 0.5 s and then 0.75 s pass the 1 s period once, so there is one draw: previous keeps the 0
    // held so far, and next is the value of the new state.
    source.advance(p, 0.75, 1.5, 0.0);
    // One Random48 step from state 11, written out: multiply, add 11, keep the low 48 bits.
    const uint64_t firstState = (11 * 0x5DEECE66Dull + 11) & ((uint64_t{1} << 48) - 1);
    EXPECT_EQ(source.state, firstState);
    EXPECT_EQ(source.previous, 0.0f);
    EXPECT_EQ(source.next, (float) vf::dsp::Random48::valueOf(firstState));
}

TEST(LfoTimingTest, RandomOutputsHoldWithARampOrGlide)
{
    struct Case
    {
        const char* what;
        bool smooth;
        double period, elapsed; // seconds from the seed
        double fraction;        // of the way from the previous to the next value
    };
    // Worked numbers: a 20 ms S&H period ramps for 5 ms, so 22 ms from the seed is 2 ms into the
    // second period, 2/5 = 0.4, and 26 ms is past the ramp. A 1 s period ramps for 10 ms, so 1.005
    // s gives 5/10 = 0.5. SMOOTH at 1.25 s is a quarter into the period: 0.5 - 0.5·cos(π/4) ≈
    // 0.146.
    const Case cases[] = {
        {"S&H at 20 ms ramps over 5 ms", false, 0.02, 0.022, 0.4},
        {"S&H at 20 ms holds after the ramp", false, 0.02, 0.026, 1.0},
        {"S&H at 1 s ramps over 10 ms", false, 1.0, 1.005, 0.5},
        {"SMOOTH halfway is the mean", true, 1.0, 1.5, 0.5},
        {"SMOOTH follows a cosine", true, 1.0, 1.25, 0.5 - 0.5 * std::cos(juce::MathConstants<double>::pi * 0.25)},
    };
    for (const auto& c : cases)
    {
        RandomParams p;
        p.sync = false;
        p.smooth = c.smooth;
        p.period = c.period;
        RandomSource source;
        source.seed(7919);
        const float out = source.advance(p, c.elapsed, 0.0, 0.0);
        EXPECT_NEAR(out, source.previous + (source.next - source.previous) * c.fraction, 1e-6) << c.what;
        // The two values must differ, or the fraction check above would pass for any fraction.
        EXPECT_NE(source.previous, source.next) << c.what;
    }
}

TEST(LfoTimingTest, RandomDrawsPerBlockAreBounded)
{
    RandomParams p;
    p.sync = false;
    p.period = 0.001;
    RandomSource source;
    source.seed(5);
    const uint64_t start = source.state;
    // A thousand periods elapse, yet the state moves only 64 steps and the phase is left inside
    // one period.
    source.advance(p, 1.0, 0.0, 0.0); // a thousand cycles at once
    uint64_t expected = start;
    for (int i = 0; i < 64; ++i)
        expected = vf::dsp::Random48::nextState(expected);
    EXPECT_EQ(source.state, expected);
    EXPECT_LT(source.phase, 1.0);

    // Beat-locked: one draw per step boundary the beat position crossed.
    RandomParams locked;
    locked.global = true;
    locked.syncBeats = 0.5;
    RandomSource beat;
    // At beat 0.2 the half-beat steps stand at step 0, and the global start sets state 11; beat
    // 1.6 is step 3 (1.6 / 0.5 = 3.2), so three draws follow.
    beat.advance(locked, blockSeconds, blockBeatsAt120, 0.2);
    EXPECT_EQ(beat.state, 11u);
    beat.advance(locked, blockSeconds, blockBeatsAt120, 1.6); // steps 0 -> 3
    EXPECT_EQ(beat.state, vf::dsp::Random48::nextState(vf::dsp::Random48::nextState(vf::dsp::Random48::nextState(11))));
}

TEST(LfoTimingTest, LoopingLfosSideBySideMatchOneByOne)
{
    // Each path's kernel: false when it refused the step (then nothing may have changed). SSE2's
    // floors truncate, and it refuses phases beyond their range.
    struct Path
    {
        vf::dsp::SimdPath path;
        bool refusesHugePhases;
    };
    const Path paths[] = {
        {vf::dsp::SimdPath::scalar, false},
        {vf::dsp::SimdPath::sse2, true},
        {vf::dsp::SimdPath::avx2, false},
    };
    // Compares by bits, so -0.0 and 0.0 differ and a NaN matches only the same NaN bits; a float
    // fills just the low four bytes.
    const auto bitsOf = [](auto x)
    {
        uint64_t b = 0;
        std::memcpy(&b, &x, sizeof x);
        return b;
    };
    for (const Path& path : paths)
    {
        // A path wider than the best one this machine runs is skipped.
        if (vf::dsp::simdLanes(path.path) > vf::dsp::simdLanes(vf::dsp::bestSimdPath()))
            continue;
        SCOPED_TRACE(vf::dsp::simdPathName(path.path));
        // A fixed seed makes every round repeat from run to run.
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0);

        // Tables with steps, a drawn curve and the default sine; the slew meets jumps of every size.
        vf::synth::LfoTables tables{};
        vf::synth::fillDefaultLfoTables(tables);
        vf::synth::fillLfoTable({{0.0f, 0.0f, 0.6f}, {0.3f, 1.0f, -0.8f}, {0.7f, 0.2f, 0.0f}}, tables[1]);
        for (int k = 2; k < 8; k += 2)
            for (auto& v : tables[(size_t) k])
                v = (float) unit(rng);
        tables[7][2048] = tables[7][0];

        // Steps of zero, tiny, ordinary, over a cycle, backwards; phases of -0 and just below 1;
        // offsets beyond 0..1; the edges of the table. Phases beyond what a truncating floor takes
        // are refused by the SSE2 kernel.
        const double steps[] = {0.0, 1.0e-9, 1.0 / 3000.0, 0.0123, 0.5, 0.999999, 1.0, 2.75, -0.75};
        const double offsets[] = {0.0, 0.25, 0.999, 1.0, 1.5, -0.3, -0.0};
        const double huge[] = {3.0e9, -1.0e12, std::nan("")};
        for (int round = 0; round < 4000; ++round)
        {
            LfoPhase sideBySide[8], oneByOne[8];
            LfoParams settings[8];
            double step[8];
            for (int k = 0; k < 8; ++k)
            {
                // Both copies start from the same state. The phases include -0.0, values 1 - 2^-n
                // with n from 0 to 59, which lie just below 1, and random ones.
                LfoPhase& lfo = oneByOne[k];
                lfo.phase = round % 7 == 0   ? -0.0
                            : round % 5 == 0 ? 1.0 - std::ldexp(1.0, -(int) (unit(rng) * 60))
                                             : unit(rng);
                lfo.output = (float) unit(rng);
                lfo.restart = false;
                sideBySide[k] = lfo;
                settings[k] = freeRunning(1.0);
                settings[k].phase = offsets[(size_t) (round + k) % std::size(offsets)];
                // Every third round gets a small random step; the others take one from the list,
                // spread over the lanes by round and lane.
                step[k] = round % 3 == 0 ? unit(rng) * 0.01 : steps[(size_t) (round * 7 + k) % std::size(steps)];
            }
            // On SSE2, every fiftieth round puts a huge or NaN step in one lane; the whole call
            // must then return false and change no lane.
            const bool refused = path.refusesHugePhases && round % 50 == 49;
            if (refused)
                step[(size_t) round % 8] = huge[(size_t) round % std::size(huge)];
            // The elapsed seconds: 1 µs every fourth round, otherwise one to three blocks.
            const double s = round % 4 == 0 ? 1.0e-6 : blockSeconds * (1 + round % 3);
            // All eight lanes run on even and refused rounds, and a random subset runs on the
            // others.
            const unsigned lanes = refused || round % 2 == 0 ? 0xffu : (unsigned) rng() & 0xffu;
            // -1 marks outputs the call did not write.
            float values[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
            ASSERT_EQ(vf::synth::advanceLoopingLfos(path.path, sideBySide, settings, step, tables, s, lanes, values),
                      !refused)
                << round;
            for (int k = 0; k < 8; ++k)
            {
                if (refused || ((lanes >> k) & 1u) == 0)
                {
                    EXPECT_EQ(bitsOf(sideBySide[k].phase), bitsOf(oneByOne[k].phase)) << "lane left alone";
                    EXPECT_EQ(bitsOf(sideBySide[k].output), bitsOf(oneByOne[k].output)) << "lane left alone";
                    EXPECT_EQ(values[k], -1.0f);
                    continue;
                }
                // The reference is the same lane advanced alone by advanceBy, with the same
                // settings, step, table and seconds and 0 as its last argument.
                const float expected = oneByOne[k].advanceBy(settings[k], step[k], tables[(size_t) k], s, 0.0);
                ASSERT_EQ(bitsOf(values[k]), bitsOf(expected)) << "round " << round << " lane " << k;
                ASSERT_EQ(bitsOf(sideBySide[k].output), bitsOf(oneByOne[k].output)) << round << " " << k;
                ASSERT_EQ(bitsOf(sideBySide[k].phase), bitsOf(oneByOne[k].phase)) << round << " " << k;
            }
        }
    }
}
} // namespace
