#pragma once

#include "synth/EngineParamSlots.h"
#include "dsp/EngineSizes.h"
#include "dsp/MoveGenerator.h"
#include "dsp/ParameterGlide.h"
#include "synth/EnvelopeGenerator.h"
#include "synth/NoiseSource.h"
#include "synth/NoteMotion.h"
#include "records/ParameterChangeCount.h"
#include "synth/SubOscillator.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace vf::synth
{
/** One wavetable oscillator. */
struct OscParams
{
    bool on = false;
    bool phaseRand = true;
    float pos = 0.0f;    // 0..1
    float level = 0.0f;  // 0..1
    float pan = 0.0f;    // -1..1
    float detune = 0.0f; // 0..1
    float blend = 0.5f;  // 0..1
    float phase = 0.0f;  // 0..1
    float pitch = 0.0f;  // semitones: octave, semitone and fine together
    int unison = 1;      // 1..16
    int stack = 0;       // 0 NONE, 1 OCTAVE, 2 FIFTH, 3 CHORD
    int warpType[2] = {0, 0};
    int warpSource[2] = {0, 0}; // absolute oscillator index 0..2
    int dest = 0;               // 0..3
    float warpAmount[2] = {0.0f, 0.0f};
};

/** One voice filter. */
struct FilterParams
{
    bool on = false;
    int type = 0; // 0..3
    int mode = 1; // 0..5
    bool combPolarity = false;
    float cutoff = 8000.0f; // Hz
    float reso = 0.0f;      // 0..1
    float drive = 0.0f;     // 0..1
    bool levelFlag = true;  // output level compensation, from the sound's extra state
    float keyTrack = 0.0f;  // 0..1
    float envAmount = 0.0f; // -1..1
};

/** One LFO's rate, trigger, mode and phase offset. */
struct LfoParams
{
    bool sync = true;
    double syncBeats = 1.0; // quarter notes per cycle
    double period = 1.0;    // seconds per cycle
    bool global = false;
    bool oneShot = false;
    double phase = 0.0; // 0..1
};

/** One random source's rate, trigger and mode. */
struct RandomParams
{
    bool sync = true;
    double syncBeats = 1.0;
    double period = 1.0;
    bool global = false;
    bool smooth = false;
};

/** The "play_mode" choices, in choice order. */
enum class PlayMode
{
    poly,
    mono,
    legato
};

/** Every parameter the engine uses, converted to engine units. One lives on the render's stack,
    one per voice holds that voice's modulated values. */
struct EngineParams
{
    static constexpr int numOscillators = 3;
    static constexpr int numFilters = 2;
    static constexpr int numModEnvelopes = 5;
    static constexpr int numLfos = dsp::sizes::numLfos;
    static constexpr int numRandomSources = 2;
    static constexpr int numMacros = 4;
    static constexpr int numModRows = 64;

    int voices = 32;
    EnvParams ampEnv;
    OscParams osc[numOscillators];
    FilterParams filter[numFilters];
    bool parallel = false;
    float filterBlend = 0.5f;
    int oversample = 2;
    int subDest = 0;
    int noiseDest = 0;
    EnvParams modEnv[numModEnvelopes];
    LfoParams lfo[numLfos];
    double lfoFade[numLfos] = {};
    RandomParams rnd[numRandomSources];
    float macro[numMacros] = {};
    float modAmount[numModRows] = {};
    PlayMode playMode = PlayMode::poly;
    float glide = 0.0f;
    float bendRange = 2.0f;
    float mpeBend = 48.0f;
    bool mpe = false;
    float pitchOffset = 0.0f; // per-voice copies only: glide and pitch bend
    bool virenOn = true;
    double virenX = 0.0;
    double virenY = 0.3;
    double space = 30.0;
    dsp::MoveMode moveMode = dsp::MoveMode::Off;
    float moveSpeed = 50.0f;
    float moveRadius = 70.0f;
    bool moveSync = false;
    int moveNote = 2;
    MotionMode motionMode = MotionMode::None;
    bool delayOn = true;
    bool subOn = false;
    bool noiseOn = false;
    SubShape subShape = SubShape::Sine;
    NoiseType noiseType = NoiseType::White;
    float subLevel = 0.0f;
    float noiseLevel = 0.0f;
    float noiseTone = 0.5f;
    float unisonSpread = 0.5f;
    float outGain = 1.0f; // linear
};

// The slot table's groups match the record's arrays.
static_assert(slotTable::groups[slotTable::oscillators].instances == EngineParams::numOscillators);
static_assert(slotTable::groups[slotTable::filters].instances == EngineParams::numFilters);
static_assert(slotTable::groups[slotTable::modEnvelopes].instances == EngineParams::numModEnvelopes);
static_assert(slotTable::groups[slotTable::lfos].instances == EngineParams::numLfos);
static_assert(slotTable::groups[slotTable::randomSources].instances == EngineParams::numRandomSources);
static_assert(slotTable::groups[slotTable::macros].instances == EngineParams::numMacros);
static_assert(slotTable::groups[slotTable::modAmounts].instances == EngineParams::numModRows);

/** The parameter ids of the value slots, in slot order. */
const juce::StringArray& engineParameterIds();

/** The output level law: 10^(dB / 20), and silence from -100 dB down. */
float decibelsToGain(float dB) noexcept;

/** The quarter notes per cycle of each "note" choice, 1/32T to 8 BARS. */
double noteValueBeats(int choiceIndex) noexcept;

/** Converts the bound values into the record. A null slot leaves its field as it is. */
void readEngineParams(const std::atomic<float>* const* slots, bool filterLevelFlag, EngineParams& p) noexcept;

/** The engine's reading of its value slots, once per control block: every value is loaded once
    and compared with the one of the last read, and only when a value in force (or the filter-level
    flag) changed is the record converted again. A block without a change costs the loads, the
    compares and a copy of the record; with a change count bound, a block in which the count did
    not move and nothing glides costs the copy alone. The record is the one readEngineParams makes
    from a default record and the values in force, so the result does not depend on what changed.
    A value that is not finite is never taken, and a change of a continuous value glides over
    control blocks (dsp::ParameterGlide).
    Audio thread (or whoever renders), after bind; no allocation, no lock. */
class EngineParamsReader
{
public:
    /** How a read takes the values it finds. */
    enum class Step
    {
        now,          // every value in force at once (a read outside the render)
        blockStart,   // a render that starts inside a control block: glides begin, none moves
        controlUpdate // a control block begins: glides begin and every glide takes its step
    };

    /** The slots to read (null entries stay unbound); the array must outlive the reader. A
        change count, when given, must count every change of every bound slot. `glides`, when
        given, says per slot whether its changes glide; without it every change is in force at
        once; `scales`, when given, the scale each glides on (else the plain value). Allocates: not
        on the audio thread. */
    void bind(const std::atomic<float>* const* boundSlots, const std::atomic<uint32_t>* changeCount = nullptr,
              const bool* glides = nullptr, const dsp::GlideScale* scales = nullptr);
    /** The glide lengths, in control blocks. */
    void setGlideLengths(dsp::GlideLengths lengths) noexcept { glide.setGlideLengths(lengths); }
    /** The host's block length in control blocks (dsp::ParameterGlide::setLoneGlide). */
    void setLoneGlide(int blocks) noexcept { glide.setLoneGlide(blocks); }
    /** Every glide lands on its target. */
    void settle() noexcept;
    /** p = the record converted from the values in force after this read. */
    void read(bool filterLevelFlag, EngineParams& p, Step step = Step::now) noexcept;

private:
    const std::atomic<float>* const* slots = nullptr;
    const std::atomic<uint32_t>* changes = nullptr;
    uint32_t changesRead = 0; // the count when the values were last loaded
    dsp::ParameterGlide glide; // the values in force, read by readEngineParams through valueSlots
    std::array<const std::atomic<float>*, paramSlot::count> valueSlots{};
    EngineParams converted;
    bool convertedLevelFlag = false;
    bool valid = false;
    bool stale = false; // the values in force moved outside a read
};
} // namespace vf::synth
