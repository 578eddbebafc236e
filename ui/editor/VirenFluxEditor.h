#pragma once

#include "ui/editor/VirenFluxPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VirenFluxProcessor;

/** The editor window: one panel for its whole life, drawn at one of the allowed scales. */
class VirenFluxEditor : public juce::AudioProcessorEditor
{
public:
    explicit VirenFluxEditor(VirenFluxProcessor& processor);
    ~VirenFluxEditor() override = default;

    /** Keeps the panel at the origin with its base size, whatever the host asks. */
    void resized() override;

    /** Snaps the scale, scales the panel and sizes the window to match. */
    void applyScale(float scale);
    float getScale() const noexcept { return scale; }
    VirenFluxPanel& getPanel() noexcept { return panel; }

private:
    void applyAndSaveScale(float newScale);

    VirenFluxPanel panel;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VirenFluxEditor)
};
