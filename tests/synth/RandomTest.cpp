#include "dsp/Random48.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using vf::dsp::Random48;

// The generator is the well-known 48-bit LCG of java.util.Random: Random(seed) starts from
// seed ^ 0x5DEECE66D, and its first nextInt() is bits 16..47 of the next state.
TEST(Random48, MatchesTheReferenceSequence)
{
    const std::pair<uint64_t, int32_t> cases[] = {{0, -1155484576}, {42, -1170105035}};
    for (const auto& [seed, firstInt] : cases)
    {
        Random48 rng{(seed ^ Random48::multiplier) & Random48::mask};
        EXPECT_EQ(static_cast<int32_t>(rng.nextBits()), firstInt) << seed;
    }

    // The state never leaves 48 bits, even from a state that would overflow 64 bits when multiplied.
    Random48 rng{Random48::mask};
    for (int i = 0; i < 1000; ++i)
    {
        rng.nextBits();
        ASSERT_LE(rng.state, Random48::mask);
    }
}

TEST(Random48, ValuesAreUniformAndStayBelowOneAsFloats)
{
    // Exact values at the edges: bits 16..47 all zero, all one, and half way.
    EXPECT_EQ(Random48::valueOf(0), 0.0);
    EXPECT_EQ(Random48::valueOf(uint64_t{0x80000000} << 16), 0.5);
    EXPECT_EQ(Random48::valueOf(Random48::mask), Random48::maxValue);
    EXPECT_LT(static_cast<float>(Random48::valueOf(Random48::mask)), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(Random48::maxValue), 0.99999988f);

    // Ten equal bins over 100000 draws from the engine's noise seed.
    Random48 rng{1};
    std::array<int, 10> bins{};
    double sum = 0.0;
    constexpr int draws = 100000;
    for (int i = 0; i < draws; ++i)
    {
        const double u = rng.next();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(static_cast<float>(u), 1.0f);
        sum += u;
        ++bins[static_cast<size_t>(u * 10.0)];
    }
    EXPECT_NEAR(sum / draws, 0.5, 0.005);
    for (int count : bins)
        EXPECT_NEAR(count, draws / 10, 400);
}
} // namespace
