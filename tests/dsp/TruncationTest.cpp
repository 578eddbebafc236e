/*
 * Checks truncateToInt on floats. The one-argument form drops the fraction toward zero and pins
 * values past int's range, and infinities, to the nearer end, with NaN going to the minimum. The
 * three-argument form truncates first and then clamps into lo..hi, and must also work in a
 * constant expression.
 */
#include "dsp/Truncation.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using vf::dsp::truncateToInt;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr int intMin = std::numeric_limits<int>::min();
constexpr int intMax = std::numeric_limits<int>::max();

TEST(Truncation, TowardZeroAndGuardedAtIntsEnds)
{
    struct Case
    {
        float v;
        int expected;
    };
    const Case cases[] = {
        {0.0f, 0},          {2.999f, 2},        {-2.999f, -2},       {-0.5f, 0},
        {2147483520.0f, 2147483520}, // the largest float below 2^31 still converts
        {2147483648.0f, intMax},     {3e9f, intMax}, {-3e9f, intMin}, {inf, intMax},
        {-inf, intMin},              {nan, intMin},
    };
    for (const auto& c : cases)
        EXPECT_EQ(truncateToInt(c.v), c.expected) << c.v;
}

TEST(Truncation, ClampedAfterTruncating)
{
    struct Case
    {
        float v;
        int lo, hi, expected;
    };
    // Truncation comes before the clamp: -0.9 becomes 0 and -7.5 becomes -7, not -8. NaN lands on
    // lo, which the 0 and 2 cases show.
    const Case cases[] = {
        {3.99f, 0, 5, 3}, {5.5f, 0, 5, 5}, {-0.9f, 0, 5, 0}, {-1.0f, 0, 5, 0}, {1e30f, 0, 3, 3},
        {-inf, 0, 3, 0},  {nan, 0, 3, 0},  {nan, 2, 3, 2},   {-7.5f, -8, -1, -7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(truncateToInt(c.v, c.lo, c.hi), c.expected) << c.v << " in " << c.lo << ".." << c.hi;
    static_assert(truncateToInt(4.5f, 0, 4) == 4, "usable in constant expressions");
}
} // namespace
