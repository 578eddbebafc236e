/*
 * Swaps HOME and XDG_RUNTIME_DIR for a temporary folder with a run subfolder, and keeps the old
 * values to put back on destruction.
 */
#include "support/TestEnvironment.h"

#include "platform/Environment.h"

namespace vf::test
{
namespace
{
juce::String getEnv(const char* name)
{
    return vf::platform::getEnvironmentVariable(name);
}

void setEnv(const char* name, const juce::String& value)
{
    vf::platform::setEnvironmentVariable(name, value);
}
} // namespace

ScopedTemporaryHome::ScopedTemporaryHome() :
    home(juce::File::createTempFile("vf-home")), oldHome(getEnv("HOME")), oldRuntime(getEnv("XDG_RUNTIME_DIR"))
{
    home.createDirectory();
    home.getChildFile("run").createDirectory();
    setEnv("HOME", home.getFullPathName());
    setEnv("XDG_RUNTIME_DIR", home.getChildFile("run").getFullPathName());
}

ScopedTemporaryHome::~ScopedTemporaryHome()
{
    setEnv("HOME", oldHome);
    setEnv("XDG_RUNTIME_DIR", oldRuntime);
    // The variables are restored before the folder is deleted, so neither points at a missing
    // path.
    home.deleteRecursively();
}
} // namespace vf::test
