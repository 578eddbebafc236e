/*
 * Checks that an FxRack that skips unit settings which would change nothing gives the same samples
 * as a rack told to set every unit at every control update. Both racks share one parameter host,
 * so each step's change reaches both. Each step then runs the same span of the same noise through
 * both drivers, with its own host block size and flag. The buffers are compared after every step.
 */
#include "FxRackFixture.h"
#include "support/FxRackProbe.h"

#include <gtest/gtest.h>

#include <functional>

using vf::synth::FxRack;
using vf::synth::FxRackProbe;
using vf::test::FxParameterHost;
using vf::test::RackDriver;
using vf::test::slotWords;
using vf::test::StereoBuses;

// The rack sets a unit only when that changes it; a rack that sets every unit at every control
// update is the reference, and the two must give the same samples whatever the settings do.
TEST(FxRackSettingsTest, SkippedSettingsGiveTheSamplesOfSettingEveryUnitEveryBlock)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FxParameterHost host;
    FxRack skipping{host.parameters};
    FxRack plain{host.parameters};
    // setUnitsEveryBlock makes this rack the reference that never skips a setting.
    plain.setUnitsEveryBlock = true;
    RackDriver skippingDriver{skipping};
    RackDriver plainDriver{plain};
    for (auto* rack : {&skipping, &plain})
        rack->prepare(48000.0);

    const auto on = [&](const char* word, bool state)
    { host.set(juce::String("fx_") + word + "_on", state ? 1.0f : 0.0f); };
    const auto set = [&](const char* id, float value) { host.set(id, value); };
    // A chorus depth of 12, handed to both drivers by the modulation step and withdrawn in the
    // step after it.
    vf::dsp::ModulatedValue depthModulated{FxRackProbe::parameter(skipping, FxRack::chorusDepth), 12.0f};

    struct Step
    {
        const char* name;
        std::function<void()> change;
        // Copied into both drivers' viren before the step runs.
        bool viren;
        // Counts such as 32 * 3 + 7 end a step partway through a block of 32, and hostBlock ranges
        // from 32 to 512, so skipped settings meet block edges that do not line up.
        int samples;
        int hostBlock;
    };
    const Step steps[] = {
        {"every slot on, at rest",
         [&]
         {
             for (auto* word : slotWords)
             {
                 on(word, true);
                 host.set(juce::String("fx_") + word + "_mix", 60.0f);
             }
         },
         false, 32 * 20, 64},
        {"settings of sounding units change mid-glide",
         [&]
         {
             set("fx_chorus_depth", 80.0f);
             set("fx_phaser_fb", -40.0f);
             set("fx_drive_amt", 70.0f);
             set("fx_eq_low_gain", 6.0f);
             set("fx_filter_cutoff", 900.0f);
         },
         true, 32 * 3 + 7, 48},
        {"units switched off",
         [&]
         {
             for (auto* word : {"drive", "chorus", "flanger", "phaser", "eq", "comp", "filter"})
                 on(word, false);
         },
         true, 32 * 30, 256},
        {"their settings changed while they rest",
         [&]
         {
             set("fx_chorus_depth", 20.0f);
             set("fx_chorus_width", 90.0f);
             set("fx_flanger_depth", 10.0f);
             set("fx_phaser_depth", 95.0f);
             set("fx_drive_tone", 10.0f);
             set("fx_comp_mode", 0.0f);
             set("fx_filter_type", 1.0f);
             set("fx_eq_mid_gain", -9.0f);
         },
         true, 32 * 5, 256},
        {"switched back on, one setting changed at the same update",
         [&]
         {
             set("fx_chorus_depth", 55.0f);
             for (auto* word : {"drive", "chorus", "flanger", "phaser", "eq", "comp", "filter"})
                 on(word, true);
         },
         true, 32 * 30, 100},
        {"a modulated setting, VIREN off",
         [&]
         {
             skippingDriver.modulated = plainDriver.modulated = &depthModulated;
             skippingDriver.modulatedCount = plainDriver.modulatedCount = 1;
         },
         false, 32 * 10, 32},
        {"the modulation ends, two units off",
         [&]
         {
             skippingDriver.modulatedCount = plainDriver.modulatedCount = 0;
             on("chorus", false);
             on("flanger", false);
         },
         true, 32 * 25, 64},
        {"their settings changed while they rest",
         [&]
         {
             set("fx_flanger_fb", 60.0f);
             set("fx_chorus_width", 10.0f);
         },
         true, 32 * 3, 64},
        {"the whole rack reset, the two back on",
         [&]
         {
             // Both racks are reset in the same step, so their states stay comparable.
             skipping.reset();
             plain.reset();
             on("chorus", true);
             on("flanger", true);
         },
         true, 32 * 20, 512},
    };

    size_t at = 0;
    size_t total = 0;
    // The steps form one continuous stream of 4679 samples, the sum of their counts.
    for (const auto& step : steps)
        total += (size_t) step.samples;
    StereoBuses input(total);
    input.mainL = vf::test::whiteNoise(total, 1);
    input.mainR = vf::test::whiteNoise(total, 2);
    input.sendL = vf::test::whiteNoise(total, 3);
    input.sendR = vf::test::whiteNoise(total, 4);
    // a and b start as the same copy; at moves forward, so each step writes the next span of each
    // in place.
    auto a = input;
    auto b = input;
    for (const auto& step : steps)
    {
        step.change();
        skippingDriver.viren = plainDriver.viren = step.viren;
        skippingDriver.run(a, at, (size_t) step.samples, step.hostBlock);
        plainDriver.run(b, at, (size_t) step.samples, step.hostBlock);
        at += (size_t) step.samples;
        // Whole buffers are compared, and ASSERT stops at the first step whose samples differ,
        // naming it.
        ASSERT_EQ(a.mainL, b.mainL) << step.name;
        ASSERT_EQ(a.mainR, b.mainR) << step.name;
        ASSERT_EQ(a.sendL, b.sendL) << step.name;
        ASSERT_EQ(a.sendR, b.sendR) << step.name;
    }
}
