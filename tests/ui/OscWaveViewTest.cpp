#include "KitViewHost.h"

#include "synth/WavetableBank.h"
#include "ui/kit/OscWaveView.h"

#include <cmath>
#include <set>

using vf::synth::WavetableBank;
using vf::synth::WavetableData;
using vf::test::coloursMatch;
using vf::ui::OscWarpStage;
using vf::ui::OscWaveView;

namespace
{
// 444 x 200: frames 400 px wide at the front; frame t's baseline at y = 180 - 3.8 t, its middle at
// x = 206 + 4.5 t; the position bar at (6, 190, 432, 8).
constexpr int waveViewWidth = 444, waveViewHeight = 200;
constexpr int framePoints = 64;

float frameScale(int t)
{
    return 1.0f - 0.1f * (float) t / 8.0f;
}

/** Nine frames, each a constant level, so that frame t is a flat line at a known height. */
WavetableData flatTable(const std::function<float(int)>& level)
{
    WavetableData data;
    data.name = "flat";
    data.frames = 9;
    data.frameSize = framePoints;
    for (int t = 0; t < 9; ++t)
        data.samples.insert(data.samples.end(), framePoints, level(t));
    return data;
}

// Levels -0.4, -0.1, .. 2.0: the lines stand about 7 px apart, clear of the bar.
const WavetableData stairs = flatTable([](int t) { return -0.4f + 0.3f * (float) t; });

float lineY(int t)
{
    return 180.0f - 3.8f * (float) t - (-0.4f + 0.3f * (float) t) * 11.0f * frameScale(t);
}

float lineX(int t)
{
    return 206.0f + 4.5f * (float) t;
}

/** How cyan a pixel is: green over red, which the grey frames barely have. */
int cyanness(juce::Colour c)
{
    return (int) c.getGreen() - (int) c.getRed();
}

class OscWaveViewTest : public vf::test::KitViewHost
{
protected:
    OscWaveView& showWave(const WavetableData* table, float position)
    {
        auto& view = showView(std::make_unique<OscWaveView>(), waveViewWidth, waveViewHeight);
        view.tableName = table != nullptr ? table->name : juce::String();
        view.table = table;
        view.tablePos = position;
        return view;
    }

    juce::Image paintNow(OscWaveView& view)
    {
        view.repaint();
        host.pump();
        return host.snapshot();
    }

    /** The most cyan pixel on frame t's line (the rows around it, at its middle). */
    int lineCyanness(const juce::Image& shot, int t)
    {
        int best = -255;
        const int y = (int) std::floor(lineY(t));
        for (int row = y - 1; row <= y + 1; ++row)
            best = juce::jmax(best, cyanness(shot.getPixelAt((int) lineX(t), row)));
        return best;
    }

    /** The brightest pixel on frame t's line. */
    float lineBrightness(const juce::Image& shot, int t)
    {
        float best = 0.0f;
        const int y = (int) std::floor(lineY(t));
        for (int row = y - 1; row <= y + 1; ++row)
            best = juce::jmax(best, shot.getPixelAt((int) lineX(t), row).getBrightness());
        return best;
    }

    /** The frames drawn in cyan. */
    std::set<int> highlighted(const juce::Image& shot)
    {
        std::set<int> frames;
        for (int t = 0; t <= 8; ++t)
            if (lineCyanness(shot, t) > 100)
                frames.insert(t);
        return frames;
    }

