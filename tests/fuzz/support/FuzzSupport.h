#pragma once

#include <cstdlib>

namespace vf::fuzz
{
/** Once per process: JUCE initialised and HOME / XDG_RUNTIME_DIR pointed at a fresh temporary
    folder, so a fuzz run never reads or writes the real user's presets or settings. */
void initialiseProcess();

/** Stops the run with a crash report when an invariant fails, as a sanitizer finding would. */
[[noreturn]] void fail(const char* what);
} // namespace vf::fuzz

#define VF_FUZZ_CHECK(condition)                                                                                       \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
            vf::fuzz::fail(#condition);                                                                                \
    } while (false)
