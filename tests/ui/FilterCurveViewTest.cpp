#include "KitViewHost.h"

#include "ui/kit/FilterCurveView.h"

#include <cmath>

using vf::ui::FilterCurveView;

namespace
{
// 656 x 570 leaves a plot of 640 x 540 from (8, 8): 4 px per point of the curve and 10 px per dB,
// +18 dB at y = 8 and -36 dB at y = 548. Point 80 of 160 lies at x = 328 and reads
// 20 * 1000^(1/2) Hz.
constexpr int curveViewWidth = 656, curveViewHeight = 570;
const double middleFrequency = 20.0 * std::sqrt(1000.0);
const juce::Colour curveAccent(0xfff5a623);

enum Type
{
    clean = 0,
    ladder = 1,
    comb = 2,
    formant = 3
};
enum Mode
{
    lp12 = 0,
    lp24 = 1,
    hp12 = 2,
    hp24 = 3,
    bp = 4,
    notch = 5
};

class FilterCurveViewTest : public vf::test::KitViewHost
{
protected:
    FilterCurveView& showCurve()
    {
        return showView(std::make_unique<FilterCurveView>(host.processor().parameters, curveAccent), curveViewWidth, curveViewHeight);
    }

    void setPlain(const juce::String& id, float value)
    {
        auto* p = host.processor().parameters.getParameter(id);
        ASSERT_NE(p, nullptr) << id;
        p->setValueNotifyingHost(p->convertTo0to1(value));
    }

    void setFilter(int filter, int type, int mode, double cutoff, float reso, bool negative = false, bool on = true)
    {
        const juce::String p = "flt" + juce::String(filter + 1) + "_";
        setPlain(p + "type", (float) type);
        setPlain(p + "mode", (float) mode);
        setPlain(p + "cutoff", (float) cutoff);
        setPlain(p + "reso", reso);
        setPlain(p + "comb_pol", negative ? 1.0f : 0.0f);
        setPlain(p + "on", on ? 1.0f : 0.0f);
    }

    /** How much of the curveAccent a pixel holds over the view's background: red over blue, less that
        of the background a little way off in the same column. */
    static float accentOf(juce::Colour c) { return (float) c.getRed() - (float) c.getBlue(); }

    /** The level the curve is drawn at around x = 328, in dB: the stroke's centre in the two pixel
        columns either side of the point, measured by the curveAccent's weight. */
    /** The lowest row the stroke reaches around x = 328 (a notch's tip is too sharp for a centre). */
    static int lowestInk(const juce::Image& shot)
    {
        int lowest = 0;
        for (int x = 324; x <= 332; ++x)
            for (int y = 8; y < curveViewHeight - 16; ++y)
                if (accentOf(shot.getPixelAt(x, y)) > 25.0f) // the dimmed stroke too
                    lowest = juce::jmax(lowest, y);
        return lowest;
    }

