#include "ui/editor/VirenFluxEditor.h"

#include "core/VirenFluxProcessor.h"
#include "ui/kit/UiScaleSettings.h"

VirenFluxEditor::VirenFluxEditor(VirenFluxProcessor& p) : juce::AudioProcessorEditor(p), panel(p)
{
    addAndMakeVisible(panel);
    setResizable(false, false);
    panel.onScaleChange = [this](float newScale) { applyAndSaveScale(newScale); };
    applyScale(UiScaleSettings::instance().loadScale());
}

void VirenFluxEditor::applyScale(float newScale)
{
    const auto& settings = UiScaleSettings::instance();
    scale = settings.nearestScale(newScale);
    panel.setTransform(juce::AffineTransform::scale(scale));
    panel.setBounds(0, 0, settings.baseWidth, settings.baseHeight);
    setSize(juce::roundToInt((float) settings.baseWidth * scale),
            juce::roundToInt((float) settings.baseHeight * scale));
    panel.showScale(scale);
}

void VirenFluxEditor::resized()
{
    const auto& settings = UiScaleSettings::instance();
    panel.setBounds(0, 0, settings.baseWidth, settings.baseHeight);
}

void VirenFluxEditor::applyAndSaveScale(float newScale)
{
    applyScale(newScale);
    UiScaleSettings::instance().saveScale(scale);
}
