/*
 * Renders a fixed set of sounds through a hosted instance and compares a 64-bit hash of each
 * render's raw sample bytes with a recorded value. Each Case bundles parameter settings,
 * modulation rows, a note plan and the expected hash. The test builds a fresh HostedSound per
 * case, renders the notes and checks that the result is not silent. It then hashes both channels
 * and, on a mismatch, prints the new hash in the same literal form the table uses.
 */
#include "HostedSound.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

// Steady sounds must render to the bit as they always have: each case's two channels are hashed
// and compared with the hash of the same render taken before the voice and output code last
// changed. A changed hash means a sound that users saved now sounds different.
namespace
{
using vf::test::Setting;

uint64_t fingerprint(const juce::AudioBuffer<float>& audio)
{
    // FNV-1a: start from the 64-bit offset basis, then for each byte XOR it in and multiply by the
    // 64-bit FNV prime.
    uint64_t h = 1469598103934665603ull;
    // Only channels 0 and 1 are hashed, so the buffer must hold at least two. Channel 0's bytes
    // all come before channel 1's.
    for (int c = 0; c < 2; ++c)
    {
        // The floats' bytes are read in memory order, so the hash depends on the machine's byte
        // order as well as on the samples.
        const auto* bytes = reinterpret_cast<const unsigned char*>(audio.getReadPointer(c));
        for (size_t i = 0; i < sizeof(float) * (size_t) audio.getNumSamples(); ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    }
    return h;
}

// A case's settings and rows are applied on top of the default sound. What labels every failure
// message.
struct Case
{
    const char* what;
    std::vector<Setting> settings;
    std::vector<vf::test::ModRowSetting> rows;
    std::vector<vf::harness::NotePlan> notes;
    uint64_t expected;
};

// Shared by most cases, so changing it changes every one of their expected hashes.
const std::vector<vf::harness::NotePlan> chord = {{48, 0.0, 0.5, 100}, {55, 0.05, 0.45, 90}, {64, 0.1, 0.4, 80}};

// Any change to a case's settings, rows or notes needs that case's expected hash recorded again.
std::vector<Case> cases()
{
    return {
        {"default sound", {}, {}, chord, 0xfa2d6382ba56be74ull},
        {"voices only, no effects", {{"fx_delay_on", 0}, {"fx_reverb_on", 0}}, {}, chord, 0xfdce84b8fe9d6dcbull},
        {"unison 8, spread, two oscillators, sub and noise",
         {{"osca_unison", 8},
          {"osca_detune", 60},
          {"unison_spread", 100},
          {"oscb_on", 1},
          {"oscb_unison", 3},
          {"oscb_stack", 1},
          {"sub_on", 1},
          {"noise_on", 1},
          {"noise_type", 1}},
         {},
         chord,
         0xe47288b8b38443fbull},
        {"SYNC and FM warps, quality HIGH",
         {{"osca_warp1_type", 2},
          {"osca_warp1_amt", 40},
          {"oscb_on", 1},
          {"oscb_warp1_type", 5},
          {"oscb_warp1_amt", 30},
          {"quality", 2}},
         {},
         chord,
         0xea0e5b831d917bc0ull},
        {"LADDER and COMB in parallel, routes apart",
         {{"flt1_type", 1},
          {"flt1_reso", 60},
          {"flt1_drive", 40},
          {"flt2_on", 1},
          {"flt2_type", 2},
          {"flt2_reso", 50},
          {"flt_route", 1},
          {"oscb_on", 1},
          {"oscb_dest", 1},
          {"noise_on", 1},
          {"noise_dest", 3}},
         {},
         chord,
         0x8d52a414623ec499ull},
        {"VIREN on, every effect on",
         {{"viren_on", 1},
          {"viren_x", -40},
          {"fx_drive_on", 1},
          {"fx_chorus_on", 1},
          {"fx_flanger_on", 1},
          {"fx_phaser_on", 1},
          {"fx_eq_on", 1},
          {"fx_comp_on", 1},
          {"fx_filter_on", 1}},
         {},
         chord,
         0xb88b8e617d8a56b7ull},
        {"modulated output gain, cutoff and position",
         {{"osca_pos", 30}, {"lfo1_sync", 0}, {"lfo1_period", 0.1f}},
         {{"LFO1", "out", true, 40}, {"LFO2", "flt1_cutoff", true, -50}, {"ENV2", "osca_pos", false, 60}},
         chord,
         0x7903b296f4a6f03full},
        {"output gain set low", {{"out", -9}, {"flt1_on", 0}}, {}, chord, 0x777c7c94bb988fbdull},
        {"LEGATO with glide",
         {{"play_mode", 2}, {"glide", 0.08f}},
         {},
         {{48, 0.0, 0.4, 100}, {55, 0.1, 0.2, 100}, {60, 0.2, 0.3, 100}},
         0xfdaef40183531ac9ull},
        {"four voices, four notes",
         {{"voices", 4}},
         {},
         {{48, 0.0, 0.4}, {52, 0.0, 0.4}, {55, 0.1, 0.3}, {59, 0.1, 0.3}},
         0xfc567026ad195062ull},
    };
}

TEST(RenderFingerprintTest, SteadySoundsRenderToTheBitAsBefore)
{
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    for (const auto& c : cases())
    {
        // A new instance per case, so nothing from one render carries into the next.
        vf::test::HostedSound sound(c.settings, c.rows);
        const auto audio = sound.render(c.notes, 0.75);
        // A silent render would hash the same whatever the settings, so each case must first be
        // audible on channel 0.
        EXPECT_GT(audio.getMagnitude(0, audio.getNumSamples()), 0.001f) << c.what;
        const uint64_t h = fingerprint(audio);
        char text[32];
        // The text is a pasteable literal, "0x" plus 16 hex digits plus "ull", which is 21
        // characters and the terminator, well within 32.
        std::snprintf(text, sizeof text, "0x%016llxull", (unsigned long long) h);
        EXPECT_EQ(h, c.expected) << c.what << ": " << text;
    }
}
} // namespace
