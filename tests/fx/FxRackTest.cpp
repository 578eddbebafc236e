/*
 * Exercises FxRack through the fixture: every parameter binds, off or neutral slots pass audio
 * unchanged, order and mix changes ramp at fixed rates, and modulated values override bound ones.
 * It also checks the reverb input's delay and high-pass, that host block sizes leave the output
 * unchanged, that a slot switched on fades in, and that units stay bounded and recover from
 * non-finite input. A final test checks that processing allocates nothing and repeats exactly.
 * Tests drive the rack through RackDriver and read its internals through FxRackProbe.
 */
#include "FxRackFixture.h"
#include "support/FxRackProbe.h"
#include "Spectrum.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vf::synth::FxRack;
using vf::synth::FxRackProbe;
using vf::test::FxRackTest;
using vf::test::RackDriver;
using vf::test::slotWords;
using vf::test::StereoBuses;

TEST_F(FxRackTest, BindsEverySlotParameterById)
{
    // Each index below numParameters must resolve to a bound parameter; a failure prints the id
    // that did not.
    for (int i = 0; i < FxRack::numParameters; ++i)
        EXPECT_NE(FxRackProbe::parameter(rack, i), nullptr) << FxRack::parameterId(i);
}

TEST_F(FxRackTest, SilentOrNeutralSlotsLeaveTheSignalBitIdentical)
{
    struct Case
    {
        const char* name;
        bool viren;
        float mix;
    };
    const Case cases[] = {
        {"every slot on at mix 0", false, 0.0f},         {"every slot on at mix 0, VIREN on", true, 0.0f},
        {"neutral settings at full mix", false, 100.0f}, {"neutral settings at full mix, VIREN on", true, 100.0f},
        {"neutral settings at half mix", true, 50.0f},
    };
    for (const auto& c : cases)
    {
        rack.reset();
        for (auto* word : slotWords)
        {
            host.set(juce::String("fx_") + word + "_on", 1.0f);
            host.set(juce::String("fx_") + word + "_mix", c.mix);
        }
        // Neutral units: the equaliser at its defaults; the others are neutral at any setting
        // only until they are built, so they stay off here.
        for (auto* word : {"drive", "chorus", "flanger", "phaser", "comp", "filter", "delay", "reverb"})
            host.set(juce::String("fx_") + word + "_on", c.mix == 0.0f ? 1.0f : 0.0f);

        driver.viren = c.viren;
        const auto input = noiseBuses(32 * 40);
        auto buses = input;
        // 1280 samples, forty blocks of 32, run in host blocks of 64; every channel must come out
        // equal to the input bit for bit.
        driver.run(buses, 64);
        EXPECT_EQ(buses.mainL, input.mainL) << c.name;
        EXPECT_EQ(buses.mainR, input.mainR) << c.name;
        EXPECT_EQ(buses.sendL, input.sendL) << c.name;
        EXPECT_EQ(buses.sendR, input.sendR) << c.name;
    }
}

