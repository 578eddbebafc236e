#include "support/UiTestHost.h"
#include "ui/WidgetBoard.h"
#include "ui/kit/MacroTrailView.h"
#include "ui/kit/NeonMeter.h"
#include "ui/kit/OmbrivaleTheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ombrivale::hardware::NeonMeter;
using vf::test::near;
using vf::test::WidgetBoard;

namespace
{
const juce::Colour well{0xff0f151c};
constexpr float minusInfinity = -std::numeric_limits<float>::infinity();

/** Every meter reads this test's clock while it lives. */
struct InjectedClock
{
    double ms = 0.0;
    NeonMeter::Clock saved;
    InjectedClock() : saved(NeonMeter::clock()) { NeonMeter::clock() = [this] { return ms; }; }
    ~InjectedClock() { NeonMeter::clock() = saved; }
};

class MeterTest : public ::testing::Test
{
protected:
    vf::test::UiTestHost host;
    InjectedClock clock;
    WidgetBoard* board = nullptr;
    NeonMeter* meter = nullptr; // 30 x 200 at (10, 10), -60..0

    void SetUp() override
    {
        board = &host.show(std::make_unique<WidgetBoard>(200, 220));
        meter = &board->place(std::make_unique<NeonMeter>(false, -60.0f, 0.0f, OmbrivaleTheme::azure, OmbrivaleTheme::cyan),
                              {10, 10, 30, 200});
        host.pump(30);
    }

    juce::Colour at(const juce::Image& shot, float y) { return host.colourAt(shot, {10.0f + 15.5f, 10.0f + y + 0.5f}); }
    bool peakLineAt(const juce::Image& shot, float y) { return at(shot, y).getPerceivedBrightness() > 0.6f; }
};
} // namespace

TEST_F(MeterTest, BarHeightFollowsTheValue)
{
    struct Case
    {
        float value;
        std::vector<float> filledRows, emptyRows;
    };
    const Case cases[] = {
        {-30.0f, {110.0f, 150.0f, 196.0f}, {5.0f, 90.0f, 198.0f}}, // bar from y 100 to 197
        {-60.0f, {}, {5.0f, 100.0f, 190.0f}},
        {minusInfinity, {}, {5.0f, 100.0f, 190.0f}},
        {3.0f, {5.0f, 100.0f, 190.0f}, {}}, // clamped at the top
    };
    for (const auto& c : cases)
    {
        meter->setValue(c.value);
        host.pump(30);
        const auto shot = host.snapshot();
        for (float y : c.filledRows)
            EXPECT_NE(at(shot, y), well) << c.value << " at " << y;
        for (float y : c.emptyRows)
            EXPECT_EQ(at(shot, y), well) << c.value << " at " << y;
    }
}

TEST_F(MeterTest, PeakHoldsThenFalls)
{
    meter->setPeakHold(true, 1.5f, 12.0f);
    clock.ms = 0.0;
    meter->setValue(-6.0f);
    EXPECT_FLOAT_EQ(meter->decayedPeak(1500.0), -6.0f);
    EXPECT_FLOAT_EQ(meter->decayedPeak(2000.0), -12.0f);
    EXPECT_FLOAT_EQ(meter->decayedPeak(2500.0), -18.0f);

    clock.ms = 1000.0;
    meter->setValue(-8.0f); // below the held peak: kept
    EXPECT_FLOAT_EQ(meter->decayedPeak(1500.0), -6.0f);

    clock.ms = 2000.0;
    meter->setValue(-10.0f); // above the decayed -12: a new hold starts
    EXPECT_FLOAT_EQ(meter->decayedPeak(3500.0), -10.0f);
    EXPECT_FLOAT_EQ(meter->decayedPeak(4000.0), -16.0f);

    meter->setValue(std::numeric_limits<float>::quiet_NaN()); // not finite: the hold is untouched
    EXPECT_FLOAT_EQ(meter->decayedPeak(3500.0), -10.0f);
}

TEST_F(MeterTest, PeakLineHidesOnTheTipAndGoesWithTheHold)
{
    meter->setPeakHold(true, 1.5f, 12.0f);
    clock.ms = 0.0;
    meter->setValue(-6.0f); // held at y = 20
    clock.ms = 100.0;

    meter->setValue(-40.0f);
    host.pump(30);
    EXPECT_TRUE(peakLineAt(host.snapshot(), 19.0f));

    meter->setValue(-6.5f); // its tip 1.7 px from the held line: no line
    host.pump(30);
    EXPECT_FALSE(peakLineAt(host.snapshot(), 19.0f));

    meter->setValue(-30.0f); // the bar falls further: the line is back
    host.pump(30);
    EXPECT_TRUE(peakLineAt(host.snapshot(), 19.0f));

    clock.ms = 2000.0; // held -6 decayed to -12 at y = 40
    meter->setValue(-30.0f);
    host.pump(30);
    auto shot = host.snapshot();
    EXPECT_FALSE(peakLineAt(shot, 19.0f));
    EXPECT_TRUE(peakLineAt(shot, 39.0f));

    meter->setPeakHold(false, 1.5f, 12.0f);
    host.pump(30);
    EXPECT_FALSE(peakLineAt(host.snapshot(), 39.0f));
    EXPECT_TRUE(std::isinf(meter->decayedPeak(clock.ms)));
}

