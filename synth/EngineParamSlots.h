#pragma once

#include <cstddef>
#include <string_view>

namespace vf::synth
{
/** The engine's value slots: one per parameter it reads, bound once by id and read once per control
    block. This table is the only list of them: slot offsets, the id of every slot and the slot each
    field is read from all derive from it. The slot order is fixed; the asserts below pin it. */
namespace slotTable
{
/** How an instance of a group is numbered in its ids. */
enum class Numbering
{
    none,     // the names are whole ids
    letter,   // "osc" a, b, c: "osca_on"
    number,   // "lfo" 1..8: "lfo1_sync"; an empty name gives the bare id: "macro1"
    twoDigits // "mod" 01..64: "mod01_amt"
};

/** Consecutive slots: `instances` runs of one slot per name. */
struct Group
{
    std::string_view stem;
    Numbering numbering;
    int firstNumber; // the number (or letter offset) of the first instance
    int instances;
    const std::string_view* names;
    int width; // names per instance
};

inline constexpr std::string_view headIds[] = {"out", "voices", "unison_spread"};
inline constexpr std::string_view oscSuffixes[] = {"on",         "pos",        "oct",       "semi",      "fine",
                                                   "level",      "pan",        "phase",     "phase_rand", "unison",
                                                   "detune",     "blend",      "stack",     "warp1_type", "warp2_type",
                                                   "warp1_amt",  "warp2_amt",  "warp1_src", "warp2_src",  "dest"};
inline constexpr std::string_view subNoiseIds[] = {"sub_on",      "sub_shape", "sub_level",
                                                   "noise_on",    "noise_type", "noise_tone",
                                                   "noise_level", "sub_dest",  "noise_dest"};
inline constexpr std::string_view envSuffixes[] = {"delay",   "attack",  "hold",    "decay",  "sustain",
                                                   "release", "curve_a", "curve_d", "curve_r"};
inline constexpr std::string_view filterSuffixes[] = {"on",   "type",  "mode",   "comb_pol", "cutoff",
                                                      "reso", "drive", "keytrk", "env_amt"};
inline constexpr std::string_view routingIds[] = {"flt_route", "flt_blend", "quality"};
inline constexpr std::string_view lfoSuffixes[] = {"sync", "note", "period", "voice", "mode", "fade", "phase"};
inline constexpr std::string_view rndSuffixes[] = {"sync", "note", "period", "voice", "mode"};
inline constexpr std::string_view bareNumber[] = {""};
inline constexpr std::string_view amountSuffix[] = {"amt"};
// Play settings, VIREN, and the VIREN delay and reverb values the engine needs beside the rack.
inline constexpr std::string_view playIds[] = {
    "play_mode",     "glide",         "bend_range",          "mpe",           "mpe_bend",
    "viren_on",      "viren_x",       "viren_y",             "space",         "fx_delay_on",
    "fx_delay_type", "fx_delay_sync", "fx_delay_note",       "fx_delay_time", "fx_delay_move",
    "fx_delay_move_speed",            "fx_delay_move_radius", "fx_delay_move_sync",
    "fx_delay_move_note",             "fx_reverb_on",         "fx_reverb_mix"};

template <std::size_t N>
constexpr Group group(std::string_view stem, Numbering numbering, int firstNumber, int instances,
                      const std::string_view (&names)[N])
{
    return {stem, numbering, firstNumber, instances, names, (int) N};
}

/** The groups in slot order. */
enum GroupIndex
{
    head,
    oscillators,
    subNoise,
    ampEnvelope,
    filters,
    routing,
    modEnvelopes,
    lfos,
    randomSources,
    macros,
    modAmounts,
    play,
    numGroups
};

inline constexpr Group groups[numGroups] = {
    group("", Numbering::none, 0, 1, headIds),
    group("osc", Numbering::letter, 0, 3, oscSuffixes),
    group("", Numbering::none, 0, 1, subNoiseIds),
    group("env", Numbering::number, 1, 1, envSuffixes),
    group("flt", Numbering::number, 1, 2, filterSuffixes),
    group("", Numbering::none, 0, 1, routingIds),
    group("env", Numbering::number, 2, 5, envSuffixes),
    group("lfo", Numbering::number, 1, 8, lfoSuffixes),
    group("rnd", Numbering::number, 1, 2, rndSuffixes),
    group("macro", Numbering::number, 1, 4, bareNumber),
    group("mod", Numbering::twoDigits, 1, 64, amountSuffix),
    group("", Numbering::none, 0, 1, playIds),
};

/** The first slot of a group. */
constexpr int first(int g)
{
    int slot = 0;
    for (int k = 0; k < g; ++k)
        slot += groups[k].instances * groups[k].width;
    return slot;
}

constexpr int count = first(numGroups);

/** The position of a name within a group's instance; a name the group lacks does not compile
    where a constant is needed. */
constexpr int offsetOf(int g, std::string_view name)
{
    for (int i = 0; i < groups[g].width; ++i)
        if (groups[g].names[i] == name)
            return i;
    throw "no such slot name in this group";
}

/** The slot of a name in a single-instance group, or in the given instance of a group. */
constexpr int slotOf(int g, std::string_view name, int instance = 0)
{
    return first(g) + instance * groups[g].width + offsetOf(g, name);
}
} // namespace slotTable

/** Named slot offsets, as the engine and its tests address them. */
namespace paramSlot
{
constexpr int out = slotTable::slotOf(slotTable::head, "out");
constexpr int voices = slotTable::slotOf(slotTable::head, "voices");
constexpr int unisonSpread = slotTable::slotOf(slotTable::head, "unison_spread");
constexpr int oscFirst = slotTable::first(slotTable::oscillators);
constexpr int perOsc = slotTable::groups[slotTable::oscillators].width;
constexpr int subNoise = slotTable::first(slotTable::subNoise);
constexpr int ampEnv = slotTable::first(slotTable::ampEnvelope);
constexpr int perEnv = slotTable::groups[slotTable::ampEnvelope].width;
constexpr int filterFirst = slotTable::first(slotTable::filters);
constexpr int perFilter = slotTable::groups[slotTable::filters].width;
constexpr int filterRoute = slotTable::slotOf(slotTable::routing, "flt_route");
constexpr int filterBlend = slotTable::slotOf(slotTable::routing, "flt_blend");
constexpr int quality = slotTable::slotOf(slotTable::routing, "quality");
constexpr int modEnvFirst = slotTable::first(slotTable::modEnvelopes);
constexpr int lfoFirst = slotTable::first(slotTable::lfos);
constexpr int perLfo = slotTable::groups[slotTable::lfos].width;
constexpr int rndFirst = slotTable::first(slotTable::randomSources);
constexpr int perRnd = slotTable::groups[slotTable::randomSources].width;
constexpr int macroFirst = slotTable::first(slotTable::macros);
constexpr int modAmountFirst = slotTable::first(slotTable::modAmounts);
constexpr int playFirst = slotTable::first(slotTable::play);
constexpr int count = slotTable::count;

// The slot order is part of the engine's contract: these offsets must never move.
static_assert(out == 0 && voices == 1 && unisonSpread == 2);
static_assert(oscFirst == 3 && perOsc == 20 && subNoise == 63);
static_assert(ampEnv == 72 && perEnv == 9 && filterFirst == 81 && perFilter == 9);
static_assert(filterRoute == 99 && filterBlend == 100 && quality == 101 && modEnvFirst == 102);
static_assert(lfoFirst == 147 && perLfo == 7 && rndFirst == 203 && perRnd == 5);
static_assert(macroFirst == 213 && modAmountFirst == 217 && playFirst == 281);
static_assert(count == 302, "302 value slots");
} // namespace paramSlot
} // namespace vf::synth
