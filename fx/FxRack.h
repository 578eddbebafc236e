#pragma once

#include "dsp/EngineSizes.h"
#include "dsp/ModulatedValue.h"
#include "dsp/ParameterGlide.h"
#include "fx/FdnReverb.h"
#include "fx/FxChorusState.h"
#include "fx/FxCompState.h"
#include "fx/FxDriveState.h"
#include "fx/FxEqState.h"
#include "fx/FxFilterState.h"
#include "fx/FxFlangerState.h"
#include "fx/FxPhaserState.h"
#include "fx/VirenDelay.h"
#include "records/ParameterChangeCount.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace vf::synth
{
/** The modulated value of the first list entry for this parameter, else its raw value. A missing
    parameter reads as 0, which keeps its slot off. */
float lookupModulatedValue(const dsp::ModulatedValue* list, int count, const std::atomic<float>* parameter) noexcept;

/** The reverb's input path for one sample: mono sum, 150 Hz high-pass, then the pre-delay ring.
    Returns the pre-delayed sample that feeds the network. */
float pushReverbInput(FdnReverb& reverb, float left, float right) noexcept;

/** The effects rack's parameter table, the only list of it: the nine on switches and the nine
    mixes in slot order, then the unit parameters. Every index of FxRack derives from it. */
inline constexpr std::string_view fxRackParameterIds[] = {
    "fx_drive_on",         "fx_chorus_on",         "fx_flanger_on",    "fx_phaser_on",       "fx_eq_on",
    "fx_comp_on",          "fx_filter_on",         "fx_delay_on",      "fx_reverb_on",       "fx_drive_mix",
    "fx_chorus_mix",       "fx_flanger_mix",       "fx_phaser_mix",    "fx_eq_mix",          "fx_comp_mix",
    "fx_filter_mix",       "fx_delay_mix",         "fx_reverb_mix",    "fx_drive_type",      "fx_drive_amt",
    "fx_drive_tone",       "fx_chorus_voices",     "fx_chorus_period", "fx_chorus_depth",    "fx_chorus_width",
    "fx_flanger_period",   "fx_flanger_depth",     "fx_flanger_fb",    "fx_phaser_stages",   "fx_phaser_period",
    "fx_phaser_depth",     "fx_phaser_fb",         "fx_eq_low_gain",   "fx_eq_mid_gain",     "fx_eq_high_gain",
    "fx_eq_low_freq",      "fx_eq_mid_freq",       "fx_eq_high_freq",  "fx_eq_mid_width",    "fx_eq_lowcut",
    "fx_eq_highcut",       "fx_comp_mode",         "fx_comp_down",     "fx_comp_up",         "fx_comp_attack",
    "fx_comp_release",     "fx_filter_type",       "fx_filter_mode",   "fx_filter_comb_pol", "fx_filter_cutoff",
    "fx_filter_reso",      "fx_filter_drive",      "fx_delay_type",    "fx_delay_sync",      "fx_delay_note",
    "fx_delay_time",       "fx_delay_link",        "fx_delay_note_r",  "fx_delay_time_r",    "fx_delay_move",
    "fx_delay_move_speed", "fx_delay_move_radius", "fx_delay_fb",      "fx_delay_move_sync", "fx_delay_move_note",
    "fx_reverb_size",      "fx_reverb_decay",      "fx_reverb_damp",   "fx_reverb_predelay"};
static_assert(std::size(fxRackParameterIds) == 69, "69 rack parameters");

/** The table index of an id; an id the table lacks does not compile where a constant is needed. */
constexpr int fxRackParameterIndex(std::string_view id)
{
    for (int i = 0; i < (int) std::size(fxRackParameterIds); ++i)
        if (fxRackParameterIds[i] == id)
            return i;
    throw "no such rack parameter";
}

/** The nine effect slots after the voices, in the user's order. Seven units run twice: row 0 on
    the main pair, row 1 on the VIREN send pair while the reverb or the delay will use it. The
    VIREN delay always runs last; the reverb and the delay return into the main pair. */
class FxRack
{
public:
    static constexpr int numSlots = 9;
    static constexpr int numParameters = (int) std::size(fxRackParameterIds);
    static constexpr int blockSize = dsp::sizes::controlBlock;

    enum Slot
    {
        slotDrive,
        slotChorus,
        slotFlanger,
        slotPhaser,
        slotEq,
        slotComp,
        slotFilter,
        slotDelay,
        slotReverb
    };

    static constexpr int firstOn = fxRackParameterIndex("fx_drive_on");
    static constexpr int firstMix = fxRackParameterIndex("fx_drive_mix");
    static constexpr int driveType = fxRackParameterIndex("fx_drive_type");
    static constexpr int driveAmount = fxRackParameterIndex("fx_drive_amt");
    static constexpr int driveTone = fxRackParameterIndex("fx_drive_tone");
    static constexpr int chorusVoices = fxRackParameterIndex("fx_chorus_voices");
    static constexpr int chorusPeriod = fxRackParameterIndex("fx_chorus_period");
    static constexpr int chorusDepth = fxRackParameterIndex("fx_chorus_depth");
    static constexpr int chorusWidth = fxRackParameterIndex("fx_chorus_width");
    static constexpr int flangerPeriod = fxRackParameterIndex("fx_flanger_period");
    static constexpr int flangerDepth = fxRackParameterIndex("fx_flanger_depth");
    static constexpr int flangerFeedback = fxRackParameterIndex("fx_flanger_fb");
    static constexpr int phaserStages = fxRackParameterIndex("fx_phaser_stages");
    static constexpr int phaserPeriod = fxRackParameterIndex("fx_phaser_period");
    static constexpr int phaserDepth = fxRackParameterIndex("fx_phaser_depth");
    static constexpr int phaserFeedback = fxRackParameterIndex("fx_phaser_fb");
    static constexpr int eqLowGain = fxRackParameterIndex("fx_eq_low_gain");
    static constexpr int eqMidGain = fxRackParameterIndex("fx_eq_mid_gain");
    static constexpr int eqHighGain = fxRackParameterIndex("fx_eq_high_gain");
    static constexpr int eqLowFreq = fxRackParameterIndex("fx_eq_low_freq");
    static constexpr int eqMidFreq = fxRackParameterIndex("fx_eq_mid_freq");
    static constexpr int eqHighFreq = fxRackParameterIndex("fx_eq_high_freq");
    static constexpr int eqMidWidth = fxRackParameterIndex("fx_eq_mid_width");
    static constexpr int eqLowCut = fxRackParameterIndex("fx_eq_lowcut");
    static constexpr int eqHighCut = fxRackParameterIndex("fx_eq_highcut");
    static constexpr int compMode = fxRackParameterIndex("fx_comp_mode");
    static constexpr int compDown = fxRackParameterIndex("fx_comp_down");
    static constexpr int compUp = fxRackParameterIndex("fx_comp_up");
    static constexpr int compAttack = fxRackParameterIndex("fx_comp_attack");
    static constexpr int compRelease = fxRackParameterIndex("fx_comp_release");
    static constexpr int filterTypeParam = fxRackParameterIndex("fx_filter_type");
    static constexpr int filterMode = fxRackParameterIndex("fx_filter_mode");
    static constexpr int filterPolarity = fxRackParameterIndex("fx_filter_comb_pol");
    static constexpr int filterCutoff = fxRackParameterIndex("fx_filter_cutoff");
    static constexpr int filterReso = fxRackParameterIndex("fx_filter_reso");
    static constexpr int filterDrive = fxRackParameterIndex("fx_filter_drive");
    static constexpr int delayType = fxRackParameterIndex("fx_delay_type");
    static constexpr int delaySync = fxRackParameterIndex("fx_delay_sync");
    static constexpr int delayNote = fxRackParameterIndex("fx_delay_note");
    static constexpr int delayTime = fxRackParameterIndex("fx_delay_time");
    static constexpr int delayLink = fxRackParameterIndex("fx_delay_link");
    static constexpr int delayNoteR = fxRackParameterIndex("fx_delay_note_r");
    static constexpr int delayTimeR = fxRackParameterIndex("fx_delay_time_r");
    static constexpr int delayMove = fxRackParameterIndex("fx_delay_move");
    static constexpr int delayMoveSpeed = fxRackParameterIndex("fx_delay_move_speed");
    static constexpr int delayMoveRadius = fxRackParameterIndex("fx_delay_move_radius");
    static constexpr int delayFeedback = fxRackParameterIndex("fx_delay_fb");
    static constexpr int delayMoveSync = fxRackParameterIndex("fx_delay_move_sync");
    static constexpr int delayMoveNote = fxRackParameterIndex("fx_delay_move_note");
    static constexpr int reverbSize = fxRackParameterIndex("fx_reverb_size");
    static constexpr int reverbDecay = fxRackParameterIndex("fx_reverb_decay");
    static constexpr int reverbDamp = fxRackParameterIndex("fx_reverb_damp");
    static constexpr int reverbPredelay = fxRackParameterIndex("fx_reverb_predelay");
    // The on switches and mixes follow the slot order, and the unit parameters follow the mixes.
    static_assert(firstOn == 0 && firstMix == numSlots && driveType == 2 * numSlots);
    static_assert(fxRackParameterIds[firstOn + slotReverb] == "fx_reverb_on" &&
                  fxRackParameterIds[firstMix + slotReverb] == "fx_reverb_mix");
    static_assert(reverbPredelay == numParameters - 1, "the table ends with the reverb pre-delay");

    /** The parameter id of each table entry. */
    static const char* parameterId(int index) noexcept;

    explicit FxRack(juce::AudioProcessorValueTreeState& parameters);
    ~FxRack();
    FxRack(const FxRack&) = delete;
    FxRack& operator=(const FxRack&) = delete;

    void prepare(double rate);
    void reset() noexcept;

    /** The control update, once per 32-sample block before the block's first process. */
    void update(const int32_t (&newOrder)[numSlots], bool viren, float space, double tempo, double bars,
                const dsp::ModulatedValue* modulated, int modulatedCount) noexcept;

    /** The host's block length in control blocks: how long a lone change of a value glides. */
    void setLoneGlide(int blocks) noexcept { values.setLoneGlide(blocks); }

    /** Processes n samples (offset + n <= 32) in place on the main pair and, where the second row
        runs, on the send pair. */
    void process(float* mainL, float* mainR, float* sendL, float* sendR, int n, int offset) noexcept;

    /** Runs one unit of one row in place; the delay and the reverb are not run here. */
    void processUnit(int slot, int row, float* left, float* right, int n) noexcept;

    /** Tests: every unit set at every control update, the plain way that the rack's skipping of
        settings that change nothing must match sample for sample. */
    bool setUnitsEveryBlock = false;

    /** The VIREN delay, whose MOVE figure the engine's point follows while it sounds. */
    const VirenDelay& virenDelay() const noexcept { return delay; }
    /** The slot's mix at the end of the current control block (0 while it is silent). */
    float mixTargetOf(int slot) const noexcept { return mixTarget[slot]; }

private:
    friend struct FxRackProbe; // tests look at the order, the mixes, the bound values and the units

    // Audio thread only, after construction.
    const std::atomic<float>* params[numParameters] = {};
    // The bound values in force: loaded again when the change count moved; never a value that is
    // not finite, and a continuous value's change glides over control blocks.
    juce::AudioProcessorValueTreeState& tree;
    ParameterChangeCount changes; // listens to every bound parameter
    dsp::ParameterGlide values;
    uint32_t valuesCount = 0;
    bool valuesLoaded = false;
    int32_t order[numSlots] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    bool virenActive = true;
    float mix[numSlots] = {};
    float mixTarget[numSlots] = {};
    float returnGain = 1.0f;
    float returnGainTarget = 1.0f;
    int32_t pendingOrder[numSlots] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    float orderGain = 1.0f;
    float orderGainTarget = 1.0f;
    bool firstUpdate = true;
    int32_t fade[numSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t fadeLength = 480;
    double sampleRate = 48000.0;

    FxDriveState drive[2];
    FxChorusState chorus[2];
    FxFlangerState flanger[2];
    FxPhaserState phaser[2];
    FxEqState eq[2];
    FxCompState comp[2];
    FxFilterState filter[2];
    int32_t filterType = 0;
    dsp::FilterSettings filterSettings{dsp::FilterMode::Lp24, false, 8000.0f, 0.0f, 0.0f, true};
    VirenDelay delay;
    FdnReverb reverb;

    enum ScratchArea
    {
        wetL,
        wetR,
        mixRamp,
        fadeGain,
        delayInL,
        delayInR,
        numAreas
    };

    // The units of slots 0..6 are set only when that changes them: a unit of a sounding slot is
    // set when its inputs (its table values) differ from those it was last set from, or while its
    // settings still glide; a unit of a silent slot is not set at all, and the setting it is owed
    // is paid before its next reset (all that a silent unit's settings can still change), so
    // every unit holds what setting it every block would give it. Audio thread only.
    static constexpr int numUnitSlots = slotDelay;
    static constexpr int unitFirst[numUnitSlots + 1] = {driveType,   chorusVoices, flangerPeriod,   phaserStages,
                                                        eqLowGain,   compMode,     filterTypeParam, delayType};
    static constexpr int maxUnitInputs = 9;
    static constexpr int unitWidth(int slot) { return unitFirst[slot + 1] - unitFirst[slot]; }
    float unitInputs[numUnitSlots][maxUnitInputs] = {};         // as the last update read them
    float appliedInputs[2][numUnitSlots][maxUnitInputs] = {};   // what each row's unit was last set from
    bool unitApplied[2][numUnitSlots] = {};                     // set from those since its last reset
    bool unitOwed[2][numUnitSlots] = {};                        // a skipped setting may change it
    bool unitInputsRead = false;
    void applyUnit(int slot, int row) noexcept;
    bool unitSettled(int slot, int row) const noexcept;
    bool sameAsApplied(int slot, int row) const noexcept;
    /** Pays the settings owed to the slot's units (before a reset) and marks them unset. */
    void settleBeforeReset(int slot) noexcept;

    bool isActive(int slot) const noexcept { return mix[slot] > 0.0f || mixTarget[slot] > 0.0f; }
    float read(int index, const dsp::ModulatedValue* modulated, int count) const noexcept;
    void loadValues() noexcept;
    void updateOrder(const int32_t (&newOrder)[numSlots]) noexcept;
    void updateMixes(const dsp::ModulatedValue* modulated, int count) noexcept;
    void updateUnits(double tempo, double bars, const dsp::ModulatedValue* modulated, int count) noexcept;
    void resetUnit(int slot) noexcept;
    /** Resets the slot's units and silences the n samples when one of them is not a number. */
    bool silenceIfBroken(int slot, float* left, float* right, int n) noexcept;
    /** The slot's fade gains for this sub-chunk into the fade area, advancing its fade; false when
        no fade runs. */
    bool takeFade(int slot, int n) noexcept;
    void processReverb(float* mainL, float* mainR, const float* sendL, const float* sendR, int n, int offset,
                       bool fading) noexcept;
    void processDelay(float* mainL, float* mainR, const float* sendL, const float* sendR, int n, int offset) noexcept;

    float scratch[numAreas][blockSize] = {};
};
} // namespace vf::synth
