#include "FuzzSupport.h"

#include "platform/Environment.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace vf::fuzz
{
void initialiseProcess()
{
    static const bool done = []
    {
        // Deliberately never destroyed (the fuzzer leaves through exit() from any thread), but
        // kept reachable so the leak checker does not report it.
        static auto* juceInit = new juce::ScopedJuceInitialiser_GUI();
        (void) juceInit;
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
