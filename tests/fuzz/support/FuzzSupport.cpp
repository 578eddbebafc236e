#include "FuzzSupport.h"

#include "platform/Environment.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace vf::fuzz
{
void initialiseProcess()
{
    static const bool done = []
    {
        // Kept reachable, so the leak checker does not report it, and shut down when the fuzzer
        // leaves through exit(): before JUCE's own static holders go, which would otherwise find
        // their objects still alive. Only the message thread may shut JUCE down; an exit from
        // another thread leaves it as it is.
        static auto* juceInit = new juce::ScopedJuceInitialiser_GUI();
        std::atexit(
            []
            {
                const auto* mm = juce::MessageManager::getInstanceWithoutCreating();
                if (mm != nullptr && mm->isThisTheMessageThread())
                {
                    delete juceInit;
                    juceInit = nullptr;
                }
            });
        const auto home = juce::File::createTempFile("vf-fuzz-home");
        home.createDirectory();
        vf::platform::setEnvironmentVariable("HOME", home.getFullPathName());
        vf::platform::setEnvironmentVariable("XDG_RUNTIME_DIR", home.getFullPathName());
        return true;
    }();
    (void) done;
}

void fail(const char* what)
{
    std::fprintf(stderr, "invariant failed: %s\n", what);
    std::abort();
}
} // namespace vf::fuzz
