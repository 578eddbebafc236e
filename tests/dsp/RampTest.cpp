#include "dsp/BlockRamp.h"
#include "dsp/LinearRamp.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using vf::dsp::LinearRampOf;

template <typename T>
class LinearRampTest : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(LinearRampTest, SampleTypes);

TYPED_TEST(LinearRampTest, GlidesForItsLengthAndLandsOnTheTarget)
{
    struct Case
    {
        double from, to;
        int steps;
        int glidingSamples; // how many advances are still part of the glide
    };
    const Case cases[] = {
        {0.0, 1.0, 32, 32}, {0.7, 0.1, 32, 32}, {-3.0, 5.0, 7, 7}, {0.2, 0.9, 1, 1},
        {0.4, 0.9, 0, 0},   // no length: a jump
        {0.4, 0.4, 32, 0},  // already there: no glide
    };
    for (const auto& c : cases)
    {
        const auto from = static_cast<TypeParam>(c.from);
        const auto to = static_cast<TypeParam>(c.to);
        LinearRampOf<TypeParam> ramp(from);
        ramp.rampTo(to, c.steps);
        for (int k = 1; k < c.glidingSamples; ++k)
        {
            ASSERT_TRUE(ramp.isGliding()) << c.from << " to " << c.to << " at " << k;
            const double expected = c.from + (c.to - c.from) * k / c.steps;
            EXPECT_NEAR(ramp.advance(), expected, 1e-5) << c.from << " to " << c.to << " at " << k;
        }
        EXPECT_EQ(ramp.advance(), to) << c.from << " to " << c.to; // the last step lands exactly
        EXPECT_FALSE(ramp.isGliding());
        EXPECT_EQ(ramp.advance(), to); // and stays
    }
}

TYPED_TEST(LinearRampTest, ANewTargetGlidesFromWhereTheRampStands)
{
    LinearRampOf<TypeParam> ramp(0);
    ramp.rampTo(1, 4);
    ramp.advance();
    EXPECT_EQ(ramp.advance(), TypeParam(0.5));
    ramp.rampTo(0, 2); // turns back half way
    EXPECT_EQ(ramp.advance(), TypeParam(0.25));
    EXPECT_EQ(ramp.advance(), TypeParam(0));
    ramp.rampTo(3, 8);
    ramp.setNow(2); // a reset drops the glide
    EXPECT_FALSE(ramp.isGliding());
    EXPECT_EQ(ramp.advance(), TypeParam(2));
}

TYPED_TEST(LinearRampTest, GlideToKeepsAGlideTowardsTheSameTargetAndRestartsForANewOne)
{
    LinearRampOf<TypeParam> ramp(0);
    ramp.glideTo(1, 4);
    EXPECT_EQ(ramp.advance(), TypeParam(0.25));
    ramp.glideTo(1, 4); // set again: the glide runs on at its first rate
    ramp.glideTo(TypeParam(1) + std::numeric_limits<TypeParam>::epsilon(), 4); // within rounding: the same
    EXPECT_EQ(ramp.advance(), TypeParam(0.5));
    EXPECT_EQ(ramp.advance(), TypeParam(0.75));
    EXPECT_EQ(ramp.advance(), TypeParam(1));
    EXPECT_FALSE(ramp.isGliding());

    ramp.glideTo(0, 2); // a new target takes the whole length again
    EXPECT_EQ(ramp.advance(), TypeParam(0.5));
    ramp.glideTo(TypeParam(0.5), 2); // even towards the value in use: it holds there for the length
    EXPECT_TRUE(ramp.isGliding());
    EXPECT_EQ(ramp.advance(), TypeParam(0.5));
    EXPECT_EQ(ramp.advance(), TypeParam(0.5));
    EXPECT_FALSE(ramp.isGliding());

    ramp.glideTo(3, 0); // no length: a jump
    EXPECT_FALSE(ramp.isGliding());
    EXPECT_EQ(ramp.advance(), TypeParam(3));
}

TEST(BlockRamp, SubChunksOfAnySplitGiveTheSameBlock)
{
    constexpr int block = vf::dsp::sizes::controlBlock;
    const float from = 0.3f, to = -1.7f;
    std::vector<float> whole(block), split(block);
    vf::dsp::fillBlockRamp(whole.data(), from, to, block, 0);
    int offset = 0;
    for (const int n : {5, 11, 1, 15})
    {
        vf::dsp::fillBlockRamp(split.data() + offset, from, to, n, offset);
        offset += n;
    }
    ASSERT_EQ(offset, block);
    EXPECT_EQ(split, whole);
    EXPECT_FLOAT_EQ(whole[0], from + (to - from) / block); // one step in: the value has moved
    EXPECT_FLOAT_EQ(whole[block / 2 - 1], (from + to) / 2.0f);
    EXPECT_EQ(whole[block - 1], to); // the block's last sample carries the target exactly
}
} // namespace
