#include "ui/editor/VirenFluxEditor.h"

#include "core/VirenFluxProcessor.h"
#include "ui/kit/UiScaleSettings.h"

#include <cmath>

VirenFluxEditor::VirenFluxEditor(VirenFluxProcessor& p) : juce::AudioProcessorEditor(p), panel(p)
{
    addAndMakeVisible(panel);
    setResizable(false, false);
    panel.onScaleChange = [this](float newScale) { applyAndSaveScale(newScale); };
    applyScale(UiScaleSettings::instance().loadScale());
}

juce::Rectangle<int> VirenFluxEditor::displayArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = isShowing() ? displays.getDisplayForRect(getScreenBounds()) : displays.getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

juce::Rectangle<int> VirenFluxEditor::sizeForScale() const
{
    const auto& settings = UiScaleSettings::instance();
    return {juce::roundToInt((float) settings.baseWidth * scale), juce::roundToInt((float) settings.baseHeight * scale)};
}

void VirenFluxEditor::applyScale(float newScale)
{
    const auto& settings = UiScaleSettings::instance();
    chosenScale = settings.nearestScale(newScale);
    const auto area = displayArea();
    scale = area.isEmpty() ? chosenScale : settings.largestFittingScale(chosenScale, hostScale, area);
    panel.setTransform(juce::AffineTransform::scale(scale));
    panel.setBounds(0, 0, settings.baseWidth, settings.baseHeight);
    setSize(sizeForScale().getWidth(), sizeForScale().getHeight());
    // The box offers only the scales whose window fits; it shows the one in use.
    panel.showScale(scale, area.isEmpty() ? settings.allowedScales.back()
                                          : settings.largestFittingScale(settings.allowedScales.back(), hostScale, area));
}

void VirenFluxEditor::setScaleFactor(float newScale)
{
    if (!std::isfinite(newScale) || newScale <= 0.0f)
        return;
    hostScale = newScale;
    juce::AudioProcessorEditor::setScaleFactor(newScale);
    applyScale(chosenScale);
}

void VirenFluxEditor::resized()
{
    const auto& settings = UiScaleSettings::instance();
    panel.setBounds(0, 0, settings.baseWidth, settings.baseHeight);
    // A host that puts back an older size (the VST3 wrapper does so right after a new factor)
    // would leave the window at a size of no scale.
    if (getLocalBounds() != sizeForScale())
        setSize(sizeForScale().getWidth(), sizeForScale().getHeight());
}

void VirenFluxEditor::applyAndSaveScale(float newScale)
{
    applyScale(newScale);
    UiScaleSettings::instance().saveScale(chosenScale);
}

// The processor's editor is made here, beside the editor, so that no file of the processor's
// layer includes the editor's.
juce::AudioProcessorEditor* VirenFluxProcessor::createEditor()
{
    return new VirenFluxEditor(*this);
}
