#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The editor's colours and type: the palette, the page accent colours, the four process-wide
    typeface slots filled from the fonts compiled into the module, and the font getters every
    painter uses. Message thread only. */
namespace OmbrivaleTheme
{
// Palette.
const juce::Colour bgDeep{0xff06090c};
const juce::Colour textDisabled{0xff5d6570};
const juce::Colour violet{0xffa78bfa};
const juce::Colour textDim{0xff8a8890};
const juce::Colour textSoft{0xffc8c4cf};
const juce::Colour azure{0xff378add};
const juce::Colour nameText{0xffeef4fb};
const juce::Colour cyan{0xff36d6e7};
const juce::Colour rim{0xff2d353f};
const juce::Colour lime{0xffc5f636};
const juce::Colour toggleTrack{0xff3c4a5c};
const juce::Colour menuBackground{0xff0d1218};
const juce::Colour outline{0xff2a2e33};
const juce::Colour fieldBackground{0xff14181e};

/** One accent per page of the main panel, by tab index: OSC, FILTER, ENV, LFO, MOD, FX, PLAY,
    ARP / SEQ. */
const std::array<juce::Colour, 8> pageAccentColours{
    juce::Colour(0xffc5f636), juce::Colour(0xfff5a623), juce::Colour(0xff2dd4bf), juce::Colour(0xffa78bfa),
    juce::Colour(0xffa78bfa), juce::Colour(0xff36d6e7), juce::Colour(0xff94a3b8), juce::Colour(0xffa78bfa)};

/** The typeface slots: empty until the first panel loads them. */
juce::Typeface::Ptr& sansTypeface();
juce::Typeface::Ptr& sansBoldTypeface();
juce::Typeface::Ptr& monoTypeface();
juce::Typeface::Ptr& monoBoldTypeface();

/** Fills the slots with new typefaces of the embedded fonts, replacing what they held. Every
    panel construction calls it before anything is painted. The fonts themselves are loaded once
    and shared by every panel's typefaces until JUCE shuts down. Each slot draws a character its
    own font lacks with another font of the same weight (sans with the proportional Latin font,
    then mono; mono with sans, then the Latin font), so users' texts in Latin, Greek, Cyrillic,
    Japanese or Korean keep every character. */
void loadPanelTypefaces();

/** The fonts, at max(height, 10). Before the slots are loaded they fall back to the system's
    default sans-serif font and to a font named "JetBrains Mono". */
juce::Font sans(float height);
juce::Font sansBold(float height);
juce::Font mono(float height);
juce::Font monoBold(float height);

/** A font of a typeface at a height: the one place fonts are made from typefaces (a typeface's
    font must never get the bold flag, which would drop the typeface and look it up by name). */
juce::Font fontOf(const juce::Typeface::Ptr& typeface, float height);

/** The width of a text in a font, in pixels, as a single line draws it (kerning included).
    Every widget measures text through this. */
float textWidth(const juce::Font& font, const juce::String& text);

namespace detail
{
/** Empties the typeface slots when JUCE's GUI support shuts down. */
class TypefaceReleaser : public juce::DeletedAtShutdown
{
public:
    TypefaceReleaser() = default;
    ~TypefaceReleaser() override;
};

/** The releaser alive, or none before the first load and after JUCE's shutdown. */
TypefaceReleaser* currentReleaser();
} // namespace detail
} // namespace OmbrivaleTheme
