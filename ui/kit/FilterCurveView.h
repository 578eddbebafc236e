#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vf::ui
{
/** The magnitude response of one voice filter, 20 Hz to 20 kHz against -36..+18 dB, from
    analytic formulas per type and mode evaluated at every paint. Display only: it takes no
    clicks and caches nothing, so it follows automation at the owner's repaint rate. */
class FilterCurveView : public juce::Component
{
public:
    FilterCurveView(juce::AudioProcessorValueTreeState& tree, juce::Colour accentColour);

    const juce::Colour accent;
    int filterIndex = 0; // 0 or 1, written by the owner (then it repaints)

    void paint(juce::Graphics& g) override;

private:
    juce::AudioProcessorValueTreeState& parameters;

    float plain(const char* name) const;
};
} // namespace vf::ui
