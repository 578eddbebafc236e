#include "records/StateBlob.h"

#include <limits>

namespace
{
constexpr uint32_t blobMagic = 0x21324356; // "VC2!" read little-endian

// XML's name characters: what may start a name, and what may follow.
bool isXmlNameStart(juce::juce_wchar c) noexcept
{
    return c == ':' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xc0 && c <= 0xd6) ||
           (c >= 0xd8 && c <= 0xf6) || (c >= 0xf8 && c <= 0x2ff) || (c >= 0x370 && c <= 0x37d) ||
           (c >= 0x37f && c <= 0x1fff) || (c >= 0x200c && c <= 0x200d) || (c >= 0x2070 && c <= 0x218f) ||
           (c >= 0x2c00 && c <= 0x2fef) || (c >= 0x3001 && c <= 0xd7ff) || (c >= 0xf900 && c <= 0xfdcf) ||
           (c >= 0xfdf0 && c <= 0xfffd) || (c >= 0x10000 && c <= 0xeffff);
}

bool isXmlNameChar(juce::juce_wchar c) noexcept
{
    return isXmlNameStart(c) || c == '-' || c == '.' || c == 0xb7 || (c >= '0' && c <= '9') ||
           (c >= 0x300 && c <= 0x36f) || (c >= 0x203f && c <= 0x2040);
}

// One pass over the tags, quoted attribute values skipped:
// - an upper bound of the element nesting: opening tags count up, closing and empty-element tags
//   down, so text can only look deeper than it parses;
// - the number of elements and of each element's attributes, so that a small text cannot make the
//   parser and every reader after it walk hundreds of thousands of nodes;
// - every element and attribute name is an XML name. The framework's parser takes any run of
//   letters, digits and "_-:." inside a tag as a name (a digit first, for one), which its element
//   rejects only in a debug check; such a document is refused here instead. Declarations,
//   comments and instructions ("<!", "<?") are skipped to their ">".
bool tagsAreSound(const juce::String& text)
{
    int depth = 0, elements = 0, attributes = 0;
    bool inTag = false, inMarkup = false, inName = false;
    juce::juce_wchar quote = 0, previous = 0;
    auto nameContinues = [&inName](juce::juce_wchar c)
    {
        const bool nameChar =
            juce::CharacterFunctions::isLetterOrDigit(c) || c == '_' || c == '-' || c == ':' || c == '.';
        const bool wasInName = inName;
        inName = nameChar;
        return !nameChar || (wasInName ? isXmlNameChar(c) : isXmlNameStart(c));
    };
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
            inMarkup = inName = false;
        }
        else if (previous == '<')
        {
            if (c == '?' || c == '!')
                inMarkup = true;
            else if (c == '/')
                --depth;
            else if (++depth > maxXmlNesting || ++elements > maxXmlElements || !nameContinues(c))
                return false;
            attributes = 0;
        }
        else if (inTag && (c == '"' || c == '\''))
        {
            quote = c;
            inName = false;
            if (!inMarkup && ++attributes > maxXmlAttributes)
                return false;
        }
        else if (c == '>')
        {
            inTag = inMarkup = inName = false;
            if (previous == '/')
                --depth;
        }
        else if (inTag && !inMarkup && !nameContinues(c))
        {
            return false;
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
    if (!isValidUtf8(text.toRawUTF8()) || !tagsAreSound(text) || !hasNoInstructions(text))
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
