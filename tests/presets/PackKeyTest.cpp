/*
 * Checks the pack key two ways. buildPackKey must assemble exactly the test key. The built plugin
 * module, found inside the bundle at the platform's path, must not contain that key as raw bytes
 * or as a run of lowercase or uppercase hex.
 */
#include "presets/PackKey.h"
#include "PackTestKey.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
TEST(PackKey, AssemblesTheConfiguredKey)
{
    std::uint8_t key[packKeySize] = {};
    buildPackKey(key);
    EXPECT_EQ(std::memcmp(key, packTestKey, packKeySize), 0);
}

TEST(PackKey, TheBuiltModuleNeverHoldsTheKeyWhole)
{
    const auto bundle = vf::test::pluginBundle();
#if JUCE_WINDOWS
    const auto module = bundle.getChildFile("Contents").getChildFile("x86_64-win").getChildFile(bundle.getFileName());
#else
    const auto module = bundle.getChildFile("Contents")
                            .getChildFile("x86_64-linux")
                            .getChildFile(bundle.getFileNameWithoutExtension() + ".so");
#endif
    juce::MemoryBlock image;
    ASSERT_TRUE(module.loadFileAsData(image)) << module.getFullPathName();
    // A size floor, so that loading some tiny wrong file cannot make every absence check pass
    // trivially.
    ASSERT_GT(image.getSize(), 1000000u);
    const auto* begin = static_cast<const char*>(image.getData());
    const auto* end = begin + image.getSize();

    auto contains = [&](const std::string& needle)
    { return std::search(begin, end, std::boyer_moore_searcher(needle.begin(), needle.end())) != end; };
    const std::string raw(reinterpret_cast<const char*>(packTestKey), packKeySize);
    // A group size of 0 gives the hex digits with no separators, the form a plain text dump would
    // show.
    const auto hex = juce::String::toHexString(packTestKey, static_cast<int>(packKeySize), 0).toStdString();

    EXPECT_FALSE(contains(raw));
    EXPECT_FALSE(contains(hex));
    EXPECT_FALSE(contains(juce::String(hex).toUpperCase().toStdString()));
    // The search itself works: the module's own name is in there.
    EXPECT_TRUE(contains("VIREN FLUX"));
}
} // namespace
