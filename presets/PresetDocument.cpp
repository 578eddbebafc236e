#include "presets/PresetDocument.h"

#include "records/StateBlob.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
// Ten significant digits carry every float exactly.
juce::String formatValue(float value)
{
    return juce::String(static_cast<double>(value), 9, true);
}

// Text that is no number reads as 0. "nan", "inf" and numbers beyond a double, which the number
// reader lets through, count as no value at all, so the parameter keeps its default. Finite
// numbers beyond the float range saturate.
std::optional<float> parseValue(const juce::String& text)
{
    const auto value = text.getDoubleValue();
    if (!std::isfinite(value))
        return std::nullopt;
    constexpr auto largest = static_cast<double>(std::numeric_limits<float>::max());
    return static_cast<float>(juce::jlimit(-largest, largest, value));
}

// Drops text that sits beside elements, all the way down. The extra state lives in elements and
// attributes only, and the framework's single-line writer breaks on an element that follows text.
void dropMixedText(juce::XmlElement& element)
{
    bool hasElements = false;
    for (auto* child : element.getChildIterator())
    {
        if (!child->isTextElement())
        {
            hasElements = true;
            dropMixedText(*child);
        }
    }
    if (hasElements)
        element.deleteAllTextElements();
}

// The EXTRA element as one line without a declaration.
juce::String extraLine(const juce::XmlElement& extra)
{
    juce::XmlElement copy(extra);
    dropMixedText(copy);
    return copy.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// Tags compare without regard to letter case; attribute names compare exactly.
bool hasTag(const juce::XmlElement& element, const char* tag)
{
    return element.getTagName().equalsIgnoreCase(tag);
}
} // namespace

juce::String buildPresetXml(const PresetPack& pack)
{
    juce::XmlElement root("VFPack");
    if (pack.isPack)
        root.setAttribute("pack", "1");

    for (const auto& record : pack.presets)
    {
        auto* preset = root.createNewChildElement("VFPreset");
        preset->setAttribute("category", record.category);
        preset->setAttribute("name", record.name);
        if (record.description.isNotEmpty())
            preset->setAttribute("description", record.description);

        for (const auto& [id, value] : record.params)
        {
            auto* param = preset->createNewChildElement("Param");
            param->setAttribute("id", id);
            param->setAttribute("value", formatValue(value));
        }

        // Extra state that does not parse is left out rather than written as broken XML.
        if (record.extraXml.isNotEmpty())
            if (auto extra = parseBoundedXml(record.extraXml))
                preset->addChildElement(extra.release());
    }
    return root.toString();
}

bool parsePresetElement(const juce::XmlElement& element, PresetRecord& recordOut)
{
    if (!hasTag(element, "VFPreset"))
        return false;

    PresetRecord record;
    record.name = element.getStringAttribute("name");
    record.category = element.getStringAttribute("category");
    record.description = element.getStringAttribute("description");
    if (record.name.isEmpty())
        return false;

    for (const auto* child : element.getChildIterator())
    {
        if (hasTag(*child, "Param"))
        {
            const auto id = child->getStringAttribute("id");
            if (id.isEmpty() || !child->hasAttribute("value"))
                return false;
            if (const auto value = parseValue(child->getStringAttribute("value")))
                record.params[id] = *value;
        }
        else if (hasTag(*child, "EXTRA") && record.extraXml.isEmpty()) // the first one counts
        {
            record.extraXml = extraLine(*child);
        }
    }

    recordOut = std::move(record);
    return true;
}

bool parsePresetXml(const juce::String& text, PresetPack& packOut)
{
    // Text that the framework's parser cannot read safely reads as no document.
    const auto root = parseBoundedXml(text);
    if (root == nullptr)
        return false;

    PresetPack pack;
    if (hasTag(*root, "VFPreset"))
    {
        PresetRecord record;
        if (!parsePresetElement(*root, record))
            return false;
        pack.presets.push_back(std::move(record));
    }
    else if (hasTag(*root, "VFPack"))
    {
        pack.isPack = root->getStringAttribute("pack").getIntValue() != 0;
        for (const auto* child : root->getChildIterator())
        {
            // Text between the presets is not an element.
            if (child->isTextElement())
                continue;
            PresetRecord record;
            if (!parsePresetElement(*child, record))
                return false;
            pack.presets.push_back(std::move(record));
        }
    }

    if (pack.presets.empty())
        return false;
    packOut = std::move(pack);
    return true;
}