    /** A bank table whose first frame swings to at least 0.5 either way. */
    static const WavetableData& fullScaleSource()
    {
        for (const auto& table : WavetableBank::tables())
        {
            const auto first = table.samples.begin();
            const auto [low, high] = std::minmax_element(first, first + table.frameSize);
            if (*low <= -0.5f && *high >= 0.5f)
                return table;
        }
        ADD_FAILURE() << "no full-scale table in the bank";
        return WavetableBank::tables().front();
    }
};

TEST_F(OscWaveViewTest, OnlyTheFrameNearestThePositionIsHighlighted)
{
    struct Case
    {
        float position;
        std::set<int> frames;
    };
    const Case cases[] = {
        {0.0f, {0}},  {0.5f, {4}},  {0.53f, {4}}, {0.56f, {4}},  {0.5625f, {}}, // |u - position| < 1/16, strictly
        {0.47f, {4}}, {0.97f, {8}}, {1.0f, {8}},  {0.1875f, {}},
    };
    auto& view = showWave(&stairs, 0.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        view.tablePos = c.position;
        const auto shot = paintNow(view);
        EXPECT_EQ(highlighted(shot), c.frames);
        // Every frame is drawn, grey or cyan, at its own height.
        for (int t = 0; t <= 8; ++t)
            EXPECT_GT(lineBrightness(shot, t), 0.3f) << "frame " << t;
    }
}

TEST_F(OscWaveViewTest, DisabledOscillatorDimsEveryFrame)
{
    auto& view = showWave(&stairs, 0.5f);
    const auto lit = paintNow(view);
    view.enabled = false;
    const auto dim = paintNow(view);
    // The current frame at alpha 0x73 (0.45) of cyan, the others at half their 0.6.
    EXPECT_NEAR(lineCyanness(dim, 4), lineCyanness(lit, 4) * 0.45, 12);
    EXPECT_GT(lineCyanness(dim, 4), 50);
    for (const int t : {0, 8})
        EXPECT_LT(lineBrightness(dim, t), lineBrightness(lit, t) - 0.05f) << "frame " << t;
}

TEST_F(OscWaveViewTest, WarpsApplyOnlyToTheHighlightedFrame)
{
    const auto& source = fullScaleSource();
    auto& view = showWave(&stairs, 0.5625f); // between frames 4 and 5: none is current
    view.warpStages[0] = {6, 1.0f, 1.0, source.name, 0.0f};
    view.warpStages[1] = {1, 0.7f, 1.0, {}, 0.0f};
    const auto warpedAway = paintNow(view);
    view.warpStages = {};
    EXPECT_TRUE(vf::test::sameImages(warpedAway, paintNow(view)))
        << "away from every frame the stack is drawn unwarped, all grey";
    EXPECT_TRUE(highlighted(warpedAway).empty());
}

TEST_F(OscWaveViewTest, ModulationWithoutItsSourceLeavesTheOtherStage)
{
    const auto& tables = WavetableBank::tables();
    ASSERT_GE(tables.size(), 2u);
    const auto& source = fullScaleSource();
    auto& view = showWave(&tables[0], 0.0f);
    const OscWarpStage ring{6, 0.5f, 2.0, source.name, 0.0f};

    view.warpStages = {OscWarpStage{5, 1.0f, 1.0, "no such table", 0.0f}, ring};
    const auto missingFm = paintNow(view);
    view.warpStages = {OscWarpStage{}, ring};
    const auto ringOnly = paintNow(view);
    view.warpStages = {OscWarpStage{5, 1.0f, 1.0, source.name, 0.0f}, ring};
    const auto both = paintNow(view);
    view.warpStages = {};
    const auto plain = paintNow(view);

    EXPECT_TRUE(vf::test::sameImages(missingFm, ringOnly)) << "the FM stage without its table is skipped";
    EXPECT_FALSE(vf::test::sameImages(ringOnly, plain)) << "the ring stage still applies";
    EXPECT_FALSE(vf::test::sameImages(both, ringOnly)) << "the FM stage with its table applies";
}

TEST_F(OscWaveViewTest, RingModulationOvershootIsClippedAt1Point6)
{
    // The front frame at 1.0, ring-modulated at amount 1 by a full-scale source: 4 x the sample
    // where unclipped, 17.6 px above the baseline once clipped.
    const auto table = flatTable([](int t) { return t == 0 ? 1.0f : -0.4f + 0.3f * (float) t; });
    const auto& source = fullScaleSource();
    auto& view = showWave(&table, 0.0f);
    view.warpStages[0] = {6, 1.0f, 1.0, source.name, 0.0f};
    const auto shot = paintNow(view);

    int top = waveViewHeight;
    for (int y = 0; y < waveViewHeight && top == waveViewHeight; ++y)
        for (int x = 6; x < waveViewWidth - 38; ++x)
            if (cyanness(shot.getPixelAt(x, y)) > 60)
            {
                top = y;
                break;
            }
    // The stroke (2.2 px) reaches 1.1 px above the clipped level at 180 - 17.6 = 162.4.
    EXPECT_NEAR((float) top, 161.3f, 1.0f);
}

TEST_F(OscWaveViewTest, PositionBarShowsThePositionAndEveryVoice)
{
    const WavetableData empty;
    for (const WavetableData* table : {(const WavetableData*) nullptr, &empty})
    {
        SCOPED_TRACE(table == nullptr ? "no table" : "a table without frames");
        auto& view = showWave(table, 0.5f);
        view.voicePositions = {0.25f, 1.4f, -0.3f};
        const auto shot = paintNow(view);

        // Without frames the view is only its frame: nothing bright above the bar.
        float brightest = 0.0f;
        for (int y = 4; y < 186; ++y)
            for (int x = 4; x < waveViewWidth - 4; ++x)
                brightest = juce::jmax(brightest, shot.getPixelAt(x, y).getBrightness());
        EXPECT_LT(brightest, 0.4f);

        const juce::Colour bar(0xff0d1218);
        EXPECT_TRUE(coloursMatch(shot.getPixelAt(100, 194), bar, 2));
        // The position marker (2 px at 6 + 432 x 0.5 - 1) in half-strength cyan.
        EXPECT_TRUE(coloursMatch(shot.getPixelAt(221, 194),
                                 vf::test::blended(bar, OmbrivaleTheme::cyan.withAlpha((juce::uint8) 0x80)), 2));
        EXPECT_TRUE(coloursMatch(shot.getPixelAt(222, 194),
                                 vf::test::blended(bar, OmbrivaleTheme::cyan.withAlpha((juce::uint8) 0x80)), 2));
        // The voices (3 px wide, 12 tall from y = 188), positions clamped to 0..1.
        for (const int x : {113, 114, 437, 438, 5, 6})
        {
            EXPECT_TRUE(coloursMatch(shot.getPixelAt(x, 194), OmbrivaleTheme::cyan, 2)) << x;
            EXPECT_TRUE(coloursMatch(shot.getPixelAt(x, 188), OmbrivaleTheme::cyan, 2)) << x;
        }
    }
}
} // namespace
