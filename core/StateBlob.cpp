#include "core/StateBlob.h"

namespace
{
constexpr uint32_t blobMagic = 0x21324356; // "VC2!" read little-endian

// An upper bound of the element nesting: opening tags count up, closing and empty-element tags
// down, quoted attribute values are skipped, so text can only look deeper than it parses.
bool nestsWithin(const juce::String& text, int limit)
{
    int depth = 0;
    bool inTag = false;
    juce::juce_wchar quote = 0, previous = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '<')
        {
            inTag = true;
        }
        else if (previous == '<')
        {
            if (c == '/')
                --depth;
            else if (c != '?' && c != '!' && ++depth > limit)
                return false;
        }
        else if (inTag && (c == '"' || c == '\''))
        {
            quote = c;
        }
        else if (c == '>')
        {
            inTag = false;
            if (previous == '/')
                --depth;
        }
        previous = c;
    }
    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseBoundedXml(const juce::String& text)
{
    if (!nestsWithin(text, maxXmlNesting))
        return {};
    return juce::parseXML(text);
}

std::unique_ptr<juce::XmlElement> readStateBlob(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != blobMagic)
        return {};

    const auto* bytes = static_cast<const char*>(data);
    const auto length = (int32_t) juce::ByteOrder::littleEndianInt(bytes + 4);
    if (length <= 0)
        return {};

    return parseBoundedXml(juce::String::fromUTF8(bytes + 8, juce::jmin(sizeInBytes - 8, (int) length)));
}
