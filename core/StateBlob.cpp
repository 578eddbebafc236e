#include "core/StateBlob.h"

#include <limits>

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

// No processing instruction but a leading XML declaration. The framework's parser never gets past
// one that is followed by text inside an element, and our documents carry none.
bool hasNoInstructions(const juce::String& text)
{
    const int first = text.indexOf("<?");
    if (first < 0)
        return true;
    return !text.substring(0, first).containsNonWhitespaceChars() && text.indexOf(first + 2, "<?") < 0;
}

// Whole UTF-8 sequences up to the first NUL or maxBytes. The framework's parser steps over a
// broken multi-byte sequence as if it were whole, past the end of the text.
bool isValidUtf8(const char* text, int maxBytes = std::numeric_limits<int>::max())
{
    return juce::CharPointer_UTF8::isValidString(text, maxBytes);
}
} // namespace

std::unique_ptr<juce::XmlElement> parseBoundedXml(const juce::String& text)
{
    if (!isValidUtf8(text.toRawUTF8()) || !nestsWithin(text, maxXmlNesting) || !hasNoInstructions(text))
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

    const int textBytes = juce::jmin(sizeInBytes - 8, (int) length);
    if (!isValidUtf8(bytes + 8, textBytes))
        return {};
    return parseBoundedXml(juce::String::fromUTF8(bytes + 8, textBytes));
}
