/*
 * Paints a rotary knob: a track arc, a value arc from the origin (the start, or the zero point of
 * a range below zero), a cap with an optional bezel, a pointer and the formatted value. The
 * drawing lives in free functions that take a knob and a HardwareKnobStyle, so another component
 * can draw the same ring; the knob class only sets style flags and forwards paint.
 */
#include "ui/kit/OmbrivaleHardwareKnob.h"

#include "ui/kit/OmbrivaleTheme.h"

#include <cmath>

namespace
{
float ringRadius(juce::Rectangle<float> area, const HardwareKnobStyle& style)
{
    // Half the smaller side, less the style's inset.
    return juce::jmin(area.getWidth(), area.getHeight()) / 2.0f - style.inset;
}

juce::Path arc(float cx, float cy, float r, float from, float to)
{
    juce::Path p;
    // Angles run clockwise from twelve o'clock, the same convention onCircle uses.
    p.addCentredArc(cx, cy, r, r, 0.0f, from, to, true);
    return p;
}

juce::Point<float> onCircle(float cx, float cy, float r, float angle)
{
    // Angle 0 is straight up, pi / 2 is to the right.
    return {cx + r * std::sin(angle), cy - r * std::cos(angle)};
}
} // namespace

OmbrivaleHardwareKnob::OmbrivaleHardwareKnob(int accentKind_, int unitKind_, int styleFlags)
    : OmbrivaleKnob(accentKind_, unitKind_)
{
    style.segmented = (styleFlags & segmentedFlag) != 0;
    style.bezel = (styleFlags & bezelFlag) != 0;
}

void OmbrivaleHardwareKnob::enableBezel()
{
    style.bezel = true;
    repaint();
}

void OmbrivaleHardwareKnob::setValueTextRatio(float ratio)
{
    // Repaints only on a real change.
    if (style.textRatio == ratio)
        return;
    style.textRatio = ratio;
    repaint();
}

void OmbrivaleHardwareKnob::paint(juce::Graphics& g)
{
    drawHardwareKnobRing(g, *this, getLocalBounds().toFloat(), style, isEnabled());
}

void drawArcEndCaps(juce::Graphics& g, float cx, float cy, float r, float width, float angleLo, juce::Colour colourLo,
                    float angleHi, juce::Colour colourHi)
{
    const auto dot = [&](float angle, juce::Colour colour) {
        const auto c = onCircle(cx, cy, r, angle);
        g.setColour(colour);
        // Round dots the width of the stroke finish the segmented arc, whose segments have butt
        // ends.
        g.fillEllipse(c.x - width / 2.0f, c.y - width / 2.0f, width, width);
    };
    dot(angleLo, colourLo);
    dot(angleHi, colourHi);
}

void drawKnobValueText(juce::Graphics& g, const OmbrivaleKnob& knob, juce::Rectangle<float> area,
                       const HardwareKnobStyle& style, juce::Colour colour)
{
    const float r = ringRadius(area, style);
    // Text height follows the ring but never drops below 12 px.
    const float th = juce::jmax(12.0f, r * style.textRatio);
    const auto box = juce::Rectangle<float>(r * style.capRatio * 1.3f, th * 1.3f).withCentre(area.getCentre());
    g.setFont(OmbrivaleTheme::mono(th));
    g.setColour(colour);
    g.drawText(knob.formatValue(), box, juce::Justification::centred, false);
}

