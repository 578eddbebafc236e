#include "ui/kit/OmbrivaleTheme.h"

#include "FontResources.h"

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

juce::Typeface::Ptr typefaceFromResource(const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor(data, (size_t) size);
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
    struct Load
    {
        juce::Typeface::Ptr& slot;
        const char* data;
        int size;
    };
    const Load loads[] = {
        {sansTypeface(), FontResources::NotoSansJPSubset_ttf, FontResources::NotoSansJPSubset_ttfSize},
        {sansBoldTypeface(), FontResources::NotoSansJPBoldSubset_ttf, FontResources::NotoSansJPBoldSubset_ttfSize},
        {monoTypeface(), FontResources::JetBrainsMonoRegular_ttf, FontResources::JetBrainsMonoRegular_ttfSize},
        {monoBoldTypeface(), FontResources::JetBrainsMonoBoldSubset_ttf,
         FontResources::JetBrainsMonoBoldSubset_ttfSize},
    };
    for (const auto& load : loads)
    {
        if (releaser == nullptr)
            releaser = new detail::TypefaceReleaser();
        load.slot = typefaceFromResource(load.data, load.size);
    }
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
    if (releaser == this)
        releaser = nullptr;
}
} // namespace detail
} // namespace OmbrivaleTheme
