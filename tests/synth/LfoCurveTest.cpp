/*
 * Checks drawn LFO shapes, lists of points that each have an x position, a level and a bend.
 * evaluateLfoCurve reads a shape at a phase, fillLfoTable samples it 2048 times per cycle into a
 * table whose entry 2048 repeats entry 0, and readLfoTable reads that table back with linear
 * interpolation and wrapping. The first test runs a table of cases; the second compares table
 * entries with direct evaluation.
 */
#include "synth/LfoCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vf::synth::LfoPoint;
using Points = std::vector<LfoPoint>;

// The level the cases expect a quarter cycle in, which is halfway along a 0-to-1 segment whose
// start has bend 1 (or a 1-to-0 segment whose start has bend -1): (1 - e^-3)/(1 - e^-6), about
// 0.953 against 0.5 unbent.
const float bentQuarter = (float) ((1.0 - std::exp(-3.0)) / (1.0 - std::exp(-6.0)));

TEST(LfoCurveTest, ValuesAlongDrawnShapes)
{
    const Points triangle{{0.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    const auto sine = vf::synth::defaultLfoCurve();
    struct Case
    {
        const char* what;
        Points points;
        double phase;
        float expected;
    };
    // Worked numbers: with points at 0.2 (level 1) and 0.7 (level 0), the last segment wraps to
    // 1.2, so phase 0.1 is read as 1.1, which is (1.1 - 0.7)/0.5 = 0.8 of the way up, and 0.95 is
    // 0.5 of the way. Levels -1 and 3 give -0.6 at phase 0.05, which the limit turns into 0, so
    // limiting comes after interpolation.
    const Case cases[] = {
        {"triangle rising", triangle, 0.25, 0.5f},
        {"triangle top", triangle, 0.5, 1.0f},
        {"triangle falling", triangle, 0.75, 0.5f},
        {"one cycle wraps to its start", triangle, 1.0, 0.0f},
        {"phases wrap both ways", triangle, -0.75, 0.5f},
        {"empty list: the sine's fifth point", {}, 0.25, 1.0f},
        {"empty list: between the first two points", {}, 0.03125, 0.5f * (sine[0].y + sine[1].y)},
        {"wrap from the last point to the first", {{0.2f, 1.0f, 0.0f}, {0.7f, 0.0f, 0.0f}}, 0.1, 0.8f},
        {"wrap after the last point", {{0.2f, 1.0f, 0.0f}, {0.7f, 0.0f, 0.0f}}, 0.95, 0.5f},
        {"bend of the starting point", {{0.0f, 0.0f, 1.0f}, {0.5f, 1.0f, -1.0f}}, 0.25, bentQuarter},
        {"negative bend", {{0.0f, 1.0f, -1.0f}, {0.5f, 0.0f, 0.0f}}, 0.25, bentQuarter},
        {"unsorted points are sorted", {{0.5f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, 0.25, 0.5f},
        {"one point is a constant, limited", {{0.3f, 1.4f, 0.0f}}, 0.8, 1.0f},
        {"levels outside 0..1 are limited", {{0.0f, -1.0f, 0.0f}, {0.5f, 3.0f, 0.0f}}, 0.05, 0.0f},
        {"equal x keep their order: a step", {{0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.0f}}, 0.5, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(vf::synth::evaluateLfoCurve(c.points, c.phase), c.expected, 1e-6f) << c.what;
}

TEST(LfoCurveTest, TablesSampleTheCurveAndReadBackWithInterpolation)
{
    const Points shape{{0.1f, 0.2f, 0.5f}, {0.6f, 0.9f, -0.3f}, {0.8f, 0.0f, 0.0f}};
    vf::synth::LfoTable table{};
    vf::synth::fillLfoTable(shape, table);
    // Entry i holds the curve at phase i/2048, and the read at 2047.5 below interpolates toward
    // entry 0.
    for (int i : {0, 1, 205, 1000, 1230, 2047})
        EXPECT_EQ(table[(size_t) i], vf::synth::evaluateLfoCurve(shape, i / 2048.0)) << i;
    EXPECT_EQ(table[2048], table[0]);

    // Halfway between two entries, and wrapped whole cycles away.
    const float between = 0.5f * (table[1000] + table[1001]);
    EXPECT_NEAR(vf::synth::readLfoTable(table, 1000.5 / 2048.0), between, 1e-6f);
    EXPECT_NEAR(vf::synth::readLfoTable(table, 3.0 + 1000.5 / 2048.0), between, 1e-6f);
    EXPECT_NEAR(vf::synth::readLfoTable(table, 2047.5 / 2048.0), 0.5f * (table[2047] + table[0]), 1e-6f);

    vf::synth::LfoTables defaults;
    vf::synth::fillDefaultLfoTables(defaults);
    EXPECT_NEAR(defaults[7][512], 1.0f, 1e-6f);
    EXPECT_NEAR(defaults[0][1536], 0.0f, 1e-6f);
}
} // namespace
