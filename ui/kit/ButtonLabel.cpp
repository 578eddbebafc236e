/*
 * Paints a labelled button: drawButtonFace draws the face in the bounds inset by half a pixel, and
 * the text is centred in the face area it returns, coloured by lit or enabled state in 12 pt bold
 * mono.
 */
#include "ui/kit/ButtonLabel.h"

#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/PanelPainters.h"

namespace vf::ui
{
void paintLabelledButton(juce::Graphics& g, juce::Component& button, bool on, juce::Colour accent, bool highlighted,
                         bool down, const juce::String& text)
{
    const auto b = button.getLocalBounds().toFloat();
    const juce::Rectangle<float> fb(b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax(b.getWidth() - 1.0f, 0.0f),
                                    juce::jmax(b.getHeight() - 1.0f, 0.0f));
    const bool enabled = button.isEnabled();
    // A disabled button is never lit, even when on.
    const bool lit = enabled && on;

    const auto face = drawButtonFace(g, fb, lit, accent, highlighted, down, enabled);

    g.setColour(lit ? juce::Colour(0xfff0f0f0) : enabled ? juce::Colour(0xffd4dae1) : OmbrivaleTheme::textDisabled);
    g.setFont(OmbrivaleTheme::monoBold(12.0f));
    // Centred in the face rectangle that drawButtonFace returns, not in the full bounds.
    g.drawText(text, face, juce::Justification::centred, false);
}
} // namespace vf::ui
