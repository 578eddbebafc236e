// Any deciphered preset document: the reader must neither crash nor accept a document whose
// presets do not come back the same through the writer.
#include "FuzzSupport.h"

#include "presets/PresetDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vf::fuzz::initialiseProcess();
    // A payload's text reaches the reader only as whole UTF-8 sequences (the payload reader
    // refuses the rest).
    const auto* text = reinterpret_cast<const char*>(data);
    if (!juce::CharPointer_UTF8::isValidString(text, (int) size))
        return 0;
    PresetPack pack;
    if (!parsePresetXml(juce::String::fromUTF8(text, (int) size), pack))
        return 0;

    const auto written = buildPresetXml(pack);
    PresetPack again;
    VF_FUZZ_CHECK(parsePresetXml(written, again));
    VF_FUZZ_CHECK(buildPresetXml(again) == written);
    return 0;
}
