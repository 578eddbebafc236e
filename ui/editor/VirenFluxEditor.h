#pragma once

#include "ui/editor/VirenFluxPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VirenFluxProcessor;

/** The editor window: one panel for its whole life, drawn at one of the allowed scales. A host
    may hand it a scale factor of its own (its interface scale): that multiplies the window as a
    whole, and the scale in use is then the user's choice or, when the window would not fit the
    display it is on, the largest allowed scale that does. */
class VirenFluxEditor : public juce::AudioProcessorEditor
{
public:
    explicit VirenFluxEditor(VirenFluxProcessor& processor);
    ~VirenFluxEditor() override = default;

    /** Keeps the panel at the origin with its base size, and the window at the size of its
        scale, whatever the host asks. */
    void resized() override;
    /** The host's own factor (VST3 content scale). */
    void setScaleFactor(float newScale) override;

    /** Snaps the scale, scales the panel and sizes the window to match. */
    void applyScale(float scale);
    float getScale() const noexcept { return scale; }
    float getHostScale() const noexcept { return hostScale; }
    VirenFluxPanel& getPanel() noexcept { return panel; }

private:
    void applyAndSaveScale(float newScale);
    /** The user area of the display the window is on (the main display before it is shown);
        empty when there is no display. */
    juce::Rectangle<int> displayArea() const;
    juce::Rectangle<int> sizeForScale() const;

    VirenFluxPanel panel;
    float scale = 1.0f;       // in use: the chosen scale, or the largest one that fits
    float chosenScale = 1.0f; // the user's choice, kept while the host's factor makes it not fit
    float hostScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VirenFluxEditor)
};
