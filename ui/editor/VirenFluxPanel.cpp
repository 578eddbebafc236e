#include "ui/editor/VirenFluxPanel.h"

#include "core/VirenFluxProcessor.h"
#include "ui/kit/UiScaleSettings.h"

VirenFluxPanel::VirenFluxPanel(VirenFluxProcessor& p) : processor(p)
{
    const auto& settings = UiScaleSettings::instance();
    setBounds(0, 0, settings.baseWidth, settings.baseHeight);
}

void VirenFluxPanel::showScale(float) {}

void VirenFluxPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff101218));
}
