/*
 * Checks the two step generators, run from fixed seeds on step arrays that `markedSteps` fills
 * with telltale values. `randomizeSequence` is expected to write gate, velocity and degree, and
 * `randomizeXyPattern` to write x and y. One test pins the first steps of seed 1 as worked out by
 * hand. The others sweep hundreds or thousands of seeds and check several things: that a seed
 * repeats, the degree ranges, that each generator writes only its own fields, the density and tie
 * rules, and the three XY shapes.
 */
#include "ui/kit/StepRandomizer.h"
#include "arp/ArpEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using vf::ui::StepArray;

namespace
{
// Indices into the randomizer's scale table. The degree test also passes 99, which lies past the
// table's end.
constexpr int minor = 0, pentMin = 8, chromatic = 11;
constexpr int play = vf::synth::gatePlay, rest = vf::synth::gateRest, tie = vf::synth::gateTie;

/** Steps with marks in every field, so a field that a generator must leave alone shows if touched. */
StepArray markedSteps()
{
    // Every step starts as a rest with velocity 0.33. The sequence generator may only write
    // velocities of 1 or 0.75, so a leftover 0.33 shows. The i % 10 and i-based terms give each
    // step its own values, e.g. step 3 gets 0.1 * 3 - 0.5 = -0.2 and 0.05 * 3 - 0.4 = -0.25.
    StepArray steps;
    for (int i = 0; i < 16; ++i)
        steps[(size_t) i] = {rest, 0.33f, 0.1f * (float) (i % 10) - 0.5f, 0.05f * (float) i - 0.4f, 9, 1};
    return steps;
}

bool sameSteps(const StepArray& a, const StepArray& b)
{
    // Step equality is left to ExtraState::stepsEqual, so these tests compare steps the same way
    // the plugin state does.
    return ExtraState::stepsEqual(a, b);
}

TEST(StepRandomizer, FirstStepsOfSeedOneWorkedByHand)
{
    // The generator from state 1 gives, as top-24-bit numbers:
    //   0.0000629, 0.0157474, 0.6164041, 0.0716186, 0.5584883, 0.1735741, 0.1472504,
    //   0.1014574, 0.4669104, 0.6789572, 0.6186525, 0.3480925, 0.7059371, ...
    // With MINOR, range "-1..+1" and density 0.75:
    //   step 0: always plays; accent 0.0000629 < 0.4 -> vel 1; degree 0.
    //   step 1 (weight 0.55): 0.0157 < 0.4125 plays; 0.6164 >= 0.1917 -> vel 0.75; move 0.0716 < 0.15 -> +0.
    //   step 2 (weight 1.0): 0.5585 < 0.75 plays; 0.1736 < 0.2667 -> vel 1; move 0.1473 < 0.15 -> +0.
    //   step 3 (weight 0.55): 0.1015 plays; 0.4669 -> vel 0.75; move 0.6790 in 0.45..0.75 -> -1.
    //   step 4 (weight 1.8): 0.6187 < 1 plays; 0.3481 < 0.4 -> vel 1; move 0.7059 -> -1, degree -2.
    StepArray steps = markedSteps();
    // Seed 1, minor, range 1 ("-1..+1") and density 0.75, which are the inputs the hand trace
    // above used.
    vf::ui::randomizeSequence(steps, 1, minor, 1, 0.75f);

    const struct
    {
        int gate;
        float vel;
        int deg;
    } expected[] = {{play, 1.0f, 0}, {play, 0.75f, 0}, {play, 1.0f, 0}, {play, 0.75f, -1}, {play, 1.0f, -2}};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[(size_t) i].gate, expected[i].gate);
        EXPECT_EQ(steps[(size_t) i].vel, expected[i].vel);
        EXPECT_EQ(steps[(size_t) i].deg, expected[i].deg);
        // Both generators must leave every octave at 0 here, even though markedSteps set it to
        // something else.
        EXPECT_EQ(steps[(size_t) i].oct, 0);
    }

    // The XY pattern of seed 1: the first state, 270369, is 0 mod 3 (ping-pong); step 0 then
    // draws 0.0157474 and 0.6164041: x = -(0.4 + 0.6 * 0.0157474), y = (0.6164041 - 0.5) * 0.2.
    vf::ui::randomizeXyPattern(steps, 1);
    EXPECT_NEAR(steps[0].x, -0.4094485f, 1e-6f);
    EXPECT_NEAR(steps[0].y, 0.0232808f, 1e-6f);
    // Ping-pong alternates sides, so step 1 must land right of centre while step 0 lands left.
    EXPECT_GT(steps[1].x, 0.0f);
}

