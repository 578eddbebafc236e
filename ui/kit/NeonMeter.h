#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>

namespace ombrivale::hardware
{
/** A glowing vertical level bar that maps a value between a minimum and a maximum onto its
    height, and can hold the highest recent value as a line that falls after a hold time.
    Message thread only. */
class NeonMeter : public juce::Component
{
public:
    using Clock = std::function<double()>; // milliseconds

    NeonMeter(bool fromTop, float minimum, float maximum, juce::Colour barColour, juce::Colour glowColour);

    /** The clock every meter reads: JUCE's high-resolution millisecond counter unless replaced
        (tests inject their own). */
    static Clock& clock();
    static double now();

    void setPeakHold(bool on, float holdSeconds, float decayPerSecond);
    void setValue(float value);
    float getValue() const noexcept { return value; }

    /** The held peak at a time in milliseconds. */
    float decayedPeak(double nowMs) const;

    /** Pixel row of a value, clamped to the component's height. */
    float yForValue(float v) const;

    void paint(juce::Graphics& g) override;

private:
    void drawBar(juce::Graphics& g, juce::Rectangle<float> r, float tip, float base) const;

    bool fromTop = false;
    float minimum = -60.0f, maximum = 0.0f;
    juce::Colour barColour, glowColour;
    float value = -std::numeric_limits<float>::infinity();
    bool peakHold = false;
    float holdTime = 1.5f;
    float decayRate = 12.0f;
    float heldPeak = -std::numeric_limits<float>::infinity();
    double heldPeakTime = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NeonMeter)
};
} // namespace ombrivale::hardware