TEST_F(MeterTest, RepaintsOnChangesAndNaN)
{
    vf::test::PaintCounter paints(*meter);
    // A loaded machine can deliver the new window's last expose late: let it pass first.
    host.pump(300);
    vf::test::settle(host, paints);
    const auto step = [&](float v) { return vf::test::paintsFor(host, paints, [&] { meter->setValue(v); }); };
    // Repaint requests coalesce, so a change shows as one paint or, where the window system
    // delivers the region in two parts, more; what the meter decides is paint or no paint.
    EXPECT_GE(step(-20.0f), 1);
    EXPECT_EQ(step(-20.0f), 0);
    EXPECT_GE(step(std::numeric_limits<float>::quiet_NaN()), 1);
    EXPECT_GE(step(std::numeric_limits<float>::quiet_NaN()), 1); // NaN never equals itself
    EXPECT_GE(step(minusInfinity), 1);
    EXPECT_EQ(step(minusInfinity), 0);

    meter->setPeakHold(true, 1.5f, 12.0f);
    EXPECT_GE(step(-20.0f), 1);
    EXPECT_GE(step(-20.0f), 1); // a held peak repaints at the caller's rate, so its line can fall
}

TEST_F(MeterTest, GrowingDownwards)
{
    auto& down = board->place(std::make_unique<NeonMeter>(true, -60.0f, 0.0f, OmbrivaleTheme::azure, OmbrivaleTheme::cyan),
                              {100, 10, 30, 200});
    down.setValue(-30.0f); // bar from y 3 to 100
    host.pump(30);
    const auto shot = host.snapshot();
    EXPECT_NE(host.colourAt(shot, {115.5f, 10.0f + 50.5f}), well);
    EXPECT_EQ(host.colourAt(shot, {115.5f, 10.0f + 150.5f}), well);
}

//==============================================================================
namespace
{
class TrailTest : public ::testing::Test
{
protected:
    vf::test::UiTestHost host;
    WidgetBoard* board = nullptr;
    vf::ui::MacroTrailView* view = nullptr; // 112 x 112 at (20, 20): the pad maps onto 6..106

    void SetUp() override
    {
        OmbrivaleTheme::loadPanelTypefaces();
        board = &host.show(std::make_unique<WidgetBoard>(200, 160));
        view = &board->place(std::make_unique<vf::ui::MacroTrailView>(), {20, 20, 112, 112});
        host.pump(30);
    }

    int violetPixels(const juce::Image& shot)
    {
        int n = 0;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 200; ++x)
                n += near(host.colourAt(shot, {x + 0.5f, y + 0.5f}), OmbrivaleTheme::violet, 2) ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F(TrailTest, SameTrailRepaintsOnce)
{
    vf::test::PaintCounter paints(*view);
    vf::test::settle(host, paints);
    const std::vector<juce::Point<float>> points{{-1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}};
    const auto set = [&](juce::Point<float> current, bool active) {
        return vf::test::paintsFor(host, paints, [&] { view->setTrail(std::vector<juce::Point<float>>(points), current, active); });
    };
    EXPECT_EQ(set({0.0f, 1.0f}, true), 1);
    EXPECT_EQ(set({0.0f, 1.0f}, true), 0);
    EXPECT_EQ(set({0.0f, 1.0f}, false), 1);
    EXPECT_EQ(set({0.0f, 0.5f}, false), 1);

    // The dot sits on the current point, off the path: (-0.5, 0.9) maps to (31, 16).
    EXPECT_NE(host.colourAt({20.0f + 31.5f, 20.0f + 16.5f}), OmbrivaleTheme::violet);
    view->setTrail(std::vector<juce::Point<float>>(points), {-0.5f, 0.9f}, true);
    host.pump(30);
    EXPECT_EQ(host.colourAt({20.0f + 31.5f, 20.0f + 16.5f}), OmbrivaleTheme::violet);
}

TEST_F(TrailTest, OnePointShowsADashAndNoDot)
{
    view->setTrail({{0.0f, 0.5f}}, {0.0f, 0.5f}, true);
    host.pump(30);
    const auto shot = host.snapshot();
    EXPECT_EQ(violetPixels(shot), 0);
    int dashPixels = 0;
    for (int y = 66; y < 86; ++y)
        for (int x = 66; x < 86; ++x)
            dashPixels += host.colourAt(shot, {x + 0.5f, y + 0.5f}).getPerceivedBrightness() > 0.3f ? 1 : 0;
    EXPECT_GT(dashPixels, 2);
}

TEST_F(TrailTest, PointsOutsideThePadAreNotClamped)
{
    view->setTrail({{-2.0f, 0.5f}, {2.0f, 0.5f}}, {}, false);
    host.pump(30);
    const auto shot = host.snapshot();
    // y 0.5 maps to 56; x -2 to -44: the line crosses the view's 6 px margins to its edges.
    EXPECT_EQ(host.colourAt(shot, {20.0f + 1.5f, 20.0f + 55.5f}), OmbrivaleTheme::violet);
    EXPECT_EQ(host.colourAt(shot, {20.0f + 110.5f, 20.0f + 55.5f}), OmbrivaleTheme::violet);
    EXPECT_EQ(host.colourAt(shot, {10.5f, 20.0f + 55.5f}), WidgetBoard::background); // clipped at the view
}
