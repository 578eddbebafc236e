#include "platform/Environment.h"

#include <gtest/gtest.h>

// The main of the test programs that open windows. When the test command runs them on several
// X displays at once, CTest hands each case one display as a resource ("id:d<number>,slots:1");
// the case then opens its windows there. Without such a resource the case uses $DISPLAY.
namespace
{
void useTheDisplayCTestGave()
{
    const auto given = vf::platform::getEnvironmentVariable("CTEST_RESOURCE_GROUP_0_DISPLAYS");
    const auto id = given.fromFirstOccurrenceOf("id:", false, false).upToFirstOccurrenceOf(",", false, false);
    const auto number = id.substring(1);
    if (id.startsWithChar('d') && number.isNotEmpty() && number.containsOnly("0123456789"))
        vf::platform::setEnvironmentVariable("DISPLAY", ":" + number);
}
} // namespace

int main(int argc, char** argv)
{
    useTheDisplayCTestGave();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