TEST_F(FxRackTest, AnOrderChangeDipsTheMainPairAndSwapsAtSilence)
{
    allSlotsOff();
    driver.viren = true;

    struct Case
    {
        const char* name;
        bool changeBackAfterTwoBlocks;
        std::vector<float> gainAtBlockEnds;
    };
    // Expected main-pair gain at the end of each 32-sample block. With one change, it falls 1/8
    // per block to 0 at block 7 and climbs back to 1 at block 15. When the order goes back at
    // block 2, it still reaches 0 at block 7, rises one step, returns to 0 at block 9, then climbs
    // to 1 at block 17.
    const Case cases[] = {
        {"one change",
         false,
         {0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f, 0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f,
          1.0f, 1.0f}},
        {"changed back before the swap",
         true,
         {0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f, 0.0f, 0.125f, 0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f,
          0.75f, 0.875f, 1.0f, 1.0f}},
    };
    const int32_t original[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const int32_t changed[9] = {8, 7, 6, 5, 4, 3, 2, 1, 0};

    for (const auto& c : cases)
    {
        rack.reset();
        std::copy(original, original + 9, driver.order);
        auto settle = constantBuses(64, 1.0f);
        // Two blocks at the original order, so the rack has run with it before the change.
        driver.run(settle, 32);

        std::copy(changed, changed + 9, driver.order);
        for (size_t block = 0; block < c.gainAtBlockEnds.size(); ++block)
        {
            if (c.changeBackAfterTwoBlocks && block == 2)
                std::copy(original, original + 9, driver.order);
            auto buses = constantBuses(32, 1.0f);
            driver.run(buses, 32);
            EXPECT_EQ(buses.mainL[31], c.gainAtBlockEnds[block]) << c.name << ", block " << block;
            EXPECT_EQ(buses.mainR[31], c.gainAtBlockEnds[block]) << c.name << ", block " << block;
            EXPECT_EQ(buses.sendL[31], 1.0f) << "the send pair is never dipped";
            // Inside a block the gain moves linearly by 1/32 of the step per sample.
            const float start = block == 0 ? 1.0f : c.gainAtBlockEnds[block - 1];
            // Sample 31 holds the block's end value, so sample n carries (n + 1)/32 of the step
            // and sample 15 is half way: block 0 expects 1 + (0.875 - 1) * 0.5 = 0.9375.
            EXPECT_FLOAT_EQ(buses.mainL[15], start + (c.gainAtBlockEnds[block] - start) * 0.5f);
            // In the one-change case, the rack's order is still the original at the block where
            // the gain reaches 0.
            if (!c.changeBackAfterTwoBlocks && c.gainAtBlockEnds[block] == 0.0f)
            {
                EXPECT_TRUE(std::equal(FxRackProbe::order(rack), FxRackProbe::order(rack) + 9, original)) << "the swap waits for silence";
            }
        }
        // After the rise, the rack holds the reversed order, or the original again when it was
        // changed back.
        const auto& finalOrder = c.changeBackAfterTwoBlocks ? original : changed;
        EXPECT_TRUE(std::equal(FxRackProbe::order(rack), FxRackProbe::order(rack) + 9, finalOrder)) << c.name;
    }
}

TEST_F(FxRackTest, AMixRampsAtMostFullScalePerTenMillisecondsExceptRightAfterAReset)
{
    // A low shelf far up the spectrum turns a constant into 1/8 of itself almost at once, so the
    // output of a constant shows the mix: out = 1 + (shelf - 1) * mix.
    allSlotsOff();
    host.set("fx_eq_low_gain", -18.0f);
    host.set("fx_eq_low_freq", 12000.0f);
    host.set("fx_eq_on", 1.0f);
    // 10^(-18/20) ≈ 0.126 is the shelf's gain on a constant, the 1/8 of the comment above.
    const float shelf = std::pow(10.0f, -18.0f / 20.0f);

    struct Case
    {
        const char* name;
        bool switchedOnAfterAReset;
        int blocksToFullMix;
    };
    const Case cases[] = {{"slot switched on while running", false, 15}, {"first update after a reset", true, 0}};
    for (const auto& c : cases)
    {
        rack.reset();
        // Running 64 samples with the slot off first means the switch-on lands on a rack that has
        // already run, not on the first update after the reset.
        if (!c.switchedOnAfterAReset)
        {
            host.set("fx_eq_on", 0.0f);
            auto before = constantBuses(64, 1.0f);
            driver.run(before, 64);
            host.set("fx_eq_on", 1.0f);
        }
        for (int block = 1; block <= 20; ++block)
        {
            auto buses = constantBuses(32, 1.0f);
            driver.run(buses, 32);
            // Fifteen blocks of 32 samples are 480 samples, 10 ms at 48 kHz; block 6 expects 6/15
            // = 0.4, and from block 15 on the mix is 1.
            const float expectedMix = std::min(1.0f, float(block) / float(std::max(1, c.blocksToFullMix)));
            // Inverts out = 1 + (shelf - 1) * mix on the block's last sample: an output of 0.65
            // gives (1 - 0.65) / (1 - 0.126) ≈ 0.40.
            const float mix = (1.0f - buses.mainL[31]) / (1.0f - shelf);
            // Block 1 is left out; the after-reset case expects full mix from block 2 on.
            if (block > 1)
            {
                EXPECT_NEAR(mix, c.blocksToFullMix == 0 ? 1.0f : expectedMix, 1e-4f) << c.name << ", block " << block;
            }
        }
    }
}

TEST_F(FxRackTest, ModulatedValuesOverrideTheBoundParameters)
{
    allSlotsOff();
    host.set("fx_eq_on", 1.0f);
    host.set("fx_eq_mid_gain", 0.0f);
    const auto* midGain = FxRackProbe::parameter(rack, FxRack::eqMidGain);
    const auto* lowGain = FxRackProbe::parameter(rack, FxRack::eqLowGain);
    // The first entry for a parameter wins; entries for other parameters do not disturb it.
    const vf::dsp::ModulatedValue list[] = {{lowGain, 0.0f}, {midGain, 12.0f}, {midGain, -12.0f}};
    // The driver gets all three entries; the raw mid gain is 0, so any gain measured comes from
    // the list.
    driver.modulated = list;
    driver.modulatedCount = 3;

    const auto noise = vf::test::whiteNoise(1 << 16, 11);
    StereoBuses buses(noise.size());
    buses.mainL = buses.mainR = noise;
    driver.run(buses, 512);
    // +12 dB at 1 kHz shows the first mid-gain entry won over both the raw 0 and the later -12.
    EXPECT_NEAR(vf::test::measuredGainDb(noise, buses.mainL, 1000.0, 48000.0), 12.0, 0.1);

    // With a count of 0 the list is not read, and the host's mid gain of 0 comes back; a null
    // parameter gives 0 even with three entries.
    EXPECT_EQ(vf::synth::lookupModulatedValue(list, 0, midGain), 0.0f) << "an empty list reads the raw value";
    EXPECT_EQ(vf::synth::lookupModulatedValue(list, 3, nullptr), 0.0f) << "a missing parameter reads as 0";
}

TEST_F(FxRackTest, TheReverbInputIsAHighPassedMonoSumBehindThePreDelay)
{
    struct Case
    {
        float preDelayMs;
        int expectedSamples;
    };
    // 10 ms at 48 kHz is 480 samples and 200 ms is 9600; 250 ms also expects 9600, so the
    // pre-delay stops at 200 ms.
    const Case cases[] = {{0.0f, 0}, {10.0f, 480}, {200.0f, 9600}, {250.0f, 9600}};
    auto& reverb = FxRackProbe::reverb(rack);
    for (const auto& c : cases)
    {
        vf::synth::ReverbSettings settings;
        settings.preDelayMs = c.preDelayMs;
        reverb.setParameters(settings);
        reverb.reset();
        std::vector<float> out;
        for (int i = 0; i < 12000; ++i)
            out.push_back(vf::synth::pushReverbInput(reverb, i == 0 ? 2.0f : 0.0f, 0.0f));
        // An impulse of 2 on one side is a mono impulse of 1; a high-pass's impulse response
        // starts with its b0, just below 1.
        const auto first = std::find_if(out.begin(), out.end(), [](float v) { return v != 0.0f; });
        EXPECT_EQ(first - out.begin(), c.expectedSamples) << c.preDelayMs << " ms";
        EXPECT_NEAR(*first, 0.986, 0.001);
    }

    // The high-pass: -3 dB at 150 Hz, the cookbook's second-order slope below, flat above.
    reverb.setParameters(vf::synth::ReverbSettings{});
    reverb.reset();
    const auto noise = vf::test::whiteNoise(1 << 17, 13);
    std::vector<float> out(noise.size());
    for (size_t i = 0; i < noise.size(); ++i)
        out[i] = vf::synth::pushReverbInput(reverb, noise[i], noise[i]);
    std::vector<float> delayedIn(noise.size(), 0.0f);
    // The input is shifted by 480 samples, the default pre-delay this test assumes, so the gain is
    // measured between aligned signals.
    std::copy(noise.begin(), noise.end() - 480, delayedIn.begin() + 480);
    EXPECT_NEAR(vf::test::measuredGainDb(delayedIn, out, 150.0, 48000.0), -3.01, 0.05);
    // 75 Hz is one octave below the -3 dB point, where the second-order slope is expected to give
    // about -12.3 dB.
    EXPECT_NEAR(vf::test::measuredGainDb(delayedIn, out, 75.0, 48000.0), -12.3, 0.1);
    EXPECT_NEAR(vf::test::measuredGainDb(delayedIn, out, 2000.0, 48000.0), 0.0, 0.02);
}

TEST_F(FxRackTest, HostBlockSizesDoNotChangeTheOutput)
{
    for (auto* word : slotWords)
    {
        host.set(juce::String("fx_") + word + "_on", 1.0f);
        host.set(juce::String("fx_") + word + "_mix", 70.0f);
    }
    host.set("fx_eq_mid_gain", 9.0f);
    host.set("fx_eq_lowcut", 80.0f);

    // The compressor primes its levels from the peak of the first chunk it sees after a reset,
    // which depends on where the host's block ends; a silent first control block hides that.
    auto input = noiseBuses(48000 / 4);
    for (auto* channel : {&input.mainL, &input.mainR, &input.sendL, &input.sendR})
        std::fill(channel->begin(), channel->begin() + 32, 0.0f);
    std::vector<StereoBuses> results;
    // Host blocks of 1, 37 and 512 samples: one sample at a time, a size that is not a multiple of
    // 32, and a large block.
    for (int hostBlock : {1, 37, 512})
    {
        // Preparing, not just resetting: the reverb's line modulation runs on through a reset.
        rack.prepare(48000.0);
        RackDriver d{rack};
        d.viren = true;
        auto buses = input;
        // Settings move while the audio runs: glides, an order change and mix ramps.
        d.run(buses, 0, 3000, hostBlock);
        host.set("fx_eq_mid_gain", -4.0f);
        host.set("fx_eq_high_gain", 6.0f);
        host.set("fx_eq_mix", 20.0f);
        std::reverse(d.order, d.order + 9);
        d.run(buses, 3000, buses.size() - 3000, hostBlock);
        // The host outlives the loop, so the first run's settings are restored before the next
        // host block size is tried.
        host.set("fx_eq_mid_gain", 9.0f);
        host.set("fx_eq_high_gain", 0.0f);
        host.set("fx_eq_mix", 70.0f);
        results.push_back(buses);
    }
    for (size_t i = 1; i < results.size(); ++i)
    {
        EXPECT_EQ(results[i].mainL, results[0].mainL);
        EXPECT_EQ(results[i].mainR, results[0].mainR);
        EXPECT_EQ(results[i].sendL, results[0].sendL);
    }
    // The rack must have changed the signal, so the equality above is not a plain pass-through.
    EXPECT_NE(results[0].mainL, input.mainL);
}

TEST_F(FxRackTest, ASlotSwitchedOnResetsItsUnitAndFadesItsInputInOverTenMilliseconds)
{
    // A flanger at zero depth and no feedback turns a constant 1 into the average of its input
    // now and 1 ms ago; the fade shows as a dip while its input rises from silence.
    allSlotsOff();
    host.set("fx_flanger_depth", 0.0f);
    host.set("fx_flanger_fb", 0.0f);
    auto settle = constantBuses(64, 1.0f);
    driver.run(settle, 64);

    const auto switchOn = [&]
    {
        host.set("fx_flanger_on", 1.0f);
        auto buses = constantBuses(640, 1.0f);
        driver.run(buses, 64);
        return buses.mainL;
    };
    // With f(n) = g(n) = (n + 1) / 480, the fade and the mix: out = 1 + ((f(n) + f(n - 48)) / 2 - 1) g(n).
    const auto fresh = switchOn();
    // At n = 0, f = g = 1/480 and f(-48) = 0, giving 1 - (1/480)(1 - 0.5/480). At n = 239, (0.5 +
    // 0.4)/2 = 0.45 with g = 0.5 gives 0.725. At n = 479, (1 + 0.9)/2 = 0.95 with g = 1.
    EXPECT_FLOAT_EQ(fresh[0], 1.0f - 1.0f / 480.0f * (1.0f - 0.5f / 480.0f));
    EXPECT_NEAR(fresh[239], 0.725f, 1e-5f);
    EXPECT_NEAR(fresh[479], 0.95f, 1e-5f);
    // From n = 527, both f(n) and f(n - 48) have reached 1, so the output is exactly 1.
    EXPECT_EQ(fresh[527], 1.0f);
    EXPECT_EQ(fresh[639], 1.0f);

    // Off for two blocks, so the mix has not reached 0: back on, nothing resets or fades.
    host.set("fx_flanger_on", 0.0f);
    auto off = constantBuses(64, 1.0f);
    // 64 samples are two blocks of 32, well short of the 480-sample ramp down.
    driver.run(off, 64);
    const auto resumed = switchOn();
    EXPECT_EQ(resumed, std::vector<float>(resumed.size(), 1.0f));

    // Off until silent, then on again: a fresh start.
    host.set("fx_flanger_on", 0.0f);
    // 640 samples, twenty blocks, outlast the 480-sample ramp, so the slot has reached silence.
    auto longOff = constantBuses(32 * 20, 1.0f);
    driver.run(longOff, 64);
    // The fresh start must repeat the first switch-on sample for sample.
    EXPECT_EQ(switchOn(), fresh);
}

TEST_F(FxRackTest, EveryUnitStaysBoundedAtExtremeSettings)
{
    struct Setting
    {
        const char* id;
        float value;
    };
    struct Case
    {
        const char* slot;
        std::vector<Setting> settings;
    };
    // Each case pushes one slot's settings to extreme values at full mix.
    const Case cases[] = {
        {"drive", {{"fx_drive_amt", 100.0f}, {"fx_drive_tone", 100.0f}, {"fx_drive_type", 2.0f}}},
        {"drive", {{"fx_drive_amt", 100.0f}, {"fx_drive_tone", 0.0f}, {"fx_drive_type", 3.0f}}},
        {"chorus", {{"fx_chorus_voices", 8.0f}, {"fx_chorus_period", 0.025f}, {"fx_chorus_depth", 100.0f}}},
        {"flanger", {{"fx_flanger_period", 0.025f}, {"fx_flanger_depth", 100.0f}, {"fx_flanger_fb", 100.0f}}},
        {"flanger", {{"fx_flanger_period", 20.0f}, {"fx_flanger_depth", 0.0f}, {"fx_flanger_fb", -100.0f}}},
        {"phaser",
         {{"fx_phaser_stages", 4.0f},
          {"fx_phaser_period", 0.025f},
          {"fx_phaser_depth", 100.0f},
          {"fx_phaser_fb", 100.0f}}},
        {"phaser", {{"fx_phaser_stages", 0.0f}, {"fx_phaser_depth", 0.0f}, {"fx_phaser_fb", -100.0f}}},
        {"eq",
         {{"fx_eq_low_gain", 18.0f},
          {"fx_eq_mid_gain", 18.0f},
          {"fx_eq_high_gain", 18.0f},
          {"fx_eq_mid_width", 0.0f},
          {"fx_eq_high_freq", 20000.0f}}},
        {"comp",
         {{"fx_comp_mode", 0.0f},
          {"fx_comp_down", 0.0f},
          {"fx_comp_up", 100.0f},
          {"fx_comp_attack", 0.0001f},
          {"fx_comp_release", 0.01f}}},
        {"filter", {{"fx_filter_type", 0.0f}, {"fx_filter_reso", 100.0f}, {"fx_filter_drive", 100.0f}}},
        {"filter", {{"fx_filter_type", 1.0f}, {"fx_filter_reso", 100.0f}, {"fx_filter_cutoff", 20000.0f}}},
        {"filter", {{"fx_filter_type", 2.0f}, {"fx_filter_reso", 100.0f}, {"fx_filter_cutoff", 20.0f}}},
        {"filter", {{"fx_filter_type", 3.0f}, {"fx_filter_reso", 100.0f}, {"fx_filter_drive", 100.0f}}},
    };
    for (const auto& c : cases)
    {
        allSlotsOff();
        rack.reset();
        host.set(juce::String("fx_") + c.slot + "_on", 1.0f);
        host.set(juce::String("fx_") + c.slot + "_mix", 100.0f);
        for (const auto& s : c.settings)
            host.set(s.id, s.value);
        // 24000 samples, half a second of full-scale noise per case, in host blocks of 512.
        auto buses = noiseBuses(24000);
        driver.run(buses, 512);
        float peak = 0.0f;
        for (const float v : buses.mainL)
        {
            ASSERT_TRUE(std::isfinite(v)) << c.slot;
            peak = std::max(peak, std::abs(v));
        }
        // Full-scale noise in; at most the gains the units can give (+18 dB bands, resonances).
        EXPECT_LT(peak, 32.0f) << c.slot;
        // The host is shared across cases, so each case's settings return to their defaults before
        // the next one.
        for (const auto& s : c.settings)
            host.parameters.getParameter(s.id)->setValueNotifyingHost(
                host.parameters.getParameter(s.id)->getDefaultValue());
    }
}

TEST_F(FxRackTest, WithEverySlotOnNothingAllocatesAndTheOutputRepeats)
{
    const auto setUp = [](vf::test::FxParameterHost& h)
    {
        for (auto* word : slotWords)
            h.set(juce::String("fx_") + word + "_on", 1.0f);
        h.set("fx_eq_mid_gain", 5.0f);
        h.set("fx_drive_amt", 60.0f);
        h.set("fx_filter_type", 1.0f);
        h.set("fx_comp_mode", 1.0f);
    };
    setUp(host);
    auto buses = noiseBuses(4096);
    driver.viren = true;

    {
        // The counter covers two runs, an order reversal and a reset; none of them may allocate.
        vf::test::ScopedAllocationCounter allocations;
        driver.run(buses, 0, 2048, 100);
        std::reverse(driver.order, driver.order + 9);
        rack.reset();
        driver.run(buses, 2048, 2048, 100);
        EXPECT_EQ(allocations.count(), 0u);
    }

    // A second rack with its own host, set up and driven through the same calls on the same seeded
    // noise, must give the same samples as the first.
    vf::test::FxParameterHost otherHost;
    setUp(otherHost);
    FxRack other(otherHost.parameters);
    other.prepare(48000.0);
    RackDriver otherDriver{other};
    otherDriver.viren = true;
    auto again = noiseBuses(4096);
    otherDriver.run(again, 0, 2048, 100);
    std::reverse(otherDriver.order, otherDriver.order + 9);
    other.reset();
    otherDriver.run(again, 2048, 2048, 100);
    EXPECT_EQ(again.mainL, buses.mainL);
    EXPECT_EQ(again.mainR, buses.mainR);
    EXPECT_EQ(again.sendL, buses.sendL);
}

TEST_F(FxRackTest, AUnitWhoseStateBreaksStartsAgainFromSilence)
{
    // A NaN and an infinity reach every unit of both rows (VIREN on), at full and at half mix.
    driver.viren = true;
    for (const char* slot : slotWords)
        for (const float mix : {100.0f, 50.0f})
        {
            SCOPED_TRACE(std::string(slot) + " at " + std::to_string(mix));
            soloSlot(slot);
            host.set(juce::String("fx_") + slot + "_mix", mix);
            rack.reset();
            auto buses = noiseBuses(72000);
            buses.mainL[1000] = std::numeric_limits<float>::quiet_NaN();
            buses.mainR[1001] = std::numeric_limits<float>::infinity();
            buses.sendL[1002] = -std::numeric_limits<float>::infinity();
            buses.sendR[1003] = std::numeric_limits<float>::quiet_NaN();
            driver.run(buses, 512);

            // Past the longest echo the unit can still hold: numbers again, and the sound is back.
            const size_t from = 48000;
            double sum = 0.0;
            for (size_t n = from; n < buses.size(); ++n)
            {
                ASSERT_TRUE(std::isfinite(buses.mainL[n]) && std::isfinite(buses.mainR[n])) << n;
                sum += (double) buses.mainL[n] * buses.mainL[n];
            }
            // An RMS above 0.05 shows the noise is heard again, not only that the samples are
            // finite.
            EXPECT_GT(std::sqrt(sum / (double) (buses.size() - from)), 0.05);
        }
}
