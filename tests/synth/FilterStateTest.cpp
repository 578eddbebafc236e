#include "dsp/FilterState.h"
#include "support/TestConstants.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace vf::dsp;

using vf::test::fs;

FilterSettings settings(int32_t mode, float cutoff, float resonance)
{
    FilterSettings s;
    s.mode = mode;
    s.cutoff = cutoff;
    s.resonance = resonance;
    return s;
}

TEST(LinearRamp, LandsExactlyOnTargetInEqualSteps)
{
    struct Case
    {
        float from, to;
        int steps;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 32}, {0.3f, 0.1f, 32}, {1.847759f, 0.0123f, 64}, {5.0f, -7.77f, 3}, {0.1f, 0.7f, 1}};
    for (const auto& c : cases)
    {
        LinearRamp ramp;
        ramp.setNow(c.from);
        ramp.rampTo(c.to, c.steps);
        const float step = (c.to - c.from) / static_cast<float>(c.steps);
        float previous = c.from;
        for (int i = 0; i < c.steps; ++i)
        {
            const float v = ramp.advance();
            if (i + 1 < c.steps)
            {
                EXPECT_NEAR(v - previous, step, 1e-5f) << c.from << " -> " << c.to << " at " << i;
            }
            previous = v;
        }
        EXPECT_EQ(previous, c.to) << c.from << " -> " << c.to;
        EXPECT_EQ(ramp.advance(), c.to); // and stays there
    }

    // A target equal to the current value stops a running glide at once; so do zero steps.
    LinearRamp ramp;
    ramp.setNow(0.0f);
    ramp.rampTo(1.0f, 32);
    const float reached = ramp.advance();
    ramp.rampTo(reached, 32);
    EXPECT_EQ(ramp.remaining, 0);
    EXPECT_EQ(ramp.advance(), reached);
    ramp.rampTo(0.25f, 0);
    EXPECT_EQ(ramp.current, 0.25f);
}

TEST(FilterState, UpdatesGlideOverOneBlockAndSwitchesStartFromSilence)
{
    FilterState f;
    f.prepareComb(4.0 * fs);
    f.configure(FilterModel::Clean, settings(FilterMode::Lp12, 500.0f, 0.2f), 32, fs);
    // Selecting a model sets it up at once: no glide from stale values.
    EXPECT_EQ(f.clean.g.remaining, 0);
    EXPECT_FLOAT_EQ(f.clean.g.current, static_cast<float>(std::tan(3.141592653589793 * 500.0 / fs)));

    // The running model glides to new settings over exactly one block and lands on them.
    f.configure(FilterModel::Clean, settings(FilterMode::Lp12, 2000.0f, 0.2f), 32, fs);
    const float target = f.clean.g.target;
    for (int i = 0; i < 31; ++i)
    {
        f.process(0.5f);
        ASSERT_NE(f.clean.g.current, target) << i;
    }
    f.process(0.5f);
    EXPECT_EQ(f.clean.g.current, target);

    // LADDER -> CLEAN -> LADDER: the ladder comes back set up from the settings with its stages cleared.
    f.configure(FilterModel::Ladder, settings(FilterMode::Lp24, 800.0f, 0.8f), 32, fs);
    for (int n = 0; n < 500; ++n)
        f.process(std::sin(0.1f * static_cast<float>(n)));
    EXPECT_NE(f.ladder.s[3], 0.0);
    f.configure(FilterModel::Clean, settings(FilterMode::Lp24, 800.0f, 0.8f), 32, fs);
    f.process(1.0f);
    f.configure(FilterModel::Ladder, settings(FilterMode::Lp24, 3000.0f, 0.1f), 32, fs);
    for (double s : f.ladder.s)
        EXPECT_EQ(s, 0.0);
    EXPECT_EQ(f.ladder.k.remaining, 0);
    EXPECT_FLOAT_EQ(f.ladder.k.current, 0.41f);
    EXPECT_EQ(f.process(0.0f), 0.0f); // silence in, silence out: nothing left ringing

    // A switch to COMB at the filter rate clears the line and never allocates.
    f.configure(FilterModel::Comb, settings(0, 100.0f, 1.0f), 32, fs);
    for (int n = 0; n < 1000; ++n)
        f.process(n % 50 == 0 ? 1.0f : 0.0f);
    f.configure(FilterModel::Clean, settings(0, 100.0f, 1.0f), 32, fs);
    {
        vf::test::ScopedAllocationCounter allocations;
        f.configure(FilterModel::Comb, settings(0, 100.0f, 1.0f), 128, 4.0 * fs);
        EXPECT_EQ(allocations.count(), 0u);
    }
    EXPECT_EQ(f.comb.sampleRate, 4.0 * fs);
    EXPECT_EQ(f.comb.line.size(), 16384u);
    EXPECT_EQ(f.comb.delay.current, 1920.0f); // 100 Hz at four times the rate
    for (int n = 0; n < 4000; ++n)
        ASSERT_EQ(f.process(0.0f), 0.0f) << n;
}

TEST(FilterState, BlockFormsAndUnpreparedComb)
{
    // A comb whose line was never sized leaves the signal alone.
    FilterState bare;
    bare.configure(FilterModel::Comb, settings(0, 300.0f, 1.0f), 32, fs);
    std::vector<float> buffer = {0.5f, -0.25f, 1.0f, 0.0f};
    const auto original = buffer;
    bare.processBlock(buffer.data(), 4);
    EXPECT_EQ(buffer, original);

    // The stereo form runs each channel through its own state.
    FilterState left, right, mono;
    for (auto* f : {&left, &right, &mono})
        f->configure(FilterModel::Formant, settings(0, 200.0f, 0.5f), 32, fs);
    std::vector<float> l(256), r(256, 0.0f);
    for (size_t n = 0; n < l.size(); ++n)
        l[n] = std::sin(0.07f * static_cast<float>(n));
    const auto input = l;
    FilterState::processBlock(left, right, l.data(), r.data(), 256);
    for (size_t n = 0; n < l.size(); ++n)
    {
        ASSERT_EQ(l[n], mono.process(input[n])) << n;
        ASSERT_EQ(r[n], 0.0f) << n;
    }
}
} // namespace
