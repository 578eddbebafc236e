#include "dsp/ParameterGlide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using vf::dsp::ParameterGlide;

/** One continuous and one stepped source; changes up to 8 blocks apart glide from one to the
    next, a lone change over 4 blocks. */
struct GlideRig
{
    std::atomic<float> continuous{1.0f}, stepped{2.0f};
    ParameterGlide glide;

    GlideRig()
    {
        const std::atomic<float>* sources[] = {&continuous, &stepped, nullptr};
        const bool glides[] = {true, false, true};
        glide.bind(sources, glides, 3);
        glide.setGlideLengths({8, 4});
        glide.jumpToSources();
    }
    float value(int i) const { return glide.value(i).load(); }
    /** Loads, then advances `blocks` control blocks. */
    void run(int blocks)
    {
        glide.load();
        for (int b = 0; b < blocks; ++b)
            glide.advance();
    }
};

TEST(ParameterGlideTest, AChangeGlidesOverTheTimeSinceThePreviousOne)
{
    struct Case
    {
        int since;       // blocks between the previous change and this one
        int glideBlocks; // blocks this change takes
    };
    const Case cases[] = {{1, 1}, {3, 3}, {8, 8}, {9, 4}, {200, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.since);
        GlideRig rig;
        rig.glide.setLoneGlide(1); // the first change lands at once
        rig.continuous = 2.0f;
        rig.glide.load();
        rig.glide.setLoneGlide(4);
        for (int b = 0; b < c.since; ++b)
            rig.glide.advance();
        ASSERT_EQ(rig.value(0), 2.0f);

        rig.continuous = 4.0f;
        rig.glide.load();
        EXPECT_EQ(rig.value(0), 2.0f) << "a glide moves at the next advance, not at the load";
        for (int b = 1; b <= c.glideBlocks; ++b)
        {
            rig.glide.advance();
            EXPECT_NEAR(rig.value(0), 2.0f + 2.0f * b / c.glideBlocks, 1.0e-6f) << b;
        }
        EXPECT_EQ(rig.value(0), 4.0f) << "lands exactly";
        EXPECT_FALSE(rig.glide.isGliding());
    }
}

TEST(ParameterGlideTest, ANewValueRestartsTheGlideFromWhereItIs)
{
    GlideRig rig;
    rig.continuous = 9.0f;
    rig.run(2); // a first change is a lone one, 4 blocks: 2 a block
    ASSERT_FLOAT_EQ(rig.value(0), 5.0f);
    rig.continuous = 1.0f; // two blocks after the previous change
    rig.run(1);
    EXPECT_FLOAT_EQ(rig.value(0), 3.0f);
    rig.glide.advance();
    EXPECT_EQ(rig.value(0), 1.0f);
}

TEST(ParameterGlideTest, SteppedValuesJumpAndValuesThatAreNoNumbersAreNeverTaken)
{
    GlideRig rig;
    rig.stepped = 3.0f;
    EXPECT_TRUE(rig.glide.load());
    EXPECT_EQ(rig.value(1), 3.0f);

    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (const float v : bad)
    {
        SCOPED_TRACE(v);
        rig.continuous = v;
        rig.stepped = v;
        EXPECT_FALSE(rig.glide.load());
        rig.glide.advance();
        EXPECT_EQ(rig.value(0), 1.0f);
        EXPECT_EQ(rig.value(1), 3.0f);
        EXPECT_EQ(rig.value(2), 0.0f) << "an unbound entry";
    }

    // Bad from the start: the first load keeps the entry's 0 rather than take it.
    std::atomic<float> nan{std::numeric_limits<float>::quiet_NaN()};
    const std::atomic<float>* sources[] = {&nan};
    const bool glides[] = {true};
    ParameterGlide fresh;
    fresh.bind(sources, glides, 1);
    fresh.jumpToSources();
    EXPECT_EQ(fresh.value(0).load(), 0.0f);
}

