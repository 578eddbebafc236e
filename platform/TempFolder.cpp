#include "platform/TempFolder.h"

#include "platform/Environment.h"

#if JUCE_LINUX || JUCE_BSD
#include <sys/stat.h>
#endif

namespace vf::platform
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
juce::File absoluteFolderFromEnvironment(const char* name)
{
    const auto value = getEnvironmentVariable(name);
    return juce::File::isAbsolutePath(value) ? juce::File(value) : juce::File();
}

// Creates a missing folder and its missing parents with owner-only rights; existing folders
// above it are left as they are.
bool createPrivateFolder(const juce::File& folder)
{
    if (folder.isDirectory())
        return true;
    const auto parent = folder.getParentDirectory();
    if (folder.exists() || parent == folder || !createPrivateFolder(parent))
        return false;
    return ::mkdir(folder.getFullPathName().toRawUTF8(), S_IRWXU) == 0 || folder.isDirectory();
}
} // namespace

juce::File temporaryFolder()
{
    auto base = absoluteFolderFromEnvironment("XDG_RUNTIME_DIR");
    if (!base.isDirectory())
    {
        base = absoluteFolderFromEnvironment("XDG_CACHE_HOME");
        if (base == juce::File())
        {
            const auto home = absoluteFolderFromEnvironment("HOME");
            if (home == juce::File())
                return {};
            base = home.getChildFile(".cache");
        }
    }

    const auto folder = base.getChildFile("VIREN FLUX");
    // An older copy of the folder may have been made with wider rights: make it private too.
    if (!createPrivateFolder(folder) || ::chmod(folder.getFullPathName().toRawUTF8(), S_IRWXU) != 0)
        return {};
    return folder;
}
#else
juce::File temporaryFolder()
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory);
    return folder.isDirectory() || folder.createDirectory() ? folder : juce::File();
}
#endif
} // namespace vf::platform
