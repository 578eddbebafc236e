/*
 * Converts the engine's value slots, one atomic float per parameter, into an EngineParams record
 * in engine units, and builds the parameter ids in the same slot order. SlotReader points at the
 * first slot of one group instance and takes offsets fixed at compile time from the slot table, so
 * every read names its slot by id and a null slot leaves the record's default. readEngineParams
 * walks the groups in slot order and converts each value. EngineParamsReader binds the host's
 * slots through a dsp::ParameterGlide, hands readEngineParams pointers to the glide's values, and
 * converts again only when something changed, caching the record between reads.
 */
#include "synth/EngineParams.h"

#include "dsp/Truncation.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vf::synth
{
namespace
{
// Nests groups, instances and names in the same order that slotTable::first and slotOf count, so
// id i names slot i. For example, "osc" instance 1 with "pos" gives "oscb_pos", "mod" instance 0
// gives "mod01_amt", and "macro" with an empty name gives "macro1".
juce::StringArray buildIds()
{
    using slotTable::Numbering;
    juce::StringArray ids;
    for (const auto& g : slotTable::groups)
        for (int instance = 0; instance < g.instances; ++instance)
            for (int k = 0; k < g.width; ++k)
            {
                const juce::String name(g.names[k].data(), g.names[k].size());
                const int number = g.firstNumber + instance;
                juce::String stem(g.stem.data(), g.stem.size());
                switch (g.numbering)
                {
                    case Numbering::none: break;
                    // firstNumber is 0 for the letter group, so instance 0 maps to 'a'.
                    case Numbering::letter: stem << juce::String::charToString((juce::juce_wchar) ('a' + number)); break;
                    case Numbering::number: stem << number; break;
                    case Numbering::twoDigits: stem << juce::String(number).paddedLeft('0', 2); break;
                }
                // An ungrouped name is the whole id, an empty name is the bare stem, and any other
                // name is joined to the stem with an underscore.
                ids.add(g.numbering == Numbering::none ? name : name.isEmpty() ? stem : stem + "_" + name);
            }
    // Must equal the 302 slots pinned in EngineParamSlots.h, or the ids and the slots no longer
    // line up.
    jassert(ids.size() == paramSlot::count);
    return ids;
}

/** Reads the slots of one group instance by name: each read names the slot it takes (resolved at
    compile time from the slot table), and a null slot leaves the field alone. */
class SlotReader
{
public:
    // Offsets the pointer to the instance's first slot. For example, LFO instance 2 starts at 147
    // + 2 × 7 = 161.
    SlotReader(const std::atomic<float>* const* s, int group, int instance = 0) :
        slots(s + slotTable::first(group) + instance * slotTable::groups[group].width)
    {
    }

    // Slot is an offset within the instance, not an absolute slot. It is only checked at compile
    // time, through offsetOf.
    template <int Slot>
    const std::atomic<float>* take() const noexcept
    {
        return slots[Slot];
    }

    template <int Slot, typename Field>
    void plain(Field& field) const noexcept
    {
        if (auto* s = take<Slot>())
            field = (Field) load(s);
    }
    template <int Slot>
    void percent(float& field) const noexcept
    {
        // Slots hold percent, and the record wants 0..1. For example, 50 becomes 0.5.
        if (auto* s = take<Slot>())
            field = load(s) / 100.0f;
    }
    template <int Slot>
    void percent(double& field) const noexcept
    {
        if (auto* s = take<Slot>())
            field = (double) load(s) / 100.0;
    }
    template <int Slot>
    void flag(bool& field) const noexcept
    {
        // Any value of 0.5 or more counts as on.
        if (auto* s = take<Slot>())
            field = load(s) >= 0.5f;
    }
    template <int Slot>
    void integer(int& field, int lo = std::numeric_limits<int>::min(),
                 int hi = std::numeric_limits<int>::max()) const noexcept
    {
        // The bounds go to dsp::truncateToInt. By default they span all of int.
        if (auto* s = take<Slot>())
            field = dsp::truncateToInt(load(s), lo, hi);
    }
    /** A choice index into its enum, through the conversion that names the choices. */
    template <int Slot, typename Enum, typename OfChoice>
    void choice(Enum& field, OfChoice ofChoice) const noexcept
    {
        if (auto* s = take<Slot>())
            field = ofChoice(dsp::truncateToInt(load(s)));
    }
    template <int Slot>
    void syncBeats(double& field) const noexcept
    {
        if (auto* s = take<Slot>())
            field = noteValueBeats(dsp::truncateToInt(load(s)));
    }

    // Relaxed ordering: every slot is loaded independently of the others.
    static float load(const std::atomic<float>* s) noexcept { return s->load(std::memory_order_relaxed); }

private:
    const std::atomic<float>* const* slots;
};

// The offset of a name within its group, for the reads below.
constexpr int head(std::string_view name) { return slotTable::offsetOf(slotTable::head, name); }
// These helpers are used as template arguments, so offsetOf runs at compile time and its throw
// turns a misspelled name into a compile error.
constexpr int osc(std::string_view name) { return slotTable::offsetOf(slotTable::oscillators, name); }
constexpr int subNoise(std::string_view name) { return slotTable::offsetOf(slotTable::subNoise, name); }
constexpr int env(std::string_view name) { return slotTable::offsetOf(slotTable::ampEnvelope, name); }
constexpr int filter(std::string_view name) { return slotTable::offsetOf(slotTable::filters, name); }
constexpr int routing(std::string_view name) { return slotTable::offsetOf(slotTable::routing, name); }
constexpr int lfo(std::string_view name) { return slotTable::offsetOf(slotTable::lfos, name); }
constexpr int rnd(std::string_view name) { return slotTable::offsetOf(slotTable::randomSources, name); }
constexpr int play(std::string_view name) { return slotTable::offsetOf(slotTable::play, name); }
// The modulation envelopes must share the amp envelope's name array, because readEnv reads both
// through env() offsets.
static_assert(slotTable::groups[slotTable::modEnvelopes].names == slotTable::groups[slotTable::ampEnvelope].names,
              "every envelope reads the same names");

// Times are taken as stored; sustain and the three curves are converted from percent.
void readEnv(const SlotReader& r, EnvParams& e) noexcept
{
    r.plain<env("delay")>(e.delay);
    r.plain<env("attack")>(e.attack);
    r.plain<env("hold")>(e.hold);
    r.plain<env("decay")>(e.decay);
    r.percent<env("sustain")>(e.sustain);
    r.plain<env("release")>(e.release);
    r.percent<env("curve_a")>(e.curveA);
    r.percent<env("curve_d")>(e.curveD);
    r.percent<env("curve_r")>(e.curveR);
}

void readOsc(const SlotReader& r, int index, OscParams& o) noexcept
{
    // The warp source choice names one of the two other oscillators; the engine wants its index.
    static constexpr int others[3][2] = {{1, 2}, {0, 2}, {0, 1}};

    r.flag<osc("on")>(o.on);
    r.percent<osc("pos")>(o.pos);
    const auto* octave = r.take<osc("oct")>();
    const auto* semi = r.take<osc("semi")>();
    const auto* fine = r.take<osc("fine")>();
    // Pitch is rewritten only if one of the three slots is bound, and an unbound part counts as 0.
    // For example, octave 1, semi -3 and fine 50 give 12 - 3 + 0.5 = 9.5 semitones.
    if (octave != nullptr || semi != nullptr || fine != nullptr)
    {
        auto valueOf = [](const std::atomic<float>* s) { return s != nullptr ? SlotReader::load(s) : 0.0f; };
        o.pitch = valueOf(octave) * 12.0f + valueOf(semi) + valueOf(fine) / 100.0f;
    }
    r.percent<osc("level")>(o.level);
    r.percent<osc("pan")>(o.pan);
    r.percent<osc("phase")>(o.phase);
    r.flag<osc("phase_rand")>(o.phaseRand);
    r.integer<osc("unison")>(o.unison, 1, 16);
    r.percent<osc("detune")>(o.detune);
    r.percent<osc("blend")>(o.blend);
    r.integer<osc("stack")>(o.stack);
    r.integer<osc("warp1_type")>(o.warpType[0]);
    r.integer<osc("warp2_type")>(o.warpType[1]);
    r.percent<osc("warp1_amt")>(o.warpAmount[0]);
    r.percent<osc("warp2_amt")>(o.warpAmount[1]);
    // The -1 entries stay -1 when a slot is unbound, since integer only writes bound slots;
    // warpSource then keeps its value.
    int choice[2] = {-1, -1};
    r.integer<osc("warp1_src")>(choice[0], 0, 1);
    r.integer<osc("warp2_src")>(choice[1], 0, 1);
    for (int w = 0; w < 2; ++w)
        if (choice[w] >= 0)
            o.warpSource[w] = others[index][choice[w]];
    r.integer<osc("dest")>(o.dest, 0, 3);
}

void readFilter(const SlotReader& r, bool levelFlag, FilterParams& f) noexcept
{
    r.flag<filter("on")>(f.on);
    r.integer<filter("type")>(f.type, 0, 3);
    r.integer<filter("mode")>(f.mode, 0, 5);
    r.flag<filter("comb_pol")>(f.combPolarity);
    r.plain<filter("cutoff")>(f.cutoff);
    r.percent<filter("reso")>(f.reso);
    r.percent<filter("drive")>(f.drive);
    r.percent<filter("keytrk")>(f.keyTrack);
    r.percent<filter("env_amt")>(f.envAmount);
    // Comes from the caller, not from a slot, so it is written on every read.
    f.levelFlag = levelFlag;
}

/** The four rate settings that LFOs and random sources share under the same names. */
template <typename Rate>
void readRate(const SlotReader& r, Rate& rate) noexcept
{
    // The LFO offsets are reused for random sources, so the shared names must sit at the same
    // offsets in both groups.
    static_assert(lfo("sync") == rnd("sync") && lfo("note") == rnd("note") && lfo("period") == rnd("period") &&
                  lfo("voice") == rnd("voice"));
    r.flag<lfo("sync")>(rate.sync);
    r.syncBeats<lfo("note")>(rate.syncBeats);
    r.plain<lfo("period")>(rate.period);
    r.flag<lfo("voice")>(rate.global);
}
} // namespace

const juce::StringArray& engineParameterIds()
{
    // Built once, on first call; a function-local static is initialised once even when several
    // threads call.
    static const juce::StringArray ids = buildIds();
    return ids;
}

float decibelsToGain(float dB) noexcept
{
    // Computed in double. For example, -6 dB gives about 0.501, and -100 dB or below gives exactly
    // 0.
    return dB > -100.0f ? (float) std::pow(10.0, 0.05 * (double) dB) : 0.0f;
}

double noteValueBeats(int choiceIndex) noexcept
{
    static constexpr double beats[18] = {1.0 / 12.0, 1.0 / 8.0, 1.0 / 6.0, 1.0 / 4.0, 3.0 / 8.0, 1.0 / 3.0,
                                         1.0 / 2.0,  3.0 / 4.0, 2.0 / 3.0, 1.0,       3.0 / 2.0, 4.0 / 3.0,
                                         2.0,        3.0,       4.0,       8.0,       16.0,      32.0};
    // Out-of-range indices clamp to the ends: -5 gives 1/12 beat and 20 gives 32 beats. Index 9
    // gives one quarter note.
    return beats[juce::jlimit(0, 17, choiceIndex)];
}

void readEngineParams(const std::atomic<float>* const* slots, bool filterLevelFlag, EngineParams& p) noexcept
{
    const SlotReader top(slots, slotTable::head);
    // The slot holds decibels, so it goes through the level law rather than a plain read.
    if (auto* s = top.take<head("out")>())
        p.outGain = decibelsToGain(SlotReader::load(s));
    top.integer<head("voices")>(p.voices);
    top.percent<head("unison_spread")>(p.unisonSpread);

    for (int o = 0; o < EngineParams::numOscillators; ++o)
        readOsc(SlotReader(slots, slotTable::oscillators, o), o, p.osc[o]);

    const SlotReader sn(slots, slotTable::subNoise);
    sn.flag<subNoise("sub_on")>(p.subOn);
    sn.choice<subNoise("sub_shape")>(p.subShape, subShapeOfChoice);
    sn.percent<subNoise("sub_level")>(p.subLevel);
    sn.flag<subNoise("noise_on")>(p.noiseOn);
    sn.choice<subNoise("noise_type")>(p.noiseType, noiseTypeOfChoice);
    sn.percent<subNoise("noise_tone")>(p.noiseTone);
    sn.percent<subNoise("noise_level")>(p.noiseLevel);
    sn.integer<subNoise("sub_dest")>(p.subDest, 0, 3);
    sn.integer<subNoise("noise_dest")>(p.noiseDest, 0, 3);

    readEnv(SlotReader(slots, slotTable::ampEnvelope), p.ampEnv);
    for (int f = 0; f < EngineParams::numFilters; ++f)
        readFilter(SlotReader(slots, slotTable::filters, f), filterLevelFlag, p.filter[f]);

    const SlotReader route(slots, slotTable::routing);
    route.flag<routing("flt_route")>(p.parallel);
    route.percent<routing("flt_blend")>(p.filterBlend);
    // Choices 0, 1 and 2 become oversample factors 1, 2 and 4. The -1 sentinel keeps the record's
    // default when the slot is unbound.
    int quality = -1;
    route.integer<routing("quality")>(quality, 0, 2);
    if (quality >= 0)
        p.oversample = 1 << quality;

    for (int e = 0; e < EngineParams::numModEnvelopes; ++e)
        readEnv(SlotReader(slots, slotTable::modEnvelopes, e), p.modEnv[e]);

    for (int l = 0; l < EngineParams::numLfos; ++l)
    {
        const SlotReader r(slots, slotTable::lfos, l);
        auto& lfoParams = p.lfo[l];
        readRate(r, lfoParams);
        r.flag<lfo("mode")>(lfoParams.oneShot);
        r.plain<lfo("fade")>(p.lfoFade[l]);
        r.percent<lfo("phase")>(lfoParams.phase);
    }
    for (int n = 0; n < EngineParams::numRandomSources; ++n)
    {
        const SlotReader r(slots, slotTable::randomSources, n);
        readRate(r, p.rnd[n]);
        r.flag<rnd("mode")>(p.rnd[n].smooth);
    }

    for (int m = 0; m < EngineParams::numMacros; ++m)
        SlotReader(slots, slotTable::macros, m).percent<0>(p.macro[m]);
    for (int a = 0; a < EngineParams::numModRows; ++a)
        SlotReader(slots, slotTable::modAmounts, a).percent<0>(p.modAmount[a]);

    // The rack reads the delay's type, sync, note and time and the reverb's on and mix itself.
    const SlotReader pl(slots, slotTable::play);
    // Clamped to 0..2, which matches PlayMode's three choices in order, so the cast always names a
    // choice.
    int playMode = -1;
    pl.integer<play("play_mode")>(playMode, 0, 2);
    if (playMode >= 0)
        p.playMode = static_cast<PlayMode>(playMode);
    pl.plain<play("glide")>(p.glide);
    pl.plain<play("bend_range")>(p.bendRange);
    pl.flag<play("mpe")>(p.mpe);
    pl.plain<play("mpe_bend")>(p.mpeBend);
    pl.flag<play("viren_on")>(p.virenOn);
    pl.percent<play("viren_x")>(p.virenX);
    pl.percent<play("viren_y")>(p.virenY);
    pl.plain<play("space")>(p.space);
    pl.flag<play("fx_delay_on")>(p.delayOn);
    if (auto* s = pl.take<play("fx_delay_move")>())
    {
        // One choice list drives two things: the MOVE figures 1..4 and the note motions 5..9.
        const int move = dsp::truncateToInt(SlotReader::load(s));
        // The same truncated index goes to both conversions.
        p.moveMode = dsp::moveModeOfChoice(move);
        p.motionMode = motionModeOfChoice(move);
    }
    pl.plain<play("fx_delay_move_speed")>(p.moveSpeed);
    pl.plain<play("fx_delay_move_radius")>(p.moveRadius);
    pl.flag<play("fx_delay_move_sync")>(p.moveSync);
    pl.integer<play("fx_delay_move_note")>(p.moveNote);
}

// Copies the pointers into arrays of exactly paramSlot::count entries for glide.bind. A missing
// glides array means no slot glides, and a missing scales array leaves each scale
// value-initialised.
void EngineParamsReader::bind(const std::atomic<float>* const* boundSlots, const std::atomic<uint32_t>* changeCount,
                              const bool* glides, const dsp::GlideScale* scales)
{
    slots = boundSlots;
    changes = changeCount;
    std::array<const std::atomic<float>*, paramSlot::count> sources{};
    std::array<bool, paramSlot::count> gliding{};
    std::array<dsp::GlideScale, paramSlot::count> glideScales{};
    for (int i = 0; i < paramSlot::count; ++i)
    {
        sources[(size_t) i] = slots != nullptr ? slots[i] : nullptr;
        gliding[(size_t) i] = glides != nullptr && glides[i];
        if (scales != nullptr)
            glideScales[(size_t) i] = scales[i];
    }
    glide.bind(sources.data(), gliding.data(), paramSlot::count, glideScales.data());
    for (int i = 0; i < paramSlot::count; ++i)
        valueSlots[(size_t) i] = sources[(size_t) i] != nullptr ? &glide.value(i) : nullptr;
    // Forces the next read to take the values as they are and convert.
    valid = false;
}

void EngineParamsReader::settle() noexcept
{
    if (glide.isGliding())
    {
        glide.settle();
        // The glide's values moved outside a read, so the next read must convert even if the
        // change count did not move.
        stale = true;
    }
}

void EngineParamsReader::read(bool filterLevelFlag, EngineParams& p, Step step) noexcept
{
    // Without bound slots, every entry of valueSlots is null, so the record is rebuilt from
    // defaults each time.
    if (slots == nullptr)
    {
        p = EngineParams{};
        readEngineParams(valueSlots.data(), filterLevelFlag, p); // every slot unbound: the defaults
        return;
    }
    bool changed = !valid || stale || filterLevelFlag != convertedLevelFlag;
    // Loaded with acquire ordering, so the value loads that follow cannot move ahead of it.
    const uint32_t count = changes != nullptr ? changes->load(std::memory_order_acquire) : 0;
    if (!valid)
    {
        // The first read takes the values as they are.
        changesRead = count;
        glide.jumpToSources();
    }
    else if (changes == nullptr || count != changesRead)
    {
        // Otherwise, no parameter set since the last load: the values are those loaded then.
        changesRead = count;
        changed |= glide.load();
    }
    // controlUpdate steps every glide, now lands every glide on its target, and blockStart does
    // neither.
    if (step == Step::controlUpdate)
        changed |= glide.advance();
    else if (step == Step::now && glide.isGliding())
    {
        glide.settle();
        changed = true;
    }

    if (changed)
    {
        // Converts from a fresh default record, so the result depends only on the values in force,
        // not on which value changed or when.
        converted = EngineParams{};
        readEngineParams(valueSlots.data(), filterLevelFlag, converted);
        convertedLevelFlag = filterLevelFlag;
        valid = true;
        stale = false;
    }
    // Copied on every read, including reads where nothing changed.
    p = converted;
}
} // namespace vf::synth