// The test expects seed 0 to give exactly what 0x6D2B79F5 gives for the sequence, and what
// 1831565813 gives for the XY pattern. A different seed, 2, must give a different pattern.
TEST(StepRandomizer, SameSeedSameStepsAndSeedZeroIsTheFixedStart)
{
    for (const float density : {0.0f, 0.4f, 1.0f})
    {
        StepArray a = markedSteps(), b = markedSteps(), c = markedSteps(), d = markedSteps();
        vf::ui::randomizeSequence(a, 12345u, minor, 1, density);
        vf::ui::randomizeSequence(b, 12345u, minor, 1, density);
        EXPECT_TRUE(sameSteps(a, b));
        vf::ui::randomizeSequence(c, 0u, minor, 1, density);
        vf::ui::randomizeSequence(d, 0x6D2B79F5u, minor, 1, density);
        EXPECT_TRUE(sameSteps(c, d));
    }
    StepArray a = markedSteps(), b = markedSteps(), c = markedSteps();
    vf::ui::randomizeXyPattern(a, 0u);
    vf::ui::randomizeXyPattern(b, 1831565813u);
    EXPECT_TRUE(sameSteps(a, b));
    vf::ui::randomizeXyPattern(c, 2u);
    EXPECT_FALSE(sameSteps(a, c));
}

TEST(StepRandomizer, DegreesStayInTheRangeAndReachBothEnds)
{
    const struct
    {
        // lo and hi are the exact lowest and highest degrees expected. For minor, range 0 spans
        // 0..6, range 1 spans -7..7 and range 2 spans -7..14. A range outside 0..2 must act like
        // the nearest end.
        int scale, range, lo, hi;
    } cases[] = {
        {minor, 0, 0, 6},    {minor, 1, -7, 7},      {minor, 2, -7, 14},
        {pentMin, 1, -5, 5}, {chromatic, 2, -7, 14}, {99, 0, 0, 11}, // an index past the table is CHROMATIC
        {minor, -3, 0, 6},   {minor, 7, -7, 14},                     // ranges clamp into 0..2
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " range " << c.range);
        // Both trackers start outside every expected range, so reaching lo and hi proves the
        // generator actually produced them.
        int lowest = 100, highest = -100;
        // 3000 seeds at full density give enough plays to hit both ends of each range.
        for (uint32_t seed = 1; seed <= 3000; ++seed)
        {
            StepArray steps = markedSteps();
            vf::ui::randomizeSequence(steps, seed, c.scale, c.range, 1.0f);
            for (const auto& s : steps)
            {
                // ASSERT stops the case at the first degree out of range and names the seed, so
                // the failure can be reproduced.
                ASSERT_GE(s.deg, c.lo) << "seed " << seed;
                ASSERT_LE(s.deg, c.hi) << "seed " << seed;
                lowest = std::min(lowest, s.deg);
                highest = std::max(highest, s.deg);
            }
        }
        EXPECT_EQ(lowest, c.lo);
        EXPECT_EQ(highest, c.hi);
    }
}

TEST(StepRandomizer, EachGeneratorWritesOnlyItsOwnFields)
{
    for (uint32_t seed = 1; seed <= 500; ++seed)
    {
        const StepArray before = markedSteps();
        StepArray steps = before;
        // Range 2 and density 0.6 exercise the widest degree spread while some steps still rest.
        vf::ui::randomizeSequence(steps, seed, minor, 2, 0.6f);
        for (size_t i = 0; i < 16; ++i)
        {
            ASSERT_EQ(steps[i].x, before[i].x);
            ASSERT_EQ(steps[i].y, before[i].y);
            ASSERT_EQ(steps[i].oct, 0);
            ASSERT_TRUE(steps[i].vel == 1.0f || steps[i].vel == 0.75f);
        }
        // Step 0 always sounds, on the root, with or without an accent.
        EXPECT_EQ(steps[0].gate, play);
        EXPECT_EQ(steps[0].deg, 0);

        // Snapshot of the sequence, so the XY generator can be checked for leaving gate, velocity,
        // degree and octave alone.
        const StepArray sequenced = steps;
        vf::ui::randomizeXyPattern(steps, seed);
        for (size_t i = 0; i < 16; ++i)
        {
            ASSERT_EQ(steps[i].gate, sequenced[i].gate);
            ASSERT_EQ(steps[i].vel, sequenced[i].vel);
            ASSERT_EQ(steps[i].deg, sequenced[i].deg);
            ASSERT_EQ(steps[i].oct, sequenced[i].oct);
        }
    }
}

