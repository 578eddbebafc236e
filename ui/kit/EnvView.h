#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

namespace vf::ui
{
/** One of the six DAHDSR envelopes as a curve with handles: three corners set the attack, decay
    and release times and the sustain level, three mid-segment handles bend the curves, and a
    double click on a handle resets its parameters. Every edit is a parameter write inside a change
    gesture; the layout is recomputed from the parameters at every paint and hit test. */
class EnvView : public juce::Component
{
public:
    EnvView(juce::AudioProcessorValueTreeState& tree, juce::Colour accentColour);

    const juce::Colour accent;
    int envIndex = 1; // 0..5, written by the owner (then it repaints)

    struct Layout
    {
        float x0 = 10.0f, y0 = 10.0f, W = 0.0f, H = 0.0f;
        float total = 0.0f;
        std::array<float, 6> weights{};  // delay, attack, hold, decay, sustain, release
        std::array<float, 6> startX{};   // screen x where each segment starts
        std::array<float, 6> endX{};
        std::array<float, 6> fromLevel{};
        std::array<float, 6> toLevel{};
        std::array<float, 6> curve{};
        std::array<juce::Point<float>, 6> handles{};

        float levelToY(float v) const noexcept { return y0 + H - v * H; }
        juce::Point<float> pointOn(int segment, float t) const noexcept;
    };

    Layout computeLayout() const;
    /** The handle at a point: corners (0..2, within 8 px) before curve handles (3..5, within 7 px). */
    int hitTestHandle(juce::Point<float> p) const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    int getDragHandle() const noexcept { return dragHandle; }
    int getHoverHandle() const noexcept { return hoverHandle; }

private:
    struct DragTarget
    {
        const char* name; // the parameter's suffix, which decides how a drag moves it
        juce::RangedAudioParameter* parameter;
        float startValue; // plain value at the press
    };

    juce::AudioProcessorValueTreeState& parameters;
    int dragHandle = -1;
    int hoverHandle = -1;
    std::vector<DragTarget> dragTargets;

    juce::RangedAudioParameter* parameter(const char* name) const;
    float plain(const char* name) const;
    bool hasInnerBox() const noexcept;
    void setHover(int handle);
};
} // namespace vf::ui
