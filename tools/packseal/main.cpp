// Seals a readable preset document into a preset pack, as the module would write it:
//     vf_packseal SOURCE.xml OUT.vflux
// Runs at build time on the factory pack source; refuses a document the module would not read.

#include "presets/PresetDocument.h"
#include "presets/PresetPackData.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace
{
juce::File fileArgument(const char* argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(juce::CharPointer_UTF8(argument)));
}

int fail(const juce::String& message)
{
    std::cerr << "vf_packseal: " << message << std::endl;
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: vf_packseal SOURCE.xml OUT.vflux" << std::endl;
        return 2;
    }
    const auto source = fileArgument(argv[1]);
    const auto target = fileArgument(argv[2]);

    if (!source.existsAsFile())
        return fail("no file " + source.getFullPathName());

    PresetPack pack;
    if (!parsePresetXml(source.loadFileAsString(), pack))
        return fail(source.getFullPathName() + " is not a valid preset document");

    std::vector<std::uint8_t> bytes;
    if (!tryBuildPackData(pack, bytes))
        return fail("the system random generator failed");

    PresetPack check;
    if (parsePackData(bytes, check) != presetRead || check.presets.size() != pack.presets.size())
        return fail("the sealed pack does not read back");

    if (!writePresetFile(target, bytes))
        return fail("cannot write " + target.getFullPathName());

    std::cout << "vf_packseal: " << pack.presets.size() << " presets, " << bytes.size() << " bytes" << std::endl;
    return 0;
}
