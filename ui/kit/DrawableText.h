#pragma once

#include <juce_core/juce_core.h>

namespace vf::ui
{
/** Texts that come from files (preset names, categories, descriptions) are drawn through this:
    control characters become spaces, bidirectional embedding, override and isolate marks are
    dropped (they would mirror or reorder the text after them), and at most maxChars characters
    are kept, so that no text of any length costs more to lay out than its cell can show. */
juce::String drawableText(const juce::String& text, int maxChars);

/** Enough for any name or category cell of the editor. */
constexpr int maxDrawnNameChars = 200;
/** The description line shows two lines at most. */
constexpr int maxDrawnDescriptionChars = 400;
} // namespace vf::ui