TEST(ParameterGlideTest, SettleLandsEveryGlideAtOnceAndForgetsTheSpacing)
{
    GlideRig rig;
    rig.continuous = 5.0f;
    rig.run(1);
    ASSERT_TRUE(rig.glide.isGliding());
    rig.glide.settle();
    EXPECT_FALSE(rig.glide.isGliding());
    EXPECT_EQ(rig.value(0), 5.0f);

    // Two blocks later a change is a lone one again (4 blocks), not the next point of a line (2).
    rig.glide.advance();
    rig.continuous = 9.0f;
    rig.run(1);
    EXPECT_FLOAT_EQ(rig.value(0), 6.0f);
}

TEST(ParameterGlideTest, PointsUpTo100MillisecondsApartGlideFromOneToTheNextALoneChangeOver20)
{
    struct Case
    {
        double rate;
        int longestSpacing, lone;
    };
    const Case cases[] = {{48000.0, 150, 30}, {44100.0, 138, 28}, {96000.0, 300, 60}, {1000.0, 3, 1}};
    for (const auto& c : cases)
    {
        const auto lengths = vf::dsp::GlideLengths::at(c.rate);
        EXPECT_EQ(lengths.longestSpacing, c.longestSpacing) << c.rate;
        EXPECT_EQ(lengths.lone, c.lone) << c.rate;
    }
    // A 4096-sample host block at 44.1 kHz still counts as a point of a line.
    EXPECT_GE(vf::dsp::GlideLengths::at(44100.0).longestSpacing * 32, 4096);
}

TEST(ParameterGlideTest, ALoneChangeGlidesOverOneHostBlock)
{
    struct Case
    {
        int hostBlocks, glideBlocks;
    };
    const Case cases[] = {{1, 1}, {16, 8}, {0, 1}, {5, 5}}; // at most the longest spacing, 8
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hostBlocks);
        GlideRig rig;
        rig.glide.setLoneGlide(c.hostBlocks);
        rig.continuous = 3.0f;
        rig.run(1);
        EXPECT_FLOAT_EQ(rig.value(0), 1.0f + 2.0f / c.glideBlocks);
        rig.run(c.glideBlocks - 1);
        EXPECT_EQ(rig.value(0), 3.0f);
    }
}

TEST(ParameterGlideTest, AGlideRunsOnItsScaleAndLandsOnThePlainValue)
{
    // A scale in octaves, as a host's line on a skewed range is a curve in the plain value.
    vf::dsp::GlideScale octaves;
    octaves.toScale = [](const void*, float v) noexcept { return std::log2(v); };
    octaves.fromScale = [](const void*, float p) noexcept { return std::exp2(p); };
    struct Case
    {
        const char* name;
        bool onScale;
        float upHalfWay, downHalfWay; // half way from 2 to 16 and from 16 to 1
    };
    const Case cases[] = {{"plain", false, 9.0f, 8.5f}, {"octaves", true, 5.656854f, 4.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::atomic<float> source{1.0f};
        const std::atomic<float>* sources[] = {&source};
        const bool glides[] = {true};
        const vf::dsp::GlideScale scales[] = {c.onScale ? octaves : vf::dsp::GlideScale{}};
        ParameterGlide glide;
        glide.bind(sources, glides, 1, scales);
        glide.setGlideLengths({8, 1});
        glide.jumpToSources();
        source = 2.0f; // a lone change of one block: lands at the next advance
        glide.load();
        glide.advance();
        ASSERT_EQ(glide.value(0).load(), 2.0f);
        glide.advance();

        source = 16.0f; // two blocks after the previous change: a line's point, 2 blocks
        glide.load();
        glide.advance();
        EXPECT_NEAR(glide.value(0).load(), c.upHalfWay, 1.0e-5f);
        glide.advance();
        EXPECT_EQ(glide.value(0).load(), 16.0f) << "lands on the value exactly";

        // And back, two blocks later: half way on the scale is a quarter of 16 in octaves.
        source = 1.0f;
        glide.load();
        glide.advance();
        EXPECT_NEAR(glide.value(0).load(), c.downHalfWay, 1.0e-5f);
        glide.advance();
        EXPECT_EQ(glide.value(0).load(), 1.0f);
    }
}
} // namespace
