#include "ui/kit/OmbrivaleTheme.h"

#include "ui/kit/FallbackTypeface.h"

#include "FontResources.h"

#include <map>
#include <optional>

namespace OmbrivaleTheme
{
namespace
{
// The one releaser alive, if any; it forgets itself when JUCE deletes it at shutdown.
detail::TypefaceReleaser* releaser = nullptr;

float clampedHeight(float height)
{
    return juce::jmax(height, 10.0f);
}

/** One embedded font: its bytes, and the characters it has (read on the first load only). */
struct EmbeddedFont
{
    const char* data;
    int size;

    const FontCharacterMap& characters() const
    {
        // Keyed by the resource's address; message thread only, as every load.
        static std::map<const char*, FontCharacterMap> maps;
        auto found = maps.find(data);
        if (found == maps.end())
            found = maps.emplace(data, FontCharacterMap::read(data, (size_t) size)).first;
        return found->second;
    }

    FallbackTypeface::Face load() const
    {
        return {juce::Typeface::createSystemTypefaceFor(data, (size_t) size), &characters()};
    }
};

/** The six fonts as the system loaded them, shared by the slots of every panel until JUCE shuts
    down: each load takes its own copy of the font files (10 MB), which every open editor would
    otherwise hold once more. */
struct LoadedFonts
{
    FallbackTypeface::Face sans, sansBold, latin, latinBold, mono, monoBold;
};

std::optional<LoadedFonts>& loadedFonts()
{
    static std::optional<LoadedFonts> fonts;
    return fonts;
}
} // namespace

juce::Typeface::Ptr& sansTypeface()
{
    static juce::Typeface::Ptr slot;
    return slot;
}

juce::Typeface::Ptr& sansBoldTypeface()
{
    static juce::Typeface::Ptr slot;
    return slot;
}

juce::Typeface::Ptr& monoTypeface()
{
    static juce::Typeface::Ptr slot;
    return slot;
}

juce::Typeface::Ptr& monoBoldTypeface()
{
    static juce::Typeface::Ptr slot;
    return slot;
}

void loadPanelTypefaces()
{
    if (releaser == nullptr)
        releaser = new detail::TypefaceReleaser();

    if (!loadedFonts().has_value())
        loadedFonts() = LoadedFonts{
            EmbeddedFont{FontResources::NotoSansJPSubset_ttf, FontResources::NotoSansJPSubset_ttfSize}.load(),
            EmbeddedFont{FontResources::NotoSansJPBoldSubset_ttf, FontResources::NotoSansJPBoldSubset_ttfSize}.load(),
            EmbeddedFont{FontResources::NotoSansSubset_ttf, FontResources::NotoSansSubset_ttfSize}.load(),
            EmbeddedFont{FontResources::NotoSansBoldSubset_ttf, FontResources::NotoSansBoldSubset_ttfSize}.load(),
            EmbeddedFont{FontResources::JetBrainsMonoRegular_ttf, FontResources::JetBrainsMonoRegular_ttfSize}.load(),
            EmbeddedFont{FontResources::JetBrainsMonoBoldSubset_ttf, FontResources::JetBrainsMonoBoldSubset_ttfSize}
                .load()};
    const auto& [sans, sansBold, latin, latinBold, mono, monoBold] = *loadedFonts();

    // Users' own texts come in any script: the sans faces lack many Latin, Greek and Cyrillic
    // letters, which the proportional Latin faces draw in the same manner (the mono faces are the
    // last resort); the mono faces lack kana, kanji and Hangul, which the sans faces draw, and a
    // few letters only the Latin faces have. Each slot borrows from faces of its own weight.
    sansTypeface() = new FallbackTypeface({sans, latin, mono});
    sansBoldTypeface() = new FallbackTypeface({sansBold, latinBold, monoBold});
    monoTypeface() = new FallbackTypeface({mono, sans, latin});
    monoBoldTypeface() = new FallbackTypeface({monoBold, sansBold, latinBold});
}

juce::Font fontOf(const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font(typeface).withHeight(height);
}

juce::Font sans(float height)
{
    const float h = clampedHeight(height);
    if (sansTypeface() != nullptr)
        return fontOf(sansTypeface(), h);
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), h, juce::Font::plain);
}

juce::Font sansBold(float height)
{
    const float h = clampedHeight(height);
    if (sansBoldTypeface() != nullptr)
        return fontOf(sansBoldTypeface(), h);
    if (sansTypeface() != nullptr)
        return fontOf(sansTypeface(), h).boldened();
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), h, juce::Font::bold);
}

juce::Font mono(float height)
{
    const float h = clampedHeight(height);
    if (monoTypeface() != nullptr)
        return fontOf(monoTypeface(), h);
    return juce::Font("JetBrains Mono", h, juce::Font::plain);
}

juce::Font monoBold(float height)
{
    const float h = clampedHeight(height);
    if (monoBoldTypeface() != nullptr)
        return fontOf(monoBoldTypeface(), h);
    return mono(h).boldened();
}

float textWidth(const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat(text);
}

namespace detail
{
TypefaceReleaser* currentReleaser()
{
    return releaser;
}

TypefaceReleaser::~TypefaceReleaser()
{
    sansTypeface() = nullptr;
    sansBoldTypeface() = nullptr;
    monoTypeface() = nullptr;
    monoBoldTypeface() = nullptr;
    loadedFonts().reset();
    if (releaser == this)
        releaser = nullptr;
}
} // namespace detail
} // namespace OmbrivaleTheme
