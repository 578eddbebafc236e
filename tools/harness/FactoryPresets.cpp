/*
 * Builds host-state blobs for factory and user presets by running an in-process processor, and
 * converts between that processor's own state and the XML wrapper that JUCE's VST3 hosting stores.
 * factoryPack parses the embedded pack only once. presetState applies a preset, tags the state
 * with its reference and name, and wraps it through hostStateOf. pluginBlob removes that wrapping,
 * and exportPresetFile depends on it before handing the bytes back to a processor.
 */
#include "harness/FactoryPresets.h"

#include "FactoryPackData.h"
#include "core/VirenFluxProcessor.h"
#include "presets/PresetPackData.h"

namespace vf::harness
{
const PresetPack& factoryPack()
{
    // The lambda runs only on the first call; if parsing fails, the pack is reset to empty rather
    // than kept half-filled, so callers see no presets at all.
    static const PresetPack pack = []
    {
        PresetPack p;
        if (parsePackData(FactoryPackData::factory_vflux, FactoryPackData::factory_vfluxSize, p) != presetRead)
            p = {};
        return p;
    }();
    return pack;
}

int findFactoryPreset(const juce::String& name)
{
    const auto& presets = factoryPack().presets;
    // A linear scan, so when two presets share a name, the lower index is returned.
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return (int) i;
    return -1;
}

namespace
{
juce::MemoryBlock presetState(const PresetRecord& preset, const juce::String& ref)
{
    VirenFluxProcessor processor;
    processor.applyPresetValues(preset.params, preset.extraXml);
    // The current preset travels with the state, as after a load from the bank.
    processor.parameters.state.setProperty("vfPresetRef", ref, nullptr);
    processor.parameters.state.setProperty("vfPresetName", preset.name, nullptr);

    return hostStateOf(processor);
}
} // namespace

juce::MemoryBlock factoryPresetState(int index)
{
    const auto& presets = factoryPack().presets;
    // index must be a valid pack index; the check runs only in debug builds.
    jassert(index >= 0 && (std::size_t) index < presets.size());
    return presetState(presets[(std::size_t) index], "F:" + juce::String(index));
}

juce::MemoryBlock presetFileState(const juce::File& file)
{
    PresetPack pack;
    // An unreadable file gives an empty block, and so does a file that holds zero presets or more
    // than one.
    if (parsePackData(readPresetFile(file), pack) != presetRead || pack.presets.size() != 1)
        return {};
    return presetState(pack.presets.front(), "U:" + file.getFileName());
}

bool exportPresetFile(const juce::MemoryBlock& hostState, const juce::File& file)
{
    const auto blob = pluginBlob(hostState);
    // An empty blob means the host state held no component state, so no processor is made and no
    // file is written.
    if (blob.isEmpty())
        return false;
    VirenFluxProcessor processor;
    processor.setStateInformation(blob.getData(), (int) blob.getSize());
    return processor.presets.exportCurrentToFile(file);
}

juce::MemoryBlock hostStateOf(VirenFluxProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);

    // What JUCE's VST3 hosting keeps of an instance: the component's state bytes in its own XML.
    juce::XmlElement hostState("VST3PluginState");
    // The state is Base64-encoded so that binary bytes can sit inside the XML text; pluginBlob
    // decodes it again.
    hostState.createNewChildElement("IComponent")->addTextElement(blob.toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(hostState, state);
    return state;
}

juce::MemoryBlock pluginBlob(const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize());
    const auto* component = xml != nullptr ? xml->getChildByName("IComponent") : nullptr;
    juce::MemoryBlock bytes;
    // Fewer than 9 bytes leave no room for the header that the length is read from.
    if (component == nullptr || !bytes.fromBase64Encoding(component->getAllSubText()) || bytes.getSize() < 9)
        return {};
    // When the first four bytes match the marker, bytes 4 to 7 give N, and 9 + N bytes are kept,
    // dropping any trailer; N = 100 in a 140-byte buffer keeps 109. Otherwise the whole buffer is
    // kept, and jmin caps an N that would run past the end.
    const auto length = juce::ByteOrder::littleEndianInt(bytes.getData()) == 0x21324356
                            ? (size_t) juce::ByteOrder::littleEndianInt(static_cast<char*>(bytes.getData()) + 4)
                            : bytes.getSize();
    return juce::MemoryBlock(bytes.getData(), juce::jmin(bytes.getSize(), 9 + length));
}
} // namespace vf::harness
