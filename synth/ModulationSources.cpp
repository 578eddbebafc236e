/*
 * Names the 27 modulation sources in index order and maps names to indices and back. sourceNames
 * must stay aligned with the modSource constants, since both the editor and the stored rows rely
 * on that order.
 */
#include "synth/ModulationSources.h"

namespace vf::synth
{
namespace
{
const char* const sourceNames[modSource::count] = {
    "ENV2", "ENV3",      "ENV4",       "ENV5",       "ENV6",      "LFO1",        "LFO2",
    "LFO3", "LFO4",      "LFO5",       "LFO6",       "LFO7",      "LFO8",        "RND1",
    "RND2", "MACRO1",    "MACRO2",     "MACRO3",     "MACRO4",    "VELOCITY",    "RELEASE VELOCITY",
    "KEY",  "MOD WHEEL", "PITCH BEND", "AFTERTOUCH", "MPE SLIDE", "MPE PRESSURE"};
} // namespace

juce::StringArray modSourceNames()
{
    return juce::StringArray(sourceNames, modSource::count);
}

int modSourceIndex(const juce::String& name)
{
    // A linear search over the 27 names. The first exact match wins, and an unknown or differently
    // cased name gives -1.
    for (int i = 0; i < modSource::count; ++i)
        if (name == sourceNames[i])
            return i;
    return -1;
}
} // namespace vf::synth
