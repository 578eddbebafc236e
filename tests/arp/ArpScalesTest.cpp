#include "arp/ArpScales.h"
#include "core/SteppedParameters.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace vf::synth;

namespace
{
enum ScaleIndex
{
    minor = 0,
    major = 1,
    pentMin = 8,
    chromatic = 11
};

TEST(ArpScales, TablesReadLikeTheChoices)
{
    const char* names[] = {"MINOR",     "MAJOR",     "DORIAN",   "PHRYGIAN", "MIXOLYDIAN", "HARM MINOR",
                           "MEL MINOR", "PHRYG DOM", "PENT MIN", "PENT MAJ", "BLUES",      "CHROMATIC"};
    const int counts[] = {7, 7, 7, 7, 7, 7, 7, 7, 5, 5, 6, 12};
    for (size_t i = 0; i < arpScales.size(); ++i)
    {
        const auto& s = arpScales[i];
        EXPECT_EQ(std::string(s.name), names[i]);
        EXPECT_EQ(s.count, counts[i]) << s.name;
        EXPECT_EQ(s.intervals[0], 0) << s.name;
        for (int d = 1; d < s.count; ++d)
            EXPECT_LT(s.intervals[(size_t) d - 1], s.intervals[(size_t) d]) << s.name << " degree " << d;
        for (int d = s.count; d < 12; ++d)
            EXPECT_EQ(s.intervals[(size_t) d], 0) << s.name;
        EXPECT_LT(s.intervals[(size_t) s.count - 1], 12) << s.name;
    }

    // One step lasts 1 / steps-per-quarter beats; out-of-range choices clamp to the table's ends.
    const double perQuarter[] = {8.0, 6.0, 4.0, 8.0 / 3.0, 3.0, 2.0, 4.0 / 3.0, 1.5, 1.0};
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(stepsPerQuarter(r), perQuarter[r]) << r;
    EXPECT_EQ(stepsPerQuarter(9), 1.0);
    EXPECT_EQ(stepsPerQuarter(-1), 8.0);
    EXPECT_EQ(scaleAt(12).count, 12);
    EXPECT_EQ(std::string(scaleAt(-1).name), "MINOR");
}

TEST(ArpScales, StepsFromTheBaseNote)
{
    struct Case
    {
        int base, degree, scale, keyMode, key, expected;
    };
    const Case cases[] = {
        // Root mode: the played note is degree 0; negative degrees go down by floor division.
        {60, 0, minor, 0, 0, 60},
        {60, 7, minor, 0, 0, 72},
        {60, -1, minor, 0, 0, 58},
        {60, -8, minor, 0, 0, 46},
        {60, 2, pentMin, 0, 0, 65},
        {60, 5, pentMin, 0, 0, 72},
        {60, -5, pentMin, 0, 0, 48},
        {120, 14, major, 0, 0, 144}, // not limited to 0..127
        {60, 3, 12, 0, 0, 63},       // beyond the table: CHROMATIC
        {60, 2, -4, 0, 0, 63},       // below it: MINOR
        // Key mode: first onto the nearest note of the scale rooted at the key; a tie goes to
        // the note earlier in the scale's order.
        {61, 0, major, 1, 0, 60},
        {61, 1, major, 1, 0, 62},
        {60, 0, major, 1, 2, 59},
        {64, 0, minor, 1, 0, 63},
        {66, 0, pentMin, 1, 0, 65},
        {62, -1, major, 1, 2, 61},
        {60, 0, minor, 1, 6, 59}, // F# minor: B and C# tie, B comes first in the scale
        {66, 0, chromatic, 1, 5, 66},
    };
    for (const auto& c : cases)
        EXPECT_EQ(noteForScaleStep(c.base, c.degree, c.scale, c.keyMode, c.key), c.expected)
            << "base " << c.base << " degree " << c.degree << " scale " << c.scale << " key mode " << c.keyMode
            << " key " << c.key;
}

TEST(ArpScales, StepsFromTheNearestScaleNote)
{
    struct Case
    {
        int note, degree, scale, key, expected;
    };
    const Case cases[] = {
        // A tie goes to the scale note above the base.
        {61, 0, major, 0, 62},     {61, 1, major, 0, 64},  {60, 0, major, 2, 61}, {64, 0, minor, 0, 65},
        {66, 0, pentMin, 0, 67},   {64, 2, minor, 0, 68},  {67, 2, minor, 0, 70}, {62, -3, minor, 0, 56},
        {60, 0, chromatic, 7, 60}, {0, -8, minor, 0, -14},
    };
    for (const auto& c : cases)
        EXPECT_EQ(noteForScaleStepNearest(c.note, c.degree, c.scale, c.key), c.expected)
            << "note " << c.note << " degree " << c.degree << " scale " << c.scale << " key " << c.key;
}
} // namespace

namespace
{
class ArpChoices : public vf::test::ProcessorFixture
{
};

TEST_F(ArpChoices, ParameterChoicesIndexTheTables)
{
    auto* scale = dynamic_cast<ChoiceParameter*>(processor.parameters.getParameter("seq_scale"));
    ASSERT_NE(scale, nullptr);
    ASSERT_EQ(scale->choices.size(), (int) arpScales.size());
    for (size_t i = 0; i < arpScales.size(); ++i)
        EXPECT_EQ(scale->choices[(int) i], arpScales[i].name);

    auto* rate = dynamic_cast<ChoiceParameter*>(processor.parameters.getParameter("arp_rate"));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->choices.size(), (int) arpRateSteps.size());
}
} // namespace
