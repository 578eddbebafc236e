/*
 * Merges several typefaces into one. The constructor measures each face's capital H against the
 * main face's to get a scale. getGlyphPositions splits text into runs that one face draws and asks
 * that face for glyphs and offsets. The outline and edge-table calls take those glyph numbers
 * apart again to reach the face and its own glyph. Glyph numbers from faces after the first carry
 * the face index in their top bits, so the drawing methods expect numbers that came from
 * getGlyphPositions. Line metrics and hinting come from the main face alone.
 */
#include "ui/kit/FallbackTypeface.h"

namespace
{
// A later face's glyph numbers carry its index above the bits any face's own numbers use (glyph
// indices below 65536, or character codes below 0x110000).
constexpr int faceShift = 24;
// Keeps the low 24 bits. For example, face 2's glyph 300 becomes (2 << 24) | 300 = 33554732, and
// decode gives back face 2 and glyph 300.
constexpr int glyphMask = (1 << faceShift) - 1;

// Height of the outline of 'H' in the face's own units. It is 0 when the face gives other than one
// glyph for it or has no outline, and then the constructor falls back to a scale of 1.
float capitalHeight(juce::Typeface& typeface)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions("H", glyphs, offsets);
    juce::Path outline;
    if (glyphs.size() != 1 || !typeface.getOutlineForGlyph(glyphs[0], outline))
        return 0.0f;
    return outline.getBounds().getHeight();
}
} // namespace

FallbackTypeface::FallbackTypeface(std::vector<Face> faces) :
    juce::Typeface(faces.front().typeface->getName(), faces.front().typeface->getStyle())
{
    // With at most 127 faces, an index shifted by 24 stays within a positive int: 127 << 24 =
    // 2130706432.
    jassert(faces.size() < 128);
    const float mainHeight = capitalHeight(*faces.front().typeface);
    for (auto& face : faces)
    {
        const float height = capitalHeight(*face.typeface);
        // Makes a later face's H as tall as the main one's: a main H of 0.7 and a fallback H of
        // 0.5 give a scale of 1.4. The main face gets 1, since both heights are its own.
        members.push_back({face, mainHeight > 0.0f && height > 0.0f ? mainHeight / height : 1.0f});
    }
}

size_t FallbackTypeface::faceFor(juce::juce_wchar c) const
{
    // Faces without a map are never picked here. A character that no map holds goes to face 0.
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].face.characters != nullptr && members[i].face.characters->contains(c))
            return i;
    return 0;
}

float FallbackTypeface::getAscent() const
{
    return members.front().face.typeface->getAscent();
}

float FallbackTypeface::getDescent() const
{
    return members.front().face.typeface->getDescent();
}

float FallbackTypeface::getHeightToPointsFactor() const
{
    return members.front().face.typeface->getHeightToPointsFactor();
}

float FallbackTypeface::getStringWidth(const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions(text, glyphs, offsets);
    return offsets.isEmpty() ? 0.0f : offsets.getLast();
}

void FallbackTypeface::getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs,
                                         juce::Array<float>& xOffsets)
{
    xOffsets.add(0.0f);
    float x = 0.0f;
    juce::Array<int> runGlyphs;
    juce::Array<float> runOffsets;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        // The longest run of characters that one face draws.
        const auto start = p;
        const auto index = faceFor(*p);
        // The run ends at the first character that another face draws.
        while (!p.isEmpty() && faceFor(*p) == index)
            ++p;

        const auto& member = members[index];
        runGlyphs.clearQuick();
        runOffsets.clearQuick();
        // The whole run goes to its face as one string, so kerning inside it is kept. The run's
        // offsets start again at 0, so they are shifted by x and scaled below.
        member.face.typeface->getGlyphPositions(juce::String(start, p), runGlyphs, runOffsets);
        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            // Main-face glyphs pass through unchanged. Other faces' glyphs get their face index in
            // the top bits and their own number masked to 24 bits.
            glyphs.add(index == 0 ? runGlyphs[i] : ((int) index << faceShift) | (runGlyphs[i] & glyphMask));
            xOffsets.add(x + runOffsets[i + 1] * member.scale);
        }
        if (!runOffsets.isEmpty())
            x += runOffsets.getLast() * member.scale;
    }
}

std::pair<const FallbackTypeface::Member*, int> FallbackTypeface::decode(int glyphNumber) const
{
    // Negative numbers and main-face numbers give index 0. An index past the last face is treated
    // the same way and passes the number through unchanged.
    const auto index = glyphNumber < 0 ? 0 : (size_t) (glyphNumber >> faceShift);
    if (index == 0 || index >= members.size())
        return {&members.front(), glyphNumber};
    return {&members[index], glyphNumber & glyphMask};
}

bool FallbackTypeface::getOutlineForGlyph(int glyphNumber, juce::Path& path)
{
    const auto [member, glyph] = decode(glyphNumber);
    if (!member->face.typeface->getOutlineForGlyph(glyph, path))
        return false;
    // Scaling about the origin keeps y = 0 in place, so a scaled glyph keeps its baseline.
    if (member->scale != 1.0f)
        path.applyTransform(juce::AffineTransform::scale(member->scale));
    return true;
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph(int glyphNumber, const juce::AffineTransform& transform,
                                                        float fontHeight)
{
    const auto [member, glyph] = decode(glyphNumber);
    if (member->scale == 1.0f)
        return member->face.typeface->getEdgeTableForGlyph(glyph, transform, fontHeight);
    // The face's scale is applied before the caller's transform, and the font height is scaled by
    // the same factor.
    return member->face.typeface->getEdgeTableForGlyph(
        glyph, juce::AffineTransform::scale(member->scale).followedBy(transform), fontHeight * member->scale);
}

bool FallbackTypeface::isHinted() const
{
    return members.front().face.typeface->isHinted();
}
