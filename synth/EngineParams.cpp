#include "synth/EngineParams.h"

#include "dsp/Truncation.h"

#include <cmath>
#include <limits>

namespace vf::synth
{
namespace
{
const char* const oscSuffixes[paramSlot::perOsc] = {"on",        "pos",       "oct",       "semi",       "fine",
                                                    "level",     "pan",       "phase",     "phase_rand", "unison",
                                                    "detune",    "blend",     "stack",     "warp1_type", "warp2_type",
                                                    "warp1_amt", "warp2_amt", "warp1_src", "warp2_src",  "dest"};
const char* const envSuffixes[paramSlot::perEnv] = {"delay",   "attack",  "hold",    "decay",  "sustain",
                                                    "release", "curve_a", "curve_d", "curve_r"};
const char* const filterSuffixes[paramSlot::perFilter] = {"on",   "type",  "mode",   "comb_pol", "cutoff",
                                                          "reso", "drive", "keytrk", "env_amt"};
const char* const lfoSuffixes[paramSlot::perLfo] = {"sync", "note", "period", "voice", "mode", "fade", "phase"};
const char* const rndSuffixes[paramSlot::perRnd] = {"sync", "note", "period", "voice", "mode"};
const char* const playIds[] = {"play_mode",
                               "glide",
                               "bend_range",
                               "mpe",
                               "mpe_bend",
                               "viren_on",
                               "viren_x",
                               "viren_y",
                               "space",
                               "fx_delay_on",
                               "fx_delay_type",
                               "fx_delay_sync",
                               "fx_delay_note",
                               "fx_delay_time",
                               "fx_delay_move",
                               "fx_delay_move_speed",
                               "fx_delay_move_radius",
                               "fx_delay_move_sync",
                               "fx_delay_move_note",
                               "fx_reverb_on",
                               "fx_reverb_mix"};

juce::StringArray buildIds()
{
    juce::StringArray ids{"out", "voices", "unison_spread"};
    for (const char* osc : {"osca_", "oscb_", "oscc_"})
        for (const char* suffix : oscSuffixes)
            ids.add(juce::String(osc) + suffix);
    ids.addArray({"sub_on", "sub_shape", "sub_level", "noise_on", "noise_type", "noise_tone", "noise_level", "sub_dest",
                  "noise_dest"});
    auto addEnv = [&ids](int n)
    {
        for (const char* suffix : envSuffixes)
            ids.add("env" + juce::String(n) + "_" + suffix);
    };
    addEnv(1);
    for (int n = 1; n <= 2; ++n)
        for (const char* suffix : filterSuffixes)
            ids.add("flt" + juce::String(n) + "_" + suffix);
    ids.addArray({"flt_route", "flt_blend", "quality"});
    for (int n = 2; n <= 6; ++n)
        addEnv(n);
    for (int n = 1; n <= 8; ++n)
        for (const char* suffix : lfoSuffixes)
            ids.add("lfo" + juce::String(n) + "_" + suffix);
    for (int n = 1; n <= 2; ++n)
        for (const char* suffix : rndSuffixes)
            ids.add("rnd" + juce::String(n) + "_" + suffix);
    for (int n = 1; n <= 4; ++n)
        ids.add("macro" + juce::String(n));
    for (int n = 1; n <= 64; ++n)
        ids.add("mod" + juce::String(n).paddedLeft('0', 2) + "_amt");
    for (const char* id : playIds)
        ids.add(id);
    jassert(ids.size() == paramSlot::count);
    return ids;
}

/** Reads slots in order: each read takes the next slot, and a null slot leaves the field alone. */
class SlotReader
{
public:
    SlotReader(const std::atomic<float>* const* s, int first) : slots(s), next(first) {}

    const std::atomic<float>* take() noexcept { return slots[next++]; }

