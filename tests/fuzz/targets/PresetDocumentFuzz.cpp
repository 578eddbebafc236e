// Any deciphered preset document: the reader must neither crash nor accept a document whose
// presets do not come back the same through the writer.
#include "FuzzSupport.h"

#include "presets/PresetDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vf::fuzz::initialiseProcess();
    // The bytes go in unchecked, as a payload's text does: the reader refuses what is not UTF-8.
    const auto* text = reinterpret_cast<const char*>(data);
    PresetPack pack;
    if (!parsePresetXml(juce::String::fromUTF8(text, (int) size), pack))
        return 0;

    const auto written = buildPresetXml(pack);
    PresetPack again;
    VF_FUZZ_CHECK(parsePresetXml(written, again));
    VF_FUZZ_CHECK(buildPresetXml(again) == written);
    return 0;
}
