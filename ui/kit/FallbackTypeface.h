#pragma once

#include "ui/kit/FontCharacterMap.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A typeface that draws each character with the first of its faces that has it, so a text in any
    mix of scripts keeps every character (JUCE 7 draws a character its typeface lacks as nothing, or
    drops it). The first face is the main one: its name, style and line metrics are the typeface's.
    A later face's glyphs are scaled so that its capital H stands as tall as the main face's, and
    sit on the same baseline. Kerning applies within each run of characters that one face draws. */
class FallbackTypeface : public juce::Typeface
{
public:
    struct Face
    {
        juce::Typeface::Ptr typeface;
        const FontCharacterMap* characters; // outlives the typeface (the fonts' maps are static)
    };

    /** faces: the main face first; none may be null. */
    explicit FallbackTypeface(std::vector<Face> faces);

    /** The index of the face that draws a character: the first that has it, else the main face. */
    size_t faceFor(juce::juce_wchar c) const;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth(const juce::String& text) override;
    void getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph(int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph(int glyphNumber, const juce::AffineTransform& transform,
                                          float fontHeight) override;
    bool isHinted() const override;

private:
    struct Member
    {
        Face face;
        float scale; // of its glyphs, relative to the main face
    };

    /** The member and its own glyph number for a glyph number this typeface gave out. */
    std::pair<const Member*, int> decode(int glyphNumber) const;

    std::vector<Member> members;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FallbackTypeface)
};
