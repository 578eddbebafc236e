#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Stateless painters shared by the editor's views, buttons, panel plates and captions, so that
// they all look alike. Each draws into the graphics it is given, in that context's pixels.

/** The rounded dark-blue frame behind every graphic editor view. */
void drawViewFrame(juce::Graphics& g, juce::Rectangle<float> bounds);

/** The raised face of a select, LED, tab or step button; returns the face rectangle, into
    which the caller draws its label. */
juce::Rectangle<float> drawButtonFace(juce::Graphics& g, juce::Rectangle<float> bounds, bool selected,
                                      juce::Colour accent, bool over, bool down, bool enabled);

/** Sets (does not paint) a gradient from the first colour at the area's top-left corner to the
    last at its bottom-right, the inner colours evenly between. Needs at least two colours. */
void setDiagonalGradientFill(juce::Graphics& g, juce::Rectangle<float> area, const std::vector<juce::Colour>& colours);

/** A brushed-metal grain, the same at every paint for the same seed and rectangle. */
void drawGrainTexture(juce::Graphics& g, juce::Rectangle<float> area, float amount, int seed);

/** The main panel's background: gradient, grain, sheen, header strip and its accent line. */
void drawPanelBackground(juce::Graphics& g, int width, int height, int headerHeight, juce::Colour accent);

/** A raised section plate. */
void drawModulePlate(juce::Graphics& g, juce::Rectangle<float> area);

/** A sunken well. */
void drawRecessedSlot(juce::Graphics& g, juce::Rectangle<float> area, float corner);

/** A small read-out: the text centred in a dark box outlined in its colour. */
void drawValueBox(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour);

/** The violet "ZINDRA" edition badge. */
void drawEditionBadge(juce::Graphics& g, juce::Rectangle<int> area);

/** A text in the bold mono font of height 13, centred in the area. */
void drawCentredText(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour);

/** A section caption with its shadow at a baseline, followed by a dimmed sub-caption. */
void drawSectionCaption(juce::Graphics& g, int x, int baselineY, const juce::String& caption,
                        const juce::String& subCaption, juce::Colour colour);

/** The header's logo block: the logo drawing (when given), the maker caption, the product name,
    the edition suffix and the subtitle. */
void drawLogoBlock(juce::Graphics& g, const juce::Drawable* logo, int x, int y, const juce::String& productName,
                   bool showEdition, juce::Rectangle<int> subtitleArea, const juce::String& subtitle);
