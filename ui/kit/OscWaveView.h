#pragma once

#include "synth/WavetableBank.h"
#include "ui/kit/OscWarpStage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace vf::ui
{
/** An oscillator's wavetable as a stack of nine frames, the frame at the table position
    highlighted and drawn through the two warp stages, over a position bar with one marker per
    sounding voice. The owner writes the members and repaints; the view only reads them. */
class OscWaveView : public juce::Component
{
public:
    OscWaveView() = default;

    juce::String tableName;
    const vf::synth::WavetableData* table = nullptr; // the bank entry of tableName, null when none
    float tablePos = 0.0f;                            // 0..1
    std::vector<float> voicePositions;                // table positions 0..1 of the sounding voices
    bool enabled = true;
    std::array<OscWarpStage, 2> warpStages{};

    void paint(juce::Graphics& g) override;

};
} // namespace vf::ui
