#pragma once

#include "dsp/EngineSizes.h"
#include "dsp/ModulatedValue.h"
#include "fx/FdnReverb.h"
#include "fx/FxChorusState.h"
#include "fx/FxCompState.h"
#include "fx/FxDriveState.h"
#include "fx/FxEqState.h"
#include "fx/FxFilterState.h"
#include "fx/FxFlangerState.h"
#include "fx/FxPhaserState.h"
#include "fx/VirenDelay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace vf::synth
{
/** The modulated value of the first list entry for this parameter, else its raw value. A missing
    parameter reads as 0, which keeps its slot off. */
float lookupModulatedValue(const ModulatedValue* list, int count, const std::atomic<float>* parameter) noexcept;

/** The reverb's input path for one sample: mono sum, 150 Hz high-pass, then the pre-delay ring.
    Returns the pre-delayed sample that feeds the network. */
float pushReverbInput(FdnReverb& reverb, float left, float right) noexcept;

/** The nine effect slots after the voices, in the user's order. Seven units run twice: row 0 on
    the main pair, row 1 on the VIREN send pair while the reverb or the delay will use it. The
    VIREN delay always runs last; the reverb and the delay return into the main pair. */
class FxRack
{
public:
    static constexpr int numSlots = 9;
    static constexpr int numParameters = 69;
    static constexpr int blockSize = sizes::controlBlock;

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

    /** The parameter table: the nine on switches, the nine mixes, then the unit parameters. */
    enum Parameter
    {
        firstOn = 0,
        firstMix = 9,
        driveType = 18,
        driveAmount,
        driveTone,
        chorusVoices,
        chorusPeriod,
        chorusDepth,
        chorusWidth,
        flangerPeriod,
        flangerDepth,
        flangerFeedback,
        phaserStages,
        phaserPeriod,
        phaserDepth,
        phaserFeedback,
        eqLowGain,
        eqMidGain,
        eqHighGain,
        eqLowFreq,
        eqMidFreq,
        eqHighFreq,
        eqMidWidth,
        eqLowCut,
        eqHighCut,
        compMode,
        compDown,
        compUp,
        compAttack,
        compRelease,
        filterTypeParam,
        filterMode,
        filterPolarity,
        filterCutoff,
        filterReso,
        filterDrive,
        delayType,
        delaySync,
        delayNote,
        delayTime,
        delayLink,
        delayNoteR,
        delayTimeR,
        delayMove,
        delayMoveSpeed,
        delayMoveRadius,
        delayFeedback,
        delayMoveSync,
        delayMoveNote,
        reverbSize,
        reverbDecay,
        reverbDamp,
        reverbPredelay
    };
    static_assert(reverbPredelay == numParameters - 1, "the table ends with the reverb pre-delay");

    /** The parameter id of each table entry. */
    static const char* parameterId(int index) noexcept;

    explicit FxRack(juce::AudioProcessorValueTreeState& parameters);

    void prepare(double rate);
    void reset() noexcept;

    /** The control update, once per 32-sample block before the block's first process. */
    void update(const int32_t (&newOrder)[numSlots], bool viren, float space, double tempo, double bars,
                const ModulatedValue* modulated, int modulatedCount) noexcept;

    /** Processes n samples (offset + n <= 32) in place on the main pair and, where the second row
        runs, on the send pair. */
    void process(float* mainL, float* mainR, float* sendL, float* sendR, int n, int offset) noexcept;

    /** Runs one unit of one row in place; the delay and the reverb are not run here. */
    void processUnit(int slot, int row, float* left, float* right, int n) noexcept;

    // Audio thread only, after construction; public so the engine and the tests can look in.
    const std::atomic<float>* params[numParameters] = {};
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
    FilterSettings filterSettings{FilterMode::Lp24, false, 8000.0f, 0.0f, 0.0f, true};
    VirenDelay delay;
    FdnReverb reverb;

private:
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

    bool isActive(int slot) const noexcept { return mix[slot] > 0.0f || mixTarget[slot] > 0.0f; }
    float read(int index, const ModulatedValue* modulated, int count) const noexcept;
    void updateOrder(const int32_t (&newOrder)[numSlots]) noexcept;
    void updateMixes(const ModulatedValue* modulated, int count) noexcept;
    void updateUnits(double tempo, double bars, const ModulatedValue* modulated, int count) noexcept;
    void resetUnit(int slot) noexcept;
    /** The slot's fade gains for this sub-chunk into the fade area, advancing its fade; false when
        no fade runs. */
    bool takeFade(int slot, int n) noexcept;
    void processReverb(float* mainL, float* mainR, const float* sendL, const float* sendR, int n, int offset,
                       bool fading) noexcept;
    void processDelay(float* mainL, float* mainR, const float* sendL, const float* sendR, int n, int offset) noexcept;

    float scratch[numAreas][blockSize] = {};
};
} // namespace vf::synth
