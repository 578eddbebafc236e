/*
 * Builds a display copy of a string one code point at a time, dropping bidi marks and C1 controls,
 * turning other controls into spaces and stopping at maxChars kept.
 */
#include "ui/kit/DrawableText.h"

namespace vf::ui
{
namespace
{
bool isBidiControl(juce::juce_wchar c)
{
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}
} // namespace

juce::String drawableText(const juce::String& text, int maxChars)
{
    juce::String out;
    // Each kept character takes at most 4 UTF-8 bytes, but never more than the input's bytes, plus
    // one for the terminator.
    out.preallocateBytes((size_t) juce::jmin(text.getNumBytesAsUTF8(), (size_t) juce::jmax(0, maxChars) * 4) + 1);
    int kept = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty() && kept < maxChars;)
    {
        const auto c = p.getAndAdvance();
        // Dropped characters do not count toward maxChars; controls below 0x20 are kept as spaces
        // and do count.
        if (isBidiControl(c) || (c >= 0x7f && c < 0xa0))
            continue;
        out << juce::String::charToString(c < 0x20 ? (juce::juce_wchar) ' ' : c);
        ++kept;
    }
    return out;
}
} // namespace vf::ui