    double levelAtMiddle(const juce::Image& shot)
    {
        double sumY = 0.0, sumW = 0.0;
        for (const int x : {327, 328})
        {
            int peakRow = 0;
            for (int y = 0; y < curveViewHeight; ++y)
                if (accentOf(shot.getPixelAt(x, y)) > accentOf(shot.getPixelAt(x, peakRow)))
                    peakRow = y;
            const int baseRow = peakRow >= 40 ? peakRow - 30 : peakRow + 30;
            const float base = accentOf(shot.getPixelAt(x, baseRow));
            for (int y = juce::jmax(0, peakRow - 14); y <= juce::jmin(curveViewHeight - 1, peakRow + 14); ++y)
            {
                const double w = juce::jmax(0.0f, accentOf(shot.getPixelAt(x, y)) - base);
                sumY += w * (y + 0.5);
                sumW += w;
            }
        }
        return sumW > 0.0 ? 18.0 - (sumY / sumW - 8.0) / 10.0 : 1000.0;
    }
};

TEST_F(FilterCurveViewTest, PlottedResponseFollowsEachTypeAndMode)
{
    struct Case
    {
        const char* name;
        int type, mode;
        float reso;
        bool negative;
        double ratio; // the frequency read, over the cutoff
        double db;
    };
    const Case cases[] = {
        {"LP12 at its cutoff", clean, lp12, 0, false, 1, -3.01},
        {"LP12 two octaves up falls 12 dB an octave", clean, lp12, 0, false, 4, -24.10},
        {"LP12 at half resonance peaks at q = 0.707 + 9 x 0.25", ladder, lp12, 50, false, 1, 9.42},
        {"LP24 at its cutoff", clean, lp24, 0, false, 1, -6.02},
        {"LP24 an octave up falls 24 dB an octave", clean, lp24, 0, false, 2, -24.61},
        {"HP12 at full resonance peaks beyond the top edge", clean, hp12, 100, false, 1, 18.0},
        {"the ladder's HP12 at its cutoff, as the clean one", ladder, hp12, 0, false, 1, -3.01},
        {"HP24 at its cutoff", clean, hp24, 0, false, 1, -6.02},
        {"BP passes its cutoff whole", clean, bp, 0, false, 1, 0.0},
        {"COMB + peaks at its cutoff", comb, lp12, 0, false, 1, 1.72},
        {"COMB + dips half-way to the next peak", comb, lp24, 0, false, 1.5, -1.44},
        {"COMB + peaks at twice its cutoff", comb, hp12, 0, false, 2, 1.72},
        {"COMB - dips at its cutoff", comb, lp12, 0, true, 1, -1.44},
        {"COMB - peaks half-way", comb, lp12, 0, true, 1.5, 1.72},
        {"FORMANT at its first resonance", formant, notch, 0, false, 1, 11.70},
        {"FORMANT at its second resonance", formant, lp12, 50, false, 2.4, 11.29},
    };
    showCurve();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        setFilter(0, c.type, c.mode, middleFrequency / c.ratio, c.reso, c.negative);
        host.pump();
        EXPECT_NEAR(levelAtMiddle(host.snapshot()), c.db, 0.3);
    }

    // NOTCH drops to the floor at its cutoff (-180 dB before the clamp): its tip touches y = 548.
    setFilter(0, clean, notch, middleFrequency, 0);
    host.pump();
    EXPECT_NEAR(lowestInk(host.snapshot()), 548, 1);
}

TEST_F(FilterCurveViewTest, ShownFilterAndItsSwitchDecideTheCurve)
{
    auto& view = showCurve();
    setFilter(0, clean, lp12, middleFrequency, 0);
    setFilter(1, clean, notch, middleFrequency, 0, false, false);
    host.pump();
    EXPECT_NEAR(levelAtMiddle(host.snapshot()), -3.01, 0.3);

    view.filterIndex = 1;
    view.repaint();
    host.pump();
    const auto shot = host.snapshot();
    EXPECT_NEAR(lowestInk(shot), 548, 1);
    // Switched off, the curve is still drawn, at 0.35 of the accent: at 20 Hz the notch passes
    // (0 dB at y = 188), a flat stretch of the stroke.
    const auto dim = shot.getPixelAt(12, 188);
    const auto background = shot.getPixelAt(12, 230);
    EXPECT_TRUE(vf::test::coloursMatch(dim, vf::test::blended(background, curveAccent.withAlpha(0.35f)), 6));

    setFilter(1, clean, notch, middleFrequency, 0, false, true);
    host.pump();
    EXPECT_TRUE(vf::test::coloursMatch(host.snapshot().getPixelAt(12, 188), curveAccent, 6));
}

TEST_F(FilterCurveViewTest, ClicksPassToTheComponentBehind)
{
    // The view over a component that counts presses, as the FILTER page lays it over the page.
    struct Behind : juce::Component
    {
        explicit Behind(juce::AudioProcessorValueTreeState& tree) : curve(tree, curveAccent)
        {
            curve.setBounds(0, 0, 200, 120);
            addAndMakeVisible(curve);
        }
        void mouseDown(const juce::MouseEvent&) override { ++presses; }
        FilterCurveView curve;
        int presses = 0;
    };
    auto& behind = showView(std::make_unique<Behind>(host.processor().parameters), 200, 120);
    host.click({100.0f, 60.0f});
    EXPECT_EQ(behind.presses, 1);
}
} // namespace
