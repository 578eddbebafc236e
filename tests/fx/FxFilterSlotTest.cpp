/*
 * Drives the rack's filter slot through host parameters, using the fixture's rack, host and driver
 * with the slot soloed. White-noise responses of each model are compared with analytic values: the
 * clean modes, the ladder, the comb in both polarities and the formant. The second test replays
 * different histories and requires exactly equal output afterwards, so ladder state must not
 * survive a switch to another type and back, or the slot being turned off and on.
 */
#include "FxRackFixture.h"
#include "Spectrum.h"

#include <cmath>

using vf::test::FxRackTest;
using vf::test::StereoBuses;

namespace
{
struct Setting
{
    const char* id;
    float value;
};

struct Point
{
    double frequency;
    double gainDb;
    double tolerance;
};
} // namespace

TEST_F(FxRackTest, TheFilterSlotGivesEachModelItsResponse)
{
    // Expected comb scale for a feedback of 0.485 at resonance 0.5. The peak comb / (1 - 0.485) is
    // about +4.6 dB and the trough comb / (1 + 0.485) about -4.6 dB; they mirror each other
    // because their product is 1.
    const double comb = std::sqrt(1.0 - 0.485 * 0.485); // resonance 0.5: feedback 0.485
    const double combPeak = vf::test::toDb(comb / (1.0 - 0.485));
    const double combTrough = vf::test::toDb(comb / (1.0 + 0.485));
    struct Case
    {
        const char* name;
        std::vector<Setting> settings;
        std::vector<Point> points;
    };
    // Traced values: a second-order high-pass at half its cutoff is 10 log10(1 + 2^4), 12.3 dB
    // down. The notch at 100 Hz has r = 0.1, giving 0.99 / sqrt(0.9801 + 0.02), about 0.99. The
    // ladder at its cutoff loses 3.01 dB in each of four poles, 12.04 dB in all.
    const Case cases[] = {
        {"CLEAN LP24 at 2 kHz: fourth-order Butterworth",
         {{"fx_filter_type", 0}, {"fx_filter_mode", 1}, {"fx_filter_cutoff", 2000}},
         {{300, 0.0, 0.02}, {2000, -3.01, 0.05}, {4000, -24.6, 0.3}}},
        {"CLEAN HP12 at 500 Hz",
         {{"fx_filter_type", 0}, {"fx_filter_mode", 2}, {"fx_filter_cutoff", 500}},
         {{500, -3.01, 0.05}, {250, -12.3, 0.1}, {8000, 0.0, 0.02}}},
        {"CLEAN BP at 1 kHz",
         {{"fx_filter_type", 0}, {"fx_filter_mode", 4}, {"fx_filter_cutoff", 1000}},
         {{1000, 0.0, 0.05}}},
        {"CLEAN NOTCH at 1 kHz",
         {{"fx_filter_type", 0}, {"fx_filter_mode", 5}, {"fx_filter_cutoff", 1000}},
         {{1000, -60.0, 25.0}, {100, vf::test::toDb(0.99), 0.02}}}, // |1 - r^2| / sqrt((1 - r^2)^2 + 2 r^2)
        {"LADDER LP24 at 1 kHz: four poles at -3 dB each",
         {{"fx_filter_type", 1}, {"fx_filter_mode", 1}, {"fx_filter_cutoff", 1000}},
         {{1000, -12.04, 0.1}, {100, -40.0 * std::log10(1.01), 0.02}}}, // amplitude (1 + r^2)^-2
        {"COMB + at 500 Hz: peaks at every multiple",
         {{"fx_filter_type", 2}, {"fx_filter_cutoff", 500}, {"fx_filter_reso", 50}},
         {{500, combPeak, 0.05}, {750, combTrough, 0.05}, {1000, combPeak, 0.05}}},
        {"COMB - at 500 Hz: peaks at odd multiples only",
         {{"fx_filter_type", 2}, {"fx_filter_cutoff", 500}, {"fx_filter_reso", 50}, {"fx_filter_comb_pol", 1}},
         {{500, combPeak, 0.05}, {1000, combTrough, 0.05}, {1500, combPeak, 0.05}}},
        {"FORMANT at 20 Hz: the vowel a",
         {{"fx_filter_type", 3}, {"fx_filter_cutoff", 20}, {"fx_filter_reso", 100}},
         {{730, vf::test::toDb(std::pow(10.0, 1.48)), 0.5}, {2440, vf::test::toDb(0.4 * std::pow(10.0, 1.48)), 0.5}}},
    };
    const auto noise = vf::test::whiteNoise(1 << 17, 51);
    for (const auto& c : cases)
    {
        rack.reset();
        soloSlot("filter");
        // Resonance and comb polarity are set for every case, so a case that omits them runs with
        // 0.
        host.set("fx_filter_reso", 0.0f);
        host.set("fx_filter_comb_pol", 0.0f);
        for (const auto& s : c.settings)
            host.set(s.id, s.value);
        StereoBuses buses(noise.size());
        // Quiet enough that the ladder's saturating feedback stays linear.
        for (size_t i = 0; i < noise.size(); ++i)
            buses.mainL[i] = buses.mainR[i] = noise[i] * 0.01f;
        // The input is copied before the run because the buses are processed in place.
        const auto input = buses.mainL;
        driver.run(buses, 512);
        for (const auto& p : c.points)
            EXPECT_NEAR(vf::test::measuredGainDb(input, buses.mainL, p.frequency, 48000.0), p.gainDb, p.tolerance)
                << c.name << " at " << p.frequency << " Hz";
        // Both channels carry the same input, so every model must treat them identically.
        EXPECT_EQ(buses.mainL, buses.mainR) << c.name;
    }
}

TEST_F(FxRackTest, AFilterModelComesBackFromClearedStateAfterATypeChangeOrASlotRestart)
{
    soloSlot("filter");
    host.set("fx_filter_type", 1.0f);
    host.set("fx_filter_reso", 80.0f);
    host.set("fx_filter_cutoff", 700.0f);
    // Resets the rack, selects the ladder, replays a history, then returns the left output of 2048
    // further noise samples. Equal results after different histories mean none of them left a
    // trace in the filter state.
    const auto after = [&](const std::function<void()>& history)
    {
        rack.reset();
        host.set("fx_filter_type", 1.0f);
        history();
        auto buses = noiseBuses(2048);
        driver.run(buses, 128);
        return buses.mainL;
    };
    const auto runFor = [&](size_t samples)
    {
        auto buses = noiseBuses(samples);
        driver.run(buses, 128);
    };

    // The history ends with the ladder on at full mix in every case; its state must not carry.
    const auto fresh = after([&] { runFor(64); });
    const auto backFromComb = after(
        [&]
        {
            runFor(1024);
            host.set("fx_filter_type", 2.0f);
            runFor(256);
            host.set("fx_filter_type", 1.0f);
            runFor(64);
        });
    EXPECT_EQ(backFromComb, fresh) << "ladder -> comb -> ladder";

    const auto restarted = after(
        [&]
        {
            runFor(1024);
            host.set("fx_filter_on", 0.0f);
            // The slot is held off for 20 blocks of 32 here and for 2 in the reference. The same
            // 16 blocks after switching on must then lead to identical output.
            runFor(32 * 20);
            host.set("fx_filter_on", 1.0f);
            runFor(32 * 16);
        });
    const auto freshRamp = after(
        [&]
        {
            host.set("fx_filter_on", 0.0f);
            runFor(32 * 2);
            host.set("fx_filter_on", 1.0f);
            runFor(32 * 16);
        });
    EXPECT_EQ(restarted, freshRamp) << "slot off until silent and on again";
}
