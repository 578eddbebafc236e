/*
 * Draws one filter's magnitude response. paint reads the filter's parameters under their id prefix
 * and samples the response at 161 log-spaced frequencies through magnitude. levelDb turns each
 * sample into clamped dB, and paint strokes the result over a frame with grid lines and frequency
 * labels. Nothing is kept between paints.
 */
#include "ui/kit/FilterCurveView.h"

#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/PanelPainters.h"

#include <cmath>
#include <complex>

namespace vf::ui
{
namespace
{
using Complex = std::complex<double>;

// Integer values of the type and mode parameters as paint reads them. Mode only matters for the
// clean and ladder types.
enum Type { clean = 0, ladder = 1, comb = 2, formant = 3 };
enum Mode { lp12 = 0, lp24 = 1, hp12 = 2, hp24 = 3, bp = 4, notch = 5 };

double magnitude(int type, int mode, double fc, double r, bool negativePolarity, double f)
{
    if (type == comb)
    {
        // Comb feedback gain: r = 0 gives 0.18 and r = 1 gives 0.57. For r from 0 to 1, |g| stays
        // below 1 and the peaks stay finite.
        double g = (0.3 + 0.65 * r) * 0.6;
        if (negativePolarity)
            g = -g;
        // One delay of 1/fc seconds at frequency f. Peaks fall at whole multiples of fc when g is
        // positive, and halfway between them when g is negative.
        const Complex delay = std::polar(1.0, -2.0 * juce::MathConstants<double>::pi * f / fc);
        return std::abs(1.0 / (1.0 - g * delay));
    }
    if (type == formant)
    {
        // Three resonant peaks at fc, 2.4 fc and 3.6 fc, each divided by its multiple, sit over a
        // 0.05 floor. A larger r shrinks the bandwidth term and so sharpens each peak.
        double sum = 0.05;
        for (const double a : {1.0, 2.4, 3.6})
        {
            const double x = f / (a * fc);
            const double bandwidth = x / (3.0 + 8.0 * r);
            sum += 1.0 / (a * std::sqrt((1.0 - x * x) * (1.0 - x * x) + bandwidth * bandwidth));
        }
        return std::abs(sum);
    }

    // CLEAN and LADDER: a resonant two-pole term D and, for the 24 dB modes, a Butterworth one.
    const double w = f / fc;
    // Resonance maps to Q quadratically: r = 0 gives 0.707, r = 0.5 gives 2.957, and r = 1 gives
    // 9.707.
    const double q = 0.707 + 9.0 * r * r;
    const Complex jw(0.0, w);
    // w is frequency relative to cutoff. At w = 1 the real part vanishes and |1/D| = q, which is
    // where the resonance peak shows.
    const Complex D = (1.0 - w * w) + jw / q;
    const Complex B = (1.0 - w * w) + jw / 0.707;
    Complex h;
    switch (mode)
    {
    case lp12: h = 1.0 / D; break;
    case lp24: h = 1.0 / (B * D); break;
    case hp12: h = -w * w / D; break;
    // The 24 dB highpass multiplies a Butterworth highpass by the resonant one, the same way lp24
    // combines two lowpasses.
    case hp24: h = (-w * w / B) * (-w * w / D); break;
    case bp: h = (jw / q) / D; break;
    case notch: h = (1.0 - w * w) / D; break;
    default: h = 1.0; break;
    }
    return std::abs(h);
}

/** The drawn level in dB, clamped to the plot's -36..18. */
double levelDb(int type, int mode, double fc, double r, bool negativePolarity, double f)
{
    // The 1e-9 keeps log10 finite at a notch's zero. For example, a magnitude of 2 gives about 6
    // dB.
    return juce::jlimit(-36.0, 18.0, 20.0 * std::log10(magnitude(type, mode, fc, r, negativePolarity, f) + 1e-9));
}
} // namespace

FilterCurveView::FilterCurveView(juce::AudioProcessorValueTreeState& tree, juce::Colour accentColour)
    : accent(accentColour), parameters(tree)
{
    // The view itself ignores clicks, so they reach whatever lies behind it; its children may
    // still take them.
    setInterceptsMouseClicks(false, true);
}

float FilterCurveView::plain(const char* name) const
{
    // Ids are "flt", the 1-based filter number, "_" and the suffix, so filterIndex 0 with "cutoff"
    // reads flt1_cutoff. An unknown id reads as 0.
    if (auto* raw = parameters.getRawParameterValue("flt" + juce::String(filterIndex + 1) + "_" + name))
        return raw->load();
    return 0.0f;
}

void FilterCurveView::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    drawViewFrame(g, getLocalBounds().toFloat());

    // W and Hp are the plot inside an 8 px margin, with Hp leaving 14 px below for labels. Both
    // floor at 0 on a tiny component.
    const float W = (float) juce::jmax(w - 16, 0);
    const float Hp = (float) juce::jmax(juce::jmax(h - 16, 0) - 14, 0);

    g.setColour(juce::Colour(0x0fffffffu));
    if (Hp > 0)
        for (int i = 1; i <= 2; ++i)
            g.drawVerticalLine(juce::roundToInt(8.0f + (float) i * W / 3.0f), 8.0f, 8.0f + Hp);

    const int type = (int) plain("type");
    const int mode = (int) plain("mode");
    const double fc = plain("cutoff");
    const double r = plain("reso") / 100.0;
    const bool negative = plain("comb_pol") >= 0.5f;
    const bool on = plain("on") >= 0.5f;

    juce::Path curve;
    for (int j = 0; j <= 160; ++j)
    {
        // The sweep spans three decades: j = 0 is 20 Hz, j = 80 is about 632 Hz, and j = 160 is 20
        // kHz.
        const double f = 20.0 * std::pow(1000.0, j / 160.0);
        const double level = levelDb(type, mode, fc, r, negative, f);
        // 18 dB maps to the top and -36 dB to the bottom, so 54 dB span Hp.
        const juce::Point<float> pt(8.0f + (float) j * W / 160.0f, 8.0f + (float) ((18.0 - level) * Hp / 54.0));
        if (j == 0)
            curve.startNewSubPath(pt);
        else
            curve.lineTo(pt);
    }
    // A filter that is off is still drawn, only dimmed.
    g.setColour(accent.withAlpha(on ? 1.0f : 0.35f));
    g.strokePath(curve, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    static const char* const labels[] = {"20", "200", "2k", "20k"};
    g.setFont(OmbrivaleTheme::mono(12.0f));
    g.setColour(OmbrivaleTheme::textDim);
    // Each label is centred on its grid position in a 40 px box, in the 14 px strip below the
    // plot.
    for (int k = 0; k < 4; ++k)
        g.drawText(labels[k],
                   juce::Rectangle<int>(juce::roundToInt(8.0f + (float) k * W / 3.0f - 20.0f),
                                        juce::roundToInt(8.0f + Hp + 1.0f), 40, 14),
                   juce::Justification::centred, false);
}
} // namespace vf::ui
