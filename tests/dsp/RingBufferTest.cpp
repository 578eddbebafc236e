#include "dsp/PowerOfTwo.h"
#include "dsp/RingBuffer.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using vf::dsp::powerOfTwoAtLeast;
using vf::dsp::RingBuffer;

TEST(PowerOfTwo, SmallestPowerOfTwoHoldingTheSizeAndTheMinimum)
{
    struct Case
    {
        double n;
        int32_t minimum, expected;
    };
    const Case cases[] = {
        {0.0, 1, 1},
        {1.0, 1, 1},
        {1.0001, 1, 2},
        {4096.0, 1, 4096},
        {4096.5, 1, 8192},
        {0.21 * 48000.0 + 4.0, 1, 16384}, // the reverb's pre-delay ring at 48 kHz
        {0.05 * 44100.0 + 4.0, 1, 4096},  // the chorus line at 44.1 kHz
        {5.0, 16, 16},                    // a floor for short lines
        {17.0, 16, 32},
        {3.0, 12, 16}, // a floor that is no power of two rounds up too
        {-3.0, 1, 1},
        {std::numeric_limits<double>::quiet_NaN(), 16, 16},
        {1e12, 1, vf::dsp::maxPowerOfTwo},
        {std::numeric_limits<double>::infinity(), 1, vf::dsp::maxPowerOfTwo},
    };
    for (const auto& c : cases)
        EXPECT_EQ(powerOfTwoAtLeast(c.n, c.minimum), c.expected) << c.n << " at least " << c.minimum;
}

// A line fed t = 0, 1, 2, ... holds a straight line, so a linear read d samples back must give
// exactly the time d samples back, wherever the read falls against the wrap.
class RingBufferTest : public ::testing::Test
{
protected:
    static constexpr int32_t size = 8;
    static constexpr int written = 21; // wraps twice and a bit

    void SetUp() override
    {
        line.resize(size - 0.5);
        ASSERT_EQ(line.size(), size);
        for (int t = 0; t < written; ++t)
        {
            line.write(static_cast<double>(t));
            line.advance();
        }
    }

    RingBuffer<double> line;
};

TEST_F(RingBufferTest, ReadsBehindTheWritePositionAtFractionalDelays)
{
    EXPECT_EQ(line.writePosition(), written % size);
    EXPECT_EQ(line.tap(1), written - 1.0);    // the newest sample
    EXPECT_EQ(line.tap(0), written - size);    // the oldest one, next to be overwritten
    EXPECT_EQ(line.tap(size + 3), line.tap(3)); // whole turns wrap away

    for (const double d : {1.0, 1.25, 2.5, 4.75, 6.0, 6.875})
    {
        EXPECT_DOUBLE_EQ(line.readBehind(d), written - d) << d;
        EXPECT_DOUBLE_EQ(line.readAt(line.writePosition() - d), written - d) << d;
    }
}

TEST_F(RingBufferTest, FractionalPositionsWrapEitherWay)
{
    // Slot 7 holds 15 and slot 0 holds 16 (wrapped from slot 8): a read between them crosses the end.
    EXPECT_DOUBLE_EQ(line.readAt(7.5), 15.5);
    for (const double p : {-0.5, -7.25, 3.5, 7.75})
    {
        EXPECT_EQ(line.readAt(p), line.readAt(p + size)) << p;
        EXPECT_EQ(line.readAt(p), line.readAt(p - 2 * size)) << p;
    }
}

TEST_F(RingBufferTest, ClearSilencesAndRewinds)
{
    line.clear();
    EXPECT_EQ(line.writePosition(), 0);
    for (int32_t i = 0; i < size; ++i)
        EXPECT_EQ(line.at(i), 0.0) << i;
    EXPECT_EQ(line.readBehind(2.5), 0.0);
}

TEST(RingBuffer, FloatSamplesInterpolateInDouble)
{
    // Two float samples whose mix is not a float: the read keeps double precision.
    RingBuffer<float> line;
    line.resize(4.0);
    line.write(1.0f);
    line.advance();
    line.write(1.0f + 1.0f / 1024.0f);
    EXPECT_DOUBLE_EQ(line.readAt(1.0 / 3.0), 1.0 + 1.0 / 3072.0);
}
} // namespace
