/*
 * Checks on Linux how temporaryFolder picks and prepares its folder from XDG_RUNTIME_DIR,
 * XDG_CACHE_HOME and the home folder, always appending "VIREN FLUX". Each case sets both
 * variables, then expects the exact path, a directory and mode 0700. The fixture restores
 * XDG_CACHE_HOME after each test.
 */
#include "platform/TempFolder.h"
#include "platform/Environment.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
#include <sys/stat.h>

namespace
{
// Returns the permission bits, including setuid, setgid and sticky, or -1 when stat fails, so a
// missing path never equals 0700.
int permissions(const juce::File& f)
{
    struct stat info;
    return ::stat(f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

class TempFolderTest : public ::testing::Test
{
protected:
    vf::test::ScopedTemporaryHome home;
    // Read when the fixture is built, before any case changes it, so the destructor can put it
    // back.
    juce::String oldCache = vf::platform::getEnvironmentVariable("XDG_CACHE_HOME");

    ~TempFolderTest() override { vf::platform::setEnvironmentVariable("XDG_CACHE_HOME", oldCache); }
};

TEST_F(TempFolderTest, APrivateFolderOfTheUsersOwn)
{
    const auto root = home.folder();
    struct Case
    {
        const char* what;
        juce::String runtime, cache;
        juce::File expected;
    };
    // Cases run in order in one home: "gone" is never created, so it falls through to c2, and
    // relative values are treated as unset.
    const Case cases[] = {
        {"the runtime folder", root.getChildFile("run").getFullPathName(), {}, root.getChildFile("run/VIREN FLUX")},
        {"no runtime folder: the cache folder",
         {},
         root.getChildFile("c1").getFullPathName(),
         root.getChildFile("c1/VIREN FLUX")},
        {"a runtime folder that does not exist", root.getChildFile("gone").getFullPathName(),
         root.getChildFile("c2").getFullPathName(), root.getChildFile("c2/VIREN FLUX")},
        {"relative paths count as unset", "run", "cache", root.getChildFile(".cache/VIREN FLUX")},
        {"no cache folder set: the one in the home folder", {}, {}, root.getChildFile(".cache/VIREN FLUX")},
    };
    for (const auto& c : cases)
    {
        vf::platform::setEnvironmentVariable("XDG_RUNTIME_DIR", c.runtime);
        vf::platform::setEnvironmentVariable("XDG_CACHE_HOME", c.cache);
        const auto folder = vf::platform::temporaryFolder();
        EXPECT_EQ(folder, c.expected) << c.what;
        EXPECT_TRUE(folder.isDirectory()) << c.what;
        EXPECT_EQ(permissions(folder), 0700) << c.what;
    }
    // A cache folder made on the way is private too.
    EXPECT_EQ(permissions(root.getChildFile("c1")), 0700);
}

TEST_F(TempFolderTest, AnOlderWiderFolderIsMadePrivateAndItsParentLeftAlone)
{
    const auto parent = home.folder().getChildFile("run");
    const auto folder = parent.getChildFile("VIREN FLUX");
    ASSERT_TRUE(folder.createDirectory());
    // The folder starts wider than 0700 and the parent at 0751, so only the folder's mode should
    // change.
    ASSERT_EQ(::chmod(folder.getFullPathName().toRawUTF8(), 0755), 0);
    ASSERT_EQ(::chmod(parent.getFullPathName().toRawUTF8(), 0751), 0);

    EXPECT_EQ(vf::platform::temporaryFolder(), folder);
    EXPECT_EQ(permissions(folder), 0700);
    EXPECT_EQ(permissions(parent), 0751);
}

TEST_F(TempFolderTest, AFileInTheWayGivesNoFolder)
{
    // Makes a plain file where the folder would go.
    ASSERT_TRUE(home.folder().getChildFile("run/VIREN FLUX").create());
    EXPECT_EQ(vf::platform::temporaryFolder(), juce::File());
}
} // namespace
#endif
