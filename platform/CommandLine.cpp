/*
 * Collects the arguments after the program's own name: on Windows from the wide command line,
 * leaving argc and argv unused; elsewhere by decoding argv as UTF-8.
 */
#include "platform/CommandLine.h"

#if defined(_WIN32)
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#endif

namespace vf::platform
{
juce::StringArray commandLineArguments(int argc, const char* const* argv)
{
    juce::StringArray arguments;
#if defined(_WIN32)
    juce::ignoreUnused(argc, argv);
    int count = 0;
    if (auto** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count))
    {
        using Utf16 = juce::CharPointer_UTF16;
        // Index 0 holds the program name, so reading starts at 1; a failed parse leaves the list
        // empty.
        for (int i = 1; i < count; ++i)
            arguments.add(juce::String(Utf16(reinterpret_cast<const Utf16::CharType*>(wide[i]))));
        ::LocalFree(wide);
    }
#else
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::String(juce::CharPointer_UTF8(argv[i])));
#endif
    return arguments;
}
} // namespace vf::platform
