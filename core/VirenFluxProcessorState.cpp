#include "core/VirenFluxProcessor.h"
#include "records/ExtraStateXml.h"
#include "records/StateBlob.h"

#include <cmath>

// Saving and restoring the host state blob ("VC2!", the text length, the XML text and a zero byte,
// as the framework wraps an XML document), and the preset bank's three callbacks.

namespace
{
namespace ids
{
const juce::Identifier root{"VIREN_FLUX"}, params{"PARAMS"}, param{"P"}, id{"id"}, value{"v"}, version{"version"};
}

const juce::XmlElement* firstChildNamed(const juce::XmlElement& parent, juce::StringRef name)
{
    // Tags compare ignoring case (hasTagName would assert on a case-only difference).
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase(name))
            return child;
    return nullptr;
}

/** The normalised values of a PARAMS element: only given, finite values, the last one of an id
    winning. A value beyond 0..1 (an older build saved a switch so) reads as the nearer end, the
    value that sounded when it was saved, rather than the default. */
ParamValueMap readNormalisedValues(const juce::XmlElement* params)
{
    ParamValueMap values;
    if (params == nullptr)
        return values;

    for (const auto* p : params->getChildIterator())
    {
        if (!p->getTagName().equalsIgnoreCase(ids::param.toString()) || !p->hasAttribute(ids::value))
            continue;
        const double v = p->getDoubleAttribute(ids::value);
        if (std::isfinite(v))
            values[p->getStringAttribute(ids::id)] = (float) juce::jlimit(0.0, 1.0, v);
    }
    return values;
}
} // namespace

void VirenFluxProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // Saving and restoring are the message thread's work: a host that calls from its own thread
    // holds the message thread still meanwhile (the parameter tree's timer writes into the same
    // tree and calls its listeners there).
    const MessageThreadHold hold;
    juce::XmlElement root(ids::root);
    root.setAttribute(ids::version, "1");

    auto* params = root.createNewChildElement(ids::params.toString());
    for (auto* parameter : getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*>(parameter))
        {
            auto* p = params->createNewChildElement(ids::param.toString());
            p->setAttribute(ids::id, ranged->getParameterID());
            p->setAttribute(ids::value, (double) ranged->getValue());
        }

    if (const auto extra = writeExtraState(extraState); extra.isValid())
        if (auto xml = extra.createXml())
            root.addChildElement(xml.release());

    root.setAttribute("arpLock", presets.arpLock ? "1" : "0");
    if (parameters.state.hasProperty(VfPresets::vfPresetRef))
    {
        root.setAttribute(VfPresets::vfPresetRef, parameters.state[VfPresets::vfPresetRef].toString());
        root.setAttribute(VfPresets::vfPresetName, parameters.state[VfPresets::vfPresetName].toString());
    }

    copyXmlToBinary(root, destData);
}

void VirenFluxProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const MessageThreadHold hold;
    // A block that does not unwrap, parse and carry our root changes nothing.
    const auto root = readStateBlob(data, sizeInBytes);
    if (root == nullptr || !root->getTagName().equalsIgnoreCase(ids::root.toString()))
        return;

    const auto values = readNormalisedValues(firstChildNamed(*root, ids::params));
    setEveryParameter(
        [&values](const juce::RangedAudioParameter& p) -> std::optional<float>
        {
            if (const auto found = values.find(p.getParameterID()); found != values.end())
                return found->second;
            return std::nullopt;
        });

    presets.arpLock = root->getBoolAttribute("arpLock", false);

    const auto* extra = firstChildNamed(*root, "EXTRA");
    replaceExtraState(extra != nullptr ? treeFromXml(*extra) : juce::ValueTree());

    if (root->hasAttribute(VfPresets::vfPresetRef.toString()))
    {
        parameters.state.setProperty(VfPresets::vfPresetRef, root->getStringAttribute(VfPresets::vfPresetRef), nullptr);
        parameters.state.setProperty(VfPresets::vfPresetName, root->getStringAttribute(VfPresets::vfPresetName),
                                     nullptr);
    }
    else
    {
        parameters.state.removeProperty(VfPresets::vfPresetRef, nullptr);
        parameters.state.removeProperty(VfPresets::vfPresetName, nullptr);
    }

    if (presets.onChange)
        presets.onChange();
}

void VirenFluxProcessor::setEveryParameter(
    const std::function<std::optional<float>(const juce::RangedAudioParameter&)>& valueFor)
{
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            ranged->setValueNotifyingHost(valueFor(*ranged).value_or(ranged->getDefaultValue()));
}

void VirenFluxProcessor::replaceExtraState(const juce::ValueTree& tree)
{
    // Move-assigned into the one record, which the editor's views hold references into.
    extraState = readExtraState(tree);
    updateWavetables(tableRate > 0.0 ? tableRate : 48000.0);
    compileModulation();
}

// The preset bank's callbacks.

void VirenFluxProcessor::applyPresetValues(const ParamValueMap& values, const juce::String& extraXml)
{
    // Plain values snap to the range and its steps; a missing id or a non-finite value takes the default.
    setEveryParameter(
        [&values](const juce::RangedAudioParameter& p) -> std::optional<float>
        {
            const auto found = values.find(p.getParameterID());
            if (found == values.end() || !std::isfinite(found->second))
                return std::nullopt;
            return p.convertTo0to1(found->second);
        });

    const auto xml = parseBoundedXml(extraXml);
    replaceExtraState(xml != nullptr ? treeFromXml(*xml) : juce::ValueTree());
}

juce::String VirenFluxProcessor::extraStateAsXml() const
{
    return writeExtraStateLine(extraState);
}

bool VirenFluxProcessor::wavetableMissingQuery() const
{
    return isWavetableMissing();
}
