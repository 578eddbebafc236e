#include "synth/ModulationDestinations.h"

namespace vf::synth
{
namespace
{
const char* const effectIds[] = {
    "fx_drive_amt",         "fx_drive_tone",    "fx_chorus_period", "fx_chorus_depth",  "fx_chorus_width",
    "fx_flanger_period",    "fx_flanger_depth", "fx_flanger_fb",    "fx_phaser_period", "fx_phaser_depth",
    "fx_phaser_fb",         "fx_eq_low_gain",   "fx_eq_mid_gain",   "fx_eq_high_gain",  "fx_eq_low_freq",
    "fx_eq_mid_freq",       "fx_eq_high_freq",  "fx_eq_mid_width",  "fx_eq_lowcut",     "fx_eq_highcut",
    "fx_comp_down",         "fx_comp_up",       "fx_comp_attack",   "fx_comp_release",  "fx_filter_cutoff",
    "fx_filter_reso",       "fx_filter_drive",  "fx_delay_time",    "fx_delay_time_r",  "fx_delay_move_speed",
    "fx_delay_move_radius", "fx_reverb_size",   "fx_reverb_decay",  "fx_reverb_damp",   "fx_reverb_predelay",
    "fx_drive_mix",         "fx_chorus_mix",    "fx_flanger_mix",   "fx_phaser_mix",    "fx_eq_mix",
    "fx_comp_mix",          "fx_filter_mix",    "fx_delay_mix",     "fx_reverb_mix",    "fx_delay_fb"};
} // namespace

void forEachModDestination(const AddModDestination& add)
{
    using K = ModDestinationKind;
    const juce::String oscPrefixes[] = {"osca_", "oscb_", "oscc_"};
    for (int unit = 0; unit < 3; ++unit)
    {
        const auto& o = oscPrefixes[unit];
        add(o + "pos", K::OscPosition, unit, 0);
        add(o + "semi", K::OscSemi, unit, 0);
        add(o + "fine", K::OscFine, unit, 0);
        add(o + "level", K::OscLevel, unit, 0);
        add(o + "pan", K::OscPan, unit, 0);
        add(o + "detune", K::OscDetune, unit, 0);
        add(o + "blend", K::OscBlend, unit, 0);
        add(o + "warp1_amt", K::OscWarpAmount, unit, 0);
        add(o + "warp2_amt", K::OscWarpAmount, unit, 1);
        add(o + "phase", K::OscPhase, unit, 0);
    }
    add("sub_level", K::SubLevel, 0, 0);
    add("noise_level", K::NoiseLevel, 0, 0);
    add("noise_tone", K::NoiseTone, 0, 0);
    for (int unit = 0; unit < 2; ++unit)
    {
        const juce::String f = "flt" + juce::String(unit + 1) + "_";
        add(f + "cutoff", K::FilterCutoff, unit, 0);
        add(f + "reso", K::FilterResonance, unit, 0);
        add(f + "drive", K::FilterDrive, unit, 0);
        add(f + "keytrk", K::FilterKeyTrack, unit, 0);
        add(f + "env_amt", K::FilterEnvAmount, unit, 0);
    }
    add("flt_blend", K::FilterBlend, 0, 0);
    const char* const envSettings[] = {"delay",   "attack",  "hold",    "decay",  "sustain",
                                       "release", "curve_a", "curve_d", "curve_r"};
    for (int unit = 0; unit < 6; ++unit)
        for (int sub = 0; sub < 9; ++sub)
            add("env" + juce::String(unit + 1) + "_" + envSettings[sub], K::Envelope, unit, sub);
    const char* const lfoSettings[] = {"period", "fade", "phase"};
    for (int unit = 0; unit < 8; ++unit)
        for (int sub = 0; sub < 3; ++sub)
            add("lfo" + juce::String(unit + 1) + "_" + lfoSettings[sub], K::Lfo, unit, sub);
    for (int unit = 0; unit < 2; ++unit)
        add("rnd" + juce::String(unit + 1) + "_period", K::Random, unit, 0);
    add("glide", K::Glide, 0, 0);
    add("viren_x", K::VirenX, 0, 0);
    add("viren_y", K::VirenY, 0, 0);
    add("space", K::Space, 0, 0);
    add("unison_spread", K::UnisonSpread, 0, 0);
    for (const char* id : effectIds)
        add(id, K::Effect, 0, 0);
    add("out", K::OutputGain, 0, 0);
}
} // namespace vf::synth
