/*
 * Lists every modulation destination in a fixed order: the settings of oscillators A, B and C,
 * then sub and noise, the two filters and their blend, the six envelopes' nine settings, the eight
 * LFOs' three settings, the two random periods, the block-wide controls, the effect rows and the
 * output gain last. The order of the add calls is the destination index, so inserting or moving a
 * call shifts every later index.
 */
#include "synth/ModulationDestinations.h"

#include "fx/FxUnits.h"

namespace vf::synth
{
namespace
{
/** The effect rows the modulation reaches: each unit's own rows, then every slot's mix, then the
    rows listed after the mixes. */
void forEachEffectDestination(const std::function<void(const juce::String&)>& add)
{
    using Reach = FxParameterRow::Reach;
    // Three passes over fxUnits. Every unit's own rows come before any mix, and every mix comes
    // before the rows marked afterMixes. Within a pass, units keep the order of fxUnits.
    for (const auto* unit : fxUnits)
        for (const auto& row : unit->rows)
            if (row.reach == Reach::unitRow)
                add(row.id);
    for (const auto* unit : fxUnits)
        add(juce::String("fx_") + unit->key + "_mix");
    for (const auto* unit : fxUnits)
        for (const auto& row : unit->rows)
            if (row.reach == Reach::afterMixes)
                add(row.id);
}
} // namespace

void forEachModDestination(const AddModDestination& add)
{
    using K = ModDestinationKind;
    // unit is the oscillator index 0..2 passed with each id. The two warp amounts share
    // OscWarpAmount and differ only by sub 0 or 1.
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
        // Gives the prefixes flt1_ and flt2_ for units 0 and 1.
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
    // Six envelopes times nine settings give 54 destinations, with sub in envSettings order. For
    // example, env3_sustain is unit 2, sub 4.
    for (int unit = 0; unit < 6; ++unit)
        for (int sub = 0; sub < 9; ++sub)
            add("env" + juce::String(unit + 1) + "_" + envSettings[sub], K::Envelope, unit, sub);
    const char* const lfoSettings[] = {"period", "fade", "phase"};
    // For example, lfo5_fade is unit 4, sub 1.
    for (int unit = 0; unit < 8; ++unit)
        for (int sub = 0; sub < 3; ++sub)
            add("lfo" + juce::String(unit + 1) + "_" + lfoSettings[sub], K::Lfo, unit, sub);
    for (int unit = 0; unit < 2; ++unit)
        add("rnd" + juce::String(unit + 1) + "_period", K::Random, unit, 0);
    add("glide", K::Glide, 0, 0);
    // From here on, isGlobalKind is true; glide and everything before it stays per voice.
    add("viren_x", K::VirenX, 0, 0);
    add("viren_y", K::VirenY, 0, 0);
    add("space", K::Space, 0, 0);
    add("unison_spread", K::UnisonSpread, 0, 0);
    // Every effect row is registered as Effect with unit and sub 0, so only its id tells the rows
    // apart.
    forEachEffectDestination([&add](const juce::String& id) { add(id, K::Effect, 0, 0); });
    add("out", K::OutputGain, 0, 0);
}
} // namespace vf::synth