    void plain(float& field) noexcept
    {
        if (auto* s = take())
            field = load(s);
    }
    void plain(double& field) noexcept
    {
        if (auto* s = take())
            field = (double) load(s);
    }
    void percent(float& field) noexcept
    {
        if (auto* s = take())
            field = load(s) / 100.0f;
    }
    void percent(double& field) noexcept
    {
        if (auto* s = take())
            field = (double) load(s) / 100.0;
    }
    void flag(bool& field) noexcept
    {
        if (auto* s = take())
            field = load(s) >= 0.5f;
    }
    void integer(int& field, int lo = std::numeric_limits<int>::min(),
                 int hi = std::numeric_limits<int>::max()) noexcept
    {
        if (auto* s = take())
            field = truncateToInt(load(s), lo, hi);
    }
    void syncBeats(double& field) noexcept
    {
        if (auto* s = take())
            field = noteValueBeats(truncateToInt(load(s)));
    }
    /** A slot's value for fields fed by several slots, where a null slot counts as 0. */
    float valueOrZero() noexcept
    {
        auto* s = take();
        return s != nullptr ? load(s) : 0.0f;
    }
    void skip(int n) noexcept { next += n; }

    static float load(const std::atomic<float>* s) noexcept { return s->load(std::memory_order_relaxed); }

private:
    const std::atomic<float>* const* slots;
    int next;
};

void readEnv(SlotReader r, EnvParams& e) noexcept
{
    r.plain(e.delay);
    r.plain(e.attack);
    r.plain(e.hold);
    r.plain(e.decay);
    r.percent(e.sustain);
    r.plain(e.release);
    r.percent(e.curveA);
    r.percent(e.curveD);
    r.percent(e.curveR);
}

void readOsc(SlotReader r, int index, OscParams& o) noexcept
{
    // The warp source choice names one of the two other oscillators; the engine wants its index.
    static constexpr int others[3][2] = {{1, 2}, {0, 2}, {0, 1}};

    r.flag(o.on);
    r.percent(o.pos);
    const auto* octave = r.take();
    const auto* semi = r.take();
    const auto* fine = r.take();
    if (octave != nullptr || semi != nullptr || fine != nullptr)
    {
        auto valueOf = [](const std::atomic<float>* s) { return s != nullptr ? SlotReader::load(s) : 0.0f; };
        o.pitch = valueOf(octave) * 12.0f + valueOf(semi) + valueOf(fine) / 100.0f;
    }
    r.percent(o.level);
    r.percent(o.pan);
    r.percent(o.phase);
    r.flag(o.phaseRand);
    r.integer(o.unison, 1, 16);
    r.percent(o.detune);
    r.percent(o.blend);
    r.integer(o.stack);
    r.integer(o.warpType[0]);
    r.integer(o.warpType[1]);
    r.percent(o.warpAmount[0]);
    r.percent(o.warpAmount[1]);
    for (int w = 0; w < 2; ++w)
    {
        int choice = -1;
        r.integer(choice, 0, 1);
        if (choice >= 0)
            o.warpSource[w] = others[index][choice];
    }
    r.integer(o.dest, 0, 3);
}

void readFilter(SlotReader r, bool levelFlag, FilterParams& f) noexcept
{
    r.flag(f.on);
    r.integer(f.type, 0, 3);
    r.integer(f.mode, 0, 5);
    r.flag(f.combPolarity);
    r.plain(f.cutoff);
    r.percent(f.reso);
    r.percent(f.drive);
    r.percent(f.keyTrack);
    r.percent(f.envAmount);
    f.levelFlag = levelFlag;
}

void readRate(SlotReader& r, bool& sync, double& syncBeats, double& period, bool& global) noexcept
{
    r.flag(sync);
    r.syncBeats(syncBeats);
    r.plain(period);
    r.flag(global);
}
} // namespace

const juce::StringArray& engineParameterIds()
{
    static const juce::StringArray ids = buildIds();
    return ids;
}

float decibelsToGain(float dB) noexcept
{
    return dB > -100.0f ? (float) std::pow(10.0, 0.05 * (double) dB) : 0.0f;
}

double noteValueBeats(int choiceIndex) noexcept
{
    static constexpr double beats[18] = {1.0 / 12.0, 1.0 / 8.0, 1.0 / 6.0, 1.0 / 4.0, 3.0 / 8.0, 1.0 / 3.0,
                                         1.0 / 2.0,  3.0 / 4.0, 2.0 / 3.0, 1.0,       3.0 / 2.0, 4.0 / 3.0,
                                         2.0,        3.0,       4.0,       8.0,       16.0,      32.0};
    return beats[juce::jlimit(0, 17, choiceIndex)];
}

void readEngineParams(const std::atomic<float>* const* slots, bool filterLevelFlag, EngineParams& p) noexcept
{
    using namespace paramSlot;

    if (auto* s = slots[out])
    {
        p.outGain = decibelsToGain(SlotReader::load(s));
    }
    SlotReader head(slots, voices);
    head.integer(p.voices);
    head.percent(p.unisonSpread);

    for (int o = 0; o < EngineParams::numOscillators; ++o)
        readOsc(SlotReader(slots, oscFirst + o * perOsc), o, p.osc[o]);

    SlotReader subNoiseReader(slots, subNoise);
    subNoiseReader.flag(p.subOn);
    subNoiseReader.integer(p.subShape);
    subNoiseReader.percent(p.subLevel);
    subNoiseReader.flag(p.noiseOn);
    subNoiseReader.integer(p.noiseType);
    subNoiseReader.percent(p.noiseTone);
    subNoiseReader.percent(p.noiseLevel);
    subNoiseReader.integer(p.subDest, 0, 3);
    subNoiseReader.integer(p.noiseDest, 0, 3);

    readEnv(SlotReader(slots, ampEnv), p.ampEnv);
    for (int f = 0; f < EngineParams::numFilters; ++f)
        readFilter(SlotReader(slots, filterFirst + f * perFilter), filterLevelFlag, p.filter[f]);

    SlotReader routing(slots, filterRoute);
    routing.flag(p.parallel);
    routing.percent(p.filterBlend);
    int quality = -1;
    routing.integer(quality, 0, 2);
    if (quality >= 0)
        p.oversample = 1 << quality;

    for (int e = 0; e < EngineParams::numModEnvelopes; ++e)
        readEnv(SlotReader(slots, modEnvFirst + e * perEnv), p.modEnv[e]);

    for (int l = 0; l < EngineParams::numLfos; ++l)
    {
        SlotReader r(slots, lfoFirst + l * perLfo);
        auto& lfo = p.lfo[l];
        readRate(r, lfo.sync, lfo.syncBeats, lfo.period, lfo.global);
        r.flag(lfo.oneShot);
        r.plain(p.lfoFade[l]);
        r.percent(lfo.phase);
    }
    for (int n = 0; n < EngineParams::numRandomSources; ++n)
    {
        SlotReader r(slots, rndFirst + n * perRnd);
        auto& rnd = p.rnd[n];
        readRate(r, rnd.sync, rnd.syncBeats, rnd.period, rnd.global);
        r.flag(rnd.smooth);
    }

    SlotReader amounts(slots, macroFirst);
    for (auto& m : p.macro)
        amounts.percent(m);
    for (auto& a : p.modAmount)
        amounts.percent(a);

    SlotReader play(slots, playFirst);
    play.integer(p.playMode, 0, 2);
    play.plain(p.glide);
    play.plain(p.bendRange);
    play.flag(p.mpe);
    play.plain(p.mpeBend);
    play.flag(p.virenOn);
    play.percent(p.virenX);
    play.percent(p.virenY);
    play.plain(p.space);
    play.flag(p.delayOn);
    play.skip(4); // delay type, sync, note and time: the effects rack reads those itself
    if (auto* s = play.take())
    {
        // One choice list drives two things: the MOVE figures 1..4 and the note motions 5..9.
        const int move = truncateToInt(SlotReader::load(s));
        p.moveMode = move >= 0 && move <= 4 ? move : 0;
        p.motionMode = move >= 5 && move <= 9 ? move - 4 : 0;
    }
    play.plain(p.moveSpeed);
    play.plain(p.moveRadius);
    play.flag(p.moveSync);
    play.integer(p.moveNote);
}
} // namespace vf::synth
