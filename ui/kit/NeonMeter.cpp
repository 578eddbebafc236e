/*
 * Draws a value as a glowing bar between minimum and maximum, growing up from the bottom or, with
 * fromTop, down from the top. With peak hold on, setValue keeps the highest finite value and its
 * time; decayedPeak works out from the shared clock where that peak has fallen to, holding it for
 * holdTime seconds and then lowering it by decayRate units per second. The decay is computed when
 * painted, so setValue keeps repainting while a peak is held.
 */
#include "ui/kit/NeonMeter.h"

#include <cmath>

namespace ombrivale::hardware
{
NeonMeter::NeonMeter(bool fromTop_, float minimum_, float maximum_, juce::Colour barColour_, juce::Colour glowColour_)
    : fromTop(fromTop_), minimum(minimum_), maximum(maximum_), barColour(barColour_), glowColour(glowColour_)
{
}

NeonMeter::Clock& NeonMeter::clock()
{
    // One clock for all meters; callers may assign through the returned reference.
    static Clock c = [] { return juce::Time::getMillisecondCounterHiRes(); };
    return c;
}

double NeonMeter::now()
{
    auto& c = clock();
    // An empty clock falls back to the millisecond counter.
    return c ? c() : juce::Time::getMillisecondCounterHiRes();
}

void NeonMeter::setPeakHold(bool on, float holdSeconds, float decayPerSecond)
{
    peakHold = on;
    holdTime = holdSeconds;
    decayRate = decayPerSecond;
    if (!on)
    {
        // Negative infinity means no peak is held, which hides the line.
        heldPeak = -std::numeric_limits<float>::infinity();
        repaint();
    }
}

float NeonMeter::decayedPeak(double nowMs) const
{
    if (!std::isfinite(heldPeak))
        return heldPeak;
    // Seconds past the hold time. A peak of -6 set at 1000 ms, with hold 1.5 s and decay 12, reads
    // -12 at 3000 ms (0.5 s into the fall).
    const double age = (nowMs - heldPeakTime) / 1000.0 - static_cast<double>(holdTime);
    if (age <= 0.0)
        return heldPeak;
    return static_cast<float>(static_cast<double>(heldPeak) - age * static_cast<double>(decayRate));
}

void NeonMeter::setValue(float x)
{
    if (peakHold && std::isfinite(x))
    {
        const double t = now();
        const float d = decayedPeak(t);
        // A value equal to the decayed peak does not restart the hold.
        if (!std::isfinite(d) || x > d)
        {
            heldPeak = x;
            heldPeakTime = t;
        }
    }

    // A NaN on either side counts as a change (NaN != NaN).
    const bool changed = !(x == value);
    // A held peak repaints even on an unchanged value so its falling line moves.
    if (changed || (peakHold && std::isfinite(heldPeak)))
    {
        value = x;
        repaint();
    }
}

float NeonMeter::yForValue(float v) const
{
    const float h = static_cast<float>(getHeight());
    const float p = (v - minimum) / (maximum - minimum);
    // With minimum -60, maximum 0 and height 200, -15 lands at row 50 from the bottom-up side,
    // clamped to 0..200.
    return juce::jlimit(0.0f, h, fromTop ? h * p : h * (1.0f - p));
}

void NeonMeter::drawBar(juce::Graphics& g, juce::Rectangle<float> r, float tip, float base) const
{
    // Negated comparisons also reject NaN sizes.
    if (!(r.getWidth() > 0.0f) || !(r.getHeight() > 0.0f))
        return;
    // Corner radius is at most 5 and never more than half the bar's smaller side.
    const float c = juce::jmin(5.0f, r.getWidth() / 2.0f, r.getHeight() / 2.0f);

    g.setGradientFill(juce::ColourGradient(glowColour.withAlpha(0.35f), 0.0f, tip, barColour.withAlpha(0.35f), 0.0f,
                                           base, false));
    g.fillRoundedRectangle(r, c);

    g.setColour(glowColour.withAlpha(0.9f));
    g.drawRoundedRectangle(r.getX() + 0.75f, r.getY() + 0.75f, juce::jmax(r.getWidth() - 1.5f, 0.0f),
                           juce::jmax(r.getHeight() - 1.5f, 0.0f), c, 1.5f);

    g.setColour(glowColour.withAlpha(0.25f));
    // A soft halo, 8 px tall, centred on the tip.
    g.fillRoundedRectangle(r.getX() - 3.0f, tip - 4.0f, r.getWidth() + 6.0f, 8.0f, 4.0f);

    g.setColour(glowColour.withAlpha(1.0f));
    g.fillRect(r.getX(), tip - 1.0f, r.getWidth(), 2.0f);
}

void NeonMeter::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());

    g.setColour(juce::Colour(0xff0f151c));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 6.0f);
    g.setColour(juce::Colour(0xff26303b));
    g.drawRoundedRectangle(0.5f, 0.5f, juce::jmax(w - 1.0f, 0.0f), juce::jmax(h - 1.0f, 0.0f), 6.0f, 1.0f);

    const bool showsBar = std::isfinite(value) && value > minimum;
    if (showsBar)
    {
        if (!fromTop)
        {
            // With minimum -60, maximum 0, height 200 and value -15, top is 50 and the bar runs
            // down to 3 px above the bottom.
            const float top = juce::jlimit(0.0f, h, (1.0f - (value - minimum) / (maximum - minimum)) * h);
            const juce::Rectangle<float> bar(3.0f, top, w - 6.0f, h - 3.0f - top);
            drawBar(g, bar, bar.getY(), bar.getBottom());
        }
        else
        {
            // The bar hangs from 3 px down to the value's row; the jmax keeps its height from
            // going negative.
            const juce::Rectangle<float> bar(3.0f, 3.0f, w - 6.0f, juce::jmax(yForValue(value), 3.0f) - 3.0f);
            drawBar(g, bar, bar.getBottom(), bar.getY());
        }
    }

    if (peakHold)
    {
        const float held = decayedPeak(now());
        // A peak within 3 px of the tip is left out rather than drawn over it.
        if (showsBar && std::abs(yForValue(held) - yForValue(value)) <= 3.0f)
            return; // it would sit on the bar's tip
        if (std::isfinite(held) && held > minimum)
        {
            g.setColour(juce::Colour(0xffe8e8e8).withAlpha(0.85f));
            g.fillRect(4.0f, yForValue(held) - 1.0f, w - 8.0f, 2.0f);
        }
    }
}
} // namespace ombrivale::hardware