void drawHardwareKnobRing(juce::Graphics& g, const OmbrivaleKnob& knob, juce::Rectangle<float> area,
                          const HardwareKnobStyle& style, bool enabled)
{
    const float cx = area.getCentreX(), cy = area.getCentreY();
    const float r = ringRadius(area, style);
    // Under 8 px of radius nothing is drawn.
    if (r < 8.0f)
        return;

    const auto rotary = knob.getRotaryParameters();
    const float start = rotary.startAngleRadians, end = rotary.endAngleRadians;
    const juce::PathStrokeType ringStroke(style.trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour(enabled ? style.trackColour : style.trackColourDisabled);
    g.strokePath(arc(cx, cy, r, start, end), ringStroke);

    const float capR = r * style.capRatio;
    // A disabled knob shows only the track and a flat cap: no value arc, bezel, pointer or text.
    if (!enabled)
    {
        g.setColour(style.capDisabled);
        g.fillEllipse(cx - capR, cy - capR, capR * 2.0f, capR * 2.0f);
        g.setColour(style.capOutlineDisabled);
        g.drawEllipse(cx - capR, cy - capR, capR * 2.0f, capR * 2.0f, 1.0f);
        return;
    }

    const double lo = knob.getMinimum(), hi = knob.getMaximum();
    // JUCE 7 declares the proportion query non-const although it only reads the range.
    auto& slider = const_cast<OmbrivaleKnob&>(knob);
    // Clamping keeps the value arc and pointer inside the track.
    const double p = slider.valueToProportionOfLength(juce::jlimit(lo, hi, knob.getValue()));
    const float a = start + static_cast<float>(p) * (end - start);
    // A bipolar knob's arc grows from its zero point.
    const float o = lo < 0.0 ? start + static_cast<float>(slider.valueToProportionOfLength(0.0)) * (end - start) : start;

    // A value at its origin draws no value arc.
    if (std::abs(a - o) > 0.0001f)
    {
        const float arcLo = juce::jmin(a, o), arcHi = juce::jmax(a, o);
        const auto accent = knob.getAccentColour();
        if (!style.segmented)
        {
            g.setColour(accent);
            g.strokePath(arc(cx, cy, r, arcLo, arcHi), ringStroke);
        }
        else
        {
            // Dark at the origin, bright at the value.
            const auto c1 = accent.withMultipliedBrightness(0.45f);
            const auto c2 = accent.brighter(0.35f);
            const float span = arcHi - arcLo;
            // About 0.06 rad per segment and at least two: a 1.2 rad span gives 20 segments.
            const int n = juce::jmax(2, static_cast<int>(std::ceil(span / 0.06f)));
            const juce::PathStrokeType segmentStroke(style.trackWidth, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::butt);
            for (int i = 0; i < n; ++i)
            {
                const float t0 = static_cast<float>(i) / static_cast<float>(n);
                const float t1 = static_cast<float>(i + 1) / static_cast<float>(n);
                float m = (t0 + t1) / 2.0f;
                // Flipping m keeps the bright end at the value when it lies before the origin.
                if (a < o)
                    m = 1.0f - m;
                g.setColour(c1.interpolatedWith(c2, m));
                // Each segment overlaps the next by 0.004 rad to hide seams, but never passes
                // arcHi.
                g.strokePath(arc(cx, cy, r, arcLo + t0 * span, juce::jmin(arcLo + t1 * span + 0.004f, arcHi)),
                             segmentStroke);
            }
            drawArcEndCaps(g, cx, cy, r, style.trackWidth, arcLo, a < o ? c2 : c1, arcHi, a < o ? c1 : c2);
        }
    }

    if (style.bezel)
    {
        // The bezel is a 3 px ring 2.5 px outside the cap.
        const float rb = capR + 2.5f;
        juce::ColourGradient bezel(style.bezelTop, cx, cy - rb, style.bezelBottom, cx, cy + rb, false);
        bezel.addColour(0.5, style.bezelMiddle);
        g.setGradientFill(bezel);
        g.drawEllipse(cx - rb, cy - rb, rb * 2.0f, rb * 2.0f, 3.0f);
    }

    g.setGradientFill(juce::ColourGradient(style.capTop, cx - 0.2f * capR, cy - 0.3f * capR, style.capBottom,
                                           cx + 0.8f * capR, cy + 0.8f * capR, true));
    g.fillEllipse(cx - capR, cy - capR, capR * 2.0f, capR * 2.0f);
    g.setColour(style.capOutline);
    g.drawEllipse(cx - capR, cy - capR, capR * 2.0f, capR * 2.0f, 1.0f);

    g.setColour(style.pointerColour);
    // The pointer runs from 55 % to 72 % of the ring radius along the value angle.
    g.drawLine(juce::Line<float>(onCircle(cx, cy, 0.55f * r, a), onCircle(cx, cy, 0.72f * r, a)), 2.4f);

    // The value text goes last so it sits on top of the cap and pointer.
    drawKnobValueText(g, knob, area, style, style.valueTextColour);
}
