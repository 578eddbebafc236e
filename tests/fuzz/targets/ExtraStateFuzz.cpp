// Any EXTRA element a state or a preset may carry: the reader must neither crash nor produce a
// record that does not survive its own writer unchanged.
#include "FuzzSupport.h"

#include "records/ExtraStateXml.h"
#include "records/StateBlob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vf::fuzz::initialiseProcess();
    // Both callers hand over an element that came through the bounded XML reader, from text
    // checked to be whole UTF-8 sequences.
    const auto* text = reinterpret_cast<const char*>(data);
    if (!juce::CharPointer_UTF8::isValidString(text, (int) size))
        return 0;
    const auto xml = parseBoundedXml(juce::String::fromUTF8(text, (int) size));
    if (xml == nullptr)
        return 0;

    const ExtraState first = readExtraState(treeFromXml(*xml));
    const ExtraState again = readExtraState(writeExtraState(first));
    VF_FUZZ_CHECK(again == first);
    return 0;
}
