#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <vector>

namespace vf::ui
{
/** The VIREN pad: places the spatial point (viren_x left to right, viren_y near to far) and, while
    voices sound, shows where the engine actually puts them. Reads the two parameters at paint time
    and writes them inside change gestures while dragged. Message thread only. */
class XyPadView : public juce::Component
{
public:
    struct VoiceMarker
    {
        float level = 0.0f; // 0..1, the voice's velocity
        int note = 0;       // MIDI note 0..127
    };

    struct SidePoint
    {
        float x = 0.0f; // -1..1, left to right
        float y = 0.0f; // 0..1, near to far
    };

    explicit XyPadView(juce::AudioProcessorValueTreeState& tree);

    // Written by the owner (then it repaints); the pad only reads them.
    std::function<void()> onDoubleClick;
    std::vector<VoiceMarker> voiceMarkers;
    std::array<SidePoint, 2> sidePoints{};
    bool enabled = true;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    /** The note name shown in the overlay's label: 60 gives "C4", 0 gives "C-1". */
    static juce::String noteName(int note);

private:
    juce::AudioProcessorValueTreeState& parameters;
    // True between a press that began the gestures and its release: a press on a pad too small to
    // map the mouse begins none, so its release must end none.
    bool gesturesOpen = false;

    juce::RangedAudioParameter* xParam() const;
    juce::RangedAudioParameter* yParam() const;
    bool hasInnerArea() const noexcept;
};
} // namespace vf::ui