TEST(StepRandomizer, DensityAndTies)
{
    int playsAtFullDensity = 0, oddPlaysAtFullDensity = 0, oddDensitySteps = 0;
    for (uint32_t seed = 1; seed <= 2000; ++seed)
    {
        StepArray none = markedSteps();
        vf::ui::randomizeSequence(none, seed, minor, 1, 0.0f);
        // At density 0, none of steps 1 to 8 may play. Step 0 is exempt, since it always sounds.
        for (size_t i = 1; i <= 8; ++i)
            ASSERT_NE(none[i].gate, play) << "density 0 leaves steps 1 to 8 silent, seed " << seed;
        for (size_t i = 9; i < 16; ++i) // either a copy of the first half or silent
        {
            // The second half may copy step i - 8. A copy has to match gate, velocity and degree
            // all together.
            const bool copy =
                none[i].gate == none[i - 8].gate && none[i].vel == none[i - 8].vel && none[i].deg == none[i - 8].deg;
            ASSERT_TRUE(copy || none[i].gate != play) << "seed " << seed << " step " << i;
        }

        for (const float density : {0.0f, 0.5f, 1.0f})
        {
            StepArray steps = markedSteps();
            vf::ui::randomizeSequence(steps, seed, minor, 1, density);
            for (size_t i = 1; i < 16; ++i)
            {
                // A tie right after a rest can only be a copy of the first half.
                if (steps[i].gate == tie && steps[i - 1].gate == rest)
                {
                    ASSERT_GE(i, 9u) << "seed " << seed;
                    ASSERT_EQ(steps[i - 8].gate, tie) << "seed " << seed;
                }
            }
            // Only full density is counted, where the even steps 2, 4, 6 and 8 must always play.
            if (density == 1.0f)
                for (size_t i = 1; i <= 8; ++i)
                {
                    playsAtFullDensity += steps[i].gate == play;
                    if (i % 2 == 1)
                    {
                        ++oddDensitySteps;
                        oddPlaysAtFullDensity += steps[i].gate == play;
                    }
                }
        }
    }
    // At full density the even steps always play and the odd ones with probability 0.55.
    EXPECT_EQ(playsAtFullDensity - oddPlaysAtFullDensity, 2000 * 4);
    // 2000 seeds times the four odd steps gives 8000 samples. A tolerance of 0.02 allows for
    // chance variation around 0.55.
    EXPECT_NEAR((double) oddPlaysAtFullDensity / oddDensitySteps, 0.55, 0.02);

    // A density that is no number counts as 0.
    StepArray nan = markedSteps(), zero = markedSteps();
    // Same seed 77 for both, so any difference could only come from how NaN is handled.
    vf::ui::randomizeSequence(nan, 77u, minor, 1, std::nanf(""));
    vf::ui::randomizeSequence(zero, 77u, minor, 1, 0.0f);
    EXPECT_TRUE(sameSteps(nan, zero));
}

// The three XY shapes. In ping-pong, even steps have x in -1..-0.4, odd steps have x in 0.4..1,
// and |y| is at most 0.1. In a sweep, |x| is at most 0.15 and y follows a triangle over 8 steps.
// In scatter, x lies in -1..1 and y in -0.4..0.8.
TEST(StepRandomizer, XyStylesKeepTheirShapes)
{
    int seen[3] = {0, 0, 0};
    for (uint32_t seed = 1; seed <= 600; ++seed)
    {
        StepArray steps = markedSteps();
        vf::ui::randomizeXyPattern(steps, seed);

        bool pingPong = true, sweep = true, scatter = true;
        for (int i = 0; i < 16; ++i)
        {
            const auto& s = steps[(size_t) i];
            const float sign = i % 2 == 0 ? -1.0f : 1.0f;
            pingPong = pingPong && s.x * sign >= 0.4f && s.x * sign <= 1.0f && std::abs(s.y) <= 0.1f + 1e-6f;
            const double t = (i % 8) * 0.125;
            // Worked examples: step 2 gives t = 0.25 and y = 0.5 * 0.8 - 0.2 = 0.2. Step 4 gives t
            // = 0.5 and y = 1.0 * 0.8 - 0.2 = 0.6. Step 6 gives 0.2 again.
            const double triangle = (t < 0.5 ? 2.0 * t : 2.0 - 2.0 * t) * 0.8 - 0.2;
            sweep = sweep && std::abs(s.x) <= 0.15f + 1e-6f && std::abs(s.y - triangle) < 1e-6;
            scatter = scatter && s.x >= -1.0f && s.x <= 1.0f && s.y >= -0.4f - 1e-6f && s.y <= 0.8f + 1e-6f;
        }
        ASSERT_TRUE(pingPong || sweep || scatter) << "seed " << seed;
        // A pattern that fits several shapes counts as the first that fits: ping-pong, then sweep,
        // then scatter.
        seen[pingPong ? 0 : sweep ? 1 : 2]++;
    }
    // Each style must show up in more than 120 of the 600 seeds, i.e. more than 20 %.
    for (int style = 0; style < 3; ++style)
        EXPECT_GT(seen[style], 120) << "style " << style;
}
} // namespace
