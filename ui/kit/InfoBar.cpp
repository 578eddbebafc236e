/*
 * Picks and draws one line of help. Each setter stores its input and calls resolveText, which
 * takes the message, else the hover text, else the idle text from the providers. paint draws
 * shownText to the right of a small dot.
 */
#include "ui/kit/InfoBar.h"

InfoBar::InfoBar(TextProviders providers_) : providers(std::move(providers_))
{
    setOpaque(false);
    setInterceptsMouseClicks(false, false);
}

void InfoBar::setHoverId(const juce::String& id)
{
    if (id == hoveredId)
        return;
    hoveredId = id;
    resolveText();
    repaint();
}

void InfoBar::setMessage(const juce::String& text)
{
    if (text == message)
        return;
    message = text;
    resolveText();
    repaint();
}

void InfoBar::setFont(const juce::Font& newFont)
{
    if (newFont == font)
        return;
    font = newFont;
    repaint();
}

void InfoBar::resolveText()
{
    // An empty provider counts as giving an empty string.
    const auto idle = [this] { return providers.idleText ? providers.idleText() : juce::String(); };

    if (message.isNotEmpty())
        shownText = message;
    else if (hoveredId.isNotEmpty())
    {
        const auto t = providers.hoverText ? providers.hoverText(hoveredId) : juce::String();
        // A hovered id with no help text falls back to the idle text, so the bar never goes blank
        // because of it.
        shownText = t.isNotEmpty() ? t : idle();
    }
    else
        shownText = idle();
}

void InfoBar::paint(juce::Graphics& g)
{
    // Resolving here lets the first paint show text before any setter has run. While the idle text
    // stays empty, it is asked for again at every paint.
    if (shownText.isEmpty())
        resolveText();

    const int w = getWidth(), h = getHeight();
    g.setColour(juce::Colour(0xffc5f536));
    g.fillEllipse(11.0f, static_cast<float>(h) / 2.0f - 3.0f, 6.0f, 6.0f);

    g.setColour(juce::Colour(0xffa6a4a4));
    g.setFont(font);
    // The text starts at x = 32, leaves 14 px on the right, and may wrap to 4 lines.
    g.drawFittedText(shownText, juce::Rectangle<int>(32, 4, juce::jmax(w - 46, 0), juce::jmax(h - 8, 0)),
                     juce::Justification::centredLeft, 4, 0.0f);
}
