#include "EngineProbe.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using vf::test::EngineRig;

/** Renders whole control blocks and returns where the two VIREN sides stand afterwards. */
struct Sides
{
    float x[2], y[2];
};
Sides renderAndLook(EngineRig& rig, int samples, juce::MidiBuffer midi = {})
{
    rig.render(samples, midi);
    const auto& s = rig.engine->latestUiSnapshot();
    return {{s.sideX[0], s.sideX[1]}, {s.sideY[0], s.sideY[1]}};
}

TEST(SpatialEngine, SidesFollowTheKnobsTheUnisonSpreadAndTheModulation)
{
    EngineRig rig;
    rig.set("viren_on", 1.0f);
    rig.set("viren_x", -60.0f);
    rig.set("viren_y", 80.0f);
    auto s = renderAndLook(rig, 32);
    EXPECT_FLOAT_EQ(s.x[0], -0.6f); // the first placement is taken as it comes
    EXPECT_FLOAT_EQ(s.x[1], -0.6f);
    EXPECT_FLOAT_EQ(s.y[0], 0.8f);

    // A unison oscillator parts the sides by 0.4 each way at full spread (side A held at the edge).
    rig.set("osca_unison", 2.0f);
    rig.set("unison_spread", 100.0f);
    renderAndLook(rig, 32 * 100); // the knob glides over this host block
    s = renderAndLook(rig, 32 * 100);
    EXPECT_NEAR(s.x[0], -1.0f, 1e-5f);
    EXPECT_NEAR(s.x[1], -0.2f, 1e-5f);

    // The modulation of viren_x moves the point by its modulated value.
    rig.set("unison_spread", 0.0f);
    rig.extra.mod[0] = {"MACRO1", "viren_x", false, 0.0f, true};
    rig.set("macro1", 100.0f);
    rig.set("mod01_amt", 40.0f);
    rig.compile();
    // The knobs glide over one host block (the first of these), then the placement settles.
    renderAndLook(rig, 32 * 130);
    s = renderAndLook(rig, 32 * 130);
    const int viren = rig.engine->modDestinationIds().indexOf("viren_x");
    const float modulated = rig.engine->latestUiSnapshot().destValue[viren] * 2.0f - 1.0f;
    EXPECT_GT(modulated, -0.6f + 0.1f);
    EXPECT_NEAR(s.x[0], modulated, 1e-4f);
    EXPECT_NEAR(s.x[1], modulated, 1e-4f);
}

TEST(SpatialEngine, MoveFigureRunsWhileTheDelayIsOff)
{
    EngineRig rig;
    rig.set("viren_on", 1.0f);
    rig.set("viren_x", 70.0f); // the margins of a full-size circle pin the centre to (0, 0.5)
    rig.set("viren_y", 10.0f);
    rig.set("fx_delay_move", 2.0f); // CIRCLE
    rig.set("fx_delay_move_radius", 100.0f);
    rig.set("fx_delay_move_speed", 100.0f); // two cycles per bar: one per second at 120 BPM

    // While the VIREN delay sounds, the point follows the delay's own MOVE figure, so it leaves the
    // clamped centre (0, 0.5).
    auto s = renderAndLook(rig, 32 * 50);
    EXPECT_GT(std::hypot(s.x[0] - 0.0f, s.y[0] - 0.5f), 0.1f);

    // With the delay off the engine's own figure circles the pad once a second, without allocating.
    rig.set("fx_delay_on", 0.0f);
    float lowX = 1, highX = -1, lowY = 1, highY = 0;
    juce::AudioBuffer<float> buffer(2, 32);
    juce::MidiBuffer midi;
    size_t allocations = 0;
    for (int block = 0; block < 1500; ++block)
    {
        {
            vf::test::ScopedAllocationCounter counter;
            rig.engine->render(buffer, midi);
            allocations += counter.count();
        }
        const auto& snapshot = rig.engine->latestUiSnapshot();
        s = {{snapshot.sideX[0], snapshot.sideX[1]}, {snapshot.sideY[0], snapshot.sideY[1]}};
        lowX = std::min(lowX, s.x[0]);
        highX = std::max(highX, s.x[0]);
        lowY = std::min(lowY, s.y[0]);
        highY = std::max(highY, s.y[0]);
    }
    EXPECT_LT(lowX, -0.98f);
    EXPECT_GT(highX, 0.98f);
    EXPECT_LT(lowY, 0.02f); // half the radius each way from the middle depth
    EXPECT_GT(highY, 0.98f);
    EXPECT_EQ(allocations, 0u);
}

TEST(SpatialEngine, FollowScalesWithTheVelocityOfThePlayedNote)
{
    auto sweep = [](juce::uint8 velocity)
    {
        EngineRig rig;
        rig.set("viren_on", 1.0f);
        rig.set("viren_y", 0.0f);
        rig.set("fx_delay_move", 9.0f); // FOLLOW
        rig.set("fx_delay_move_radius", 50.0f);
        rig.set("fx_delay_move_speed", 100.0f);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, velocity), 0);
        rig.render(32, midi);
        float reach = 0.0f;
        for (int block = 0; block < 6000; ++block)
            reach = std::max(reach, renderAndLook(rig, 32).y[0]);
        return reach;
    };
    const float loud = sweep(127), soft = sweep(32);
    EXPECT_GT(loud, 0.1f);
    EXPECT_LE(loud, 0.35f * 0.5f + 1e-5f);
    EXPECT_NEAR(soft / loud, 32.0f / 127.0f, 0.02f);
}

TEST(SpatialEngine, SwitchingOnFromSilencePlacesAfresh)
{
    EngineRig rig;
    rig.set("viren_on", 1.0f);
    rig.set("viren_x", -80.0f);
    renderAndLook(rig, 32 * 10);

    rig.set("viren_on", 0.0f);
    renderAndLook(rig, 48000 / 10); // 100 ms: faded out
    rig.set("viren_x", 90.0f);
    auto s = renderAndLook(rig, 32 * 10);
    EXPECT_FLOAT_EQ(s.x[0], -0.8f); // while silent the sides stay where they were

    rig.set("viren_on", 1.0f);
    s = renderAndLook(rig, 32);
    EXPECT_FLOAT_EQ(s.x[0], 0.9f); // no glide from the old place

    // Switched off and on again while still fading out: the placement glides on.
    renderAndLook(rig, 48000 / 10);
    rig.set("viren_on", 0.0f);
    renderAndLook(rig, 64);
    rig.set("viren_x", -90.0f);
    rig.set("viren_on", 1.0f);
    s = renderAndLook(rig, 32);
    EXPECT_NEAR(s.x[0], 0.9f + (-0.9f - 0.9f) * (1.0f - std::exp(-32.0f / 24.0f)), 1e-5f);
}
} // namespace
