#pragma once

#include "dsp/EngineSizes.h"
#include "dsp/ModulatedValue.h"
#include "dsp/ParameterGlide.h"
#include "fx/FdnReverb.h"
#include "fx/FxUnit.h"
#include "fx/FxUnits.h"
#include "fx/VirenDelay.h"
#include "records/ParameterChangeCount.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>

namespace vf::synth
{
/** The modulated value of the first list entry for this parameter, else its raw value. A missing
    parameter reads as 0, which keeps its slot off. */
float lookupModulatedValue(const dsp::ModulatedValue* list, int count, const std::atomic<float>* parameter) noexcept;

/** The reverb's input path for one sample: mono sum, 150 Hz high-pass, then the pre-delay ring.
    Returns the pre-delayed sample that feeds the network. */
float pushReverbInput(FdnReverb& reverb, float left, float right) noexcept;

/** The table index of a unit row's id: after the slots' on switches and mixes, the units'
    rows in slot order. An id that no unit has does not compile where a constant is needed. */
constexpr int fxRackParameterIndex(std::string_view id)
{
    int index = 2 * numFxUnits;
    for (const auto* unit : fxUnits)
        for (const auto& row : unit->rows)
        {
            if (std::string_view(row.id) == id)
                return index;
            ++index;
        }
    throw "no such rack parameter";
}

/** Where each unit's rows stand in the rack's table. */
struct FxRackUnitRows
{
    int first[numFxUnits] = {}; // the table index of each unit's first row
    int width[numFxUnits] = {}; // its number of rows
    int widest = 1;             // the most rows of an in-line unit
};

constexpr FxRackUnitRows fxRackUnitRows()
{
    FxRackUnitRows r;
    int index = 2 * numFxUnits;
    for (int slot = 0; slot < numFxUnits; ++slot)
    {
        r.first[slot] = index;
        r.width[slot] = fxUnits[slot]->rows.count;
        index += r.width[slot];
        if (fxUnits[slot]->create != nullptr && r.width[slot] > r.widest)
            r.widest = r.width[slot];
    }
    return r;
}

/** The effect slots after the voices, in the user's order. The in-line units run twice: row 0
    on the main pair, row 1 on the VIREN send pair while the reverb or the delay will use it. The
    VIREN delay always runs last; the reverb and the delay return into the main pair. */
class FxRack
{
public:
    static constexpr int numSlots = numFxUnits;
    static constexpr int numParameters = 2 * numSlots + fxUnitRowCount();
    static constexpr int blockSize = dsp::sizes::controlBlock;

    static constexpr int slotDelay = fxDelaySlot;
    static constexpr int slotReverb = fxReverbSlot;

    // The table: the on switches in slot order, the mixes, then the units' rows.
    static constexpr int firstOn = 0;
    static constexpr int firstMix = numSlots;
    static constexpr int chorusDepth = fxRackParameterIndex("fx_chorus_depth");
    static constexpr int eqLowGain = fxRackParameterIndex("fx_eq_low_gain");
    static constexpr int eqMidGain = fxRackParameterIndex("fx_eq_mid_gain");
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

    /** Runs one in-line unit of one row in place; the send units (the delay and the reverb) are
        not run here. */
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

    // The in-line units, one per row for each slot that has one (null for the send units); made
    // at construction, so nothing on the audio thread allocates them.
    std::unique_ptr<FxUnit> units[2][numSlots];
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

    // The in-line units are set only when that changes them: a unit of a sounding slot is set
    // when its inputs (its table values) differ from those it was last set from, or while its
    // settings still glide; a unit of a silent slot is not set at all, and the setting it is owed
    // is paid before its next reset (all that a silent unit's settings can still change), so
    // every unit holds what setting it every block would give it. Audio thread only.
    static constexpr FxRackUnitRows unitRows = fxRackUnitRows();
    static constexpr int maxUnitInputs = unitRows.widest;
    bool hasUnits(int slot) const noexcept { return units[0][slot] != nullptr; }
    float unitInputs[numSlots][maxUnitInputs] = {};       // as the last update read them
    float appliedInputs[2][numSlots][maxUnitInputs] = {}; // what each row's unit was last set from
    bool unitApplied[2][numSlots] = {};                   // set from those since its last reset
    bool unitOwed[2][numSlots] = {};                      // a skipped setting may change it
    bool unitInputsRead = false;
    void applyUnit(int slot, int row) noexcept;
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
