#pragma once

#include "records/ExtraState.h"
#include "records/NoteRecords.h"
#include "fx/FxRack.h"
#include "synth/EngineBlockInput.h"
#include "synth/EngineOutputStage.h"
#include "synth/EngineParams.h"
#include "synth/EngineStageClock.h"
#include "synth/EngineUiSnapshot.h"
#include "synth/LfoCurve.h"
#include "dsp/ModulatedValue.h"
#include "synth/ModulationSlots.h"
#include "synth/ModulationSources.h"
#include "synth/NoteMotion.h"
#include "synth/SpatialPoint.h"
#include "synth/SpatialRenderer.h"
#include "synth/Voice.h"
#include "synth/VoiceFilter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace vf::synth
{
struct MipTable;
struct VoiceRenderScratch;

/** The sound engine of one plug-in instance. It turns a block of MIDI into a block of stereo audio
    on a 32-sample control clock that runs across blocks: parameters, modulation, LFOs and the
    VIREN point update once per control block, audio runs per sample in between.

    Threads: everything runs on the audio thread under the processor's callback lock, except
    construction and destruction (message thread, no audio running), the changes the processor
    makes under that same lock (installStandbyModel, loadModel, setMipTables), compileStandbyModel
    (message thread, into the model the audio thread does not read) and latestUiSnapshot (message
    thread). */
class SynthEngine
{
public:
    static constexpr int numVoices = 32;
    static constexpr int controlBlock = 32;
    static constexpr int numLfos = EngineParams::numLfos;
    static constexpr int numRandomSources = EngineParams::numRandomSources;

    explicit SynthEngine(juce::AudioProcessorValueTreeState& parameters);
    ~SynthEngine();

    /** Sizes every buffer for the rate and resets. A rate that is not a positive number counts as
        48000 Hz. */
    void prepare(double newSampleRate);
    /** Silences the engine and restarts its control clock. */
    void reset();
    /** Fills the buffer (any length; channel 0 left, 1 right, others silent) from the MIDI, with
        the block's transport and arpeggiator output. */
    void render(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const EngineBlockInput& input = {});

    /** The three oscillators' tables, swapped in by the processor under its callback lock. */
    void setMipTables(const MipTable* a, const MipTable* b, const MipTable* c);

    /** The compiled form of a sound's extra state that the render reads per control block. */
    struct CompiledModel
    {
        std::array<CompiledModSlot, numModSlots> modSlots;
        int activeDestinations[maxModDestinations] = {};
        int activeDestinationCount = 0;
        bool sourceInUse[modSource::count] = {}; // some compiled row reads the source
        LfoTables lfoTables;
        int32_t fxOrder[FxRack::numSlots] = {};
        bool filterLevelFlag = true;
    };

    /** Compiles the sound's modulation rows, LFO curves, effect order and filter-level flag into
        the model the render does not read, without a lock (message thread only): the lookups and
        the curves' sampling never hold up audio. */
    void compileStandbyModel(const ExtraState& extra);
    /** Puts the model compiled last in force: one pointer store. The caller holds the callback
        lock, so a render sees the old model or the new one whole. */
    void installStandbyModel() noexcept;
    /** Both of the above, for callers that hold the callback lock anyway (or run no audio). */
    void loadModel(const ExtraState& extra);
    /** Samples the sound's eight LFO curves into tables (any thread). */
    static void computeLfoTables(const ExtraState& extra, LfoTables& tables);

    /** The registered modulation destination ids, in index order. */
    juce::StringArray modDestinationIds() const;
    /** The raw plain value of a parameter, or null when the tree has no such id. */
    std::atomic<float>* parameterValue(const juce::String& id) const;

    /** Message thread: the newest complete UI snapshot; unchanged until the next call. */
    const EngineUiSnapshot& latestUiSnapshot() noexcept { return uiSnapshot.latest(); }

    /** Runs filter 0 or 1 of a voice over count x factor samples of left and right in place. */
    static void processVoiceFilter(const VoiceFilterContext& context, int filter, float* left, float* right) noexcept;

    /** Converts the bound parameter values into the record, every change in force at once. */
    void readParameters(EngineParams& p) const noexcept;

    double sampleRate = 48000.0;
    /** Benchmarks only (null otherwise): the render adds the time of its stages into it. */
    EngineStageClock* stageClock = nullptr;

private:
    friend struct EngineProbe; // tests look at voices and run single steps
    friend struct VoiceRenderer;
    /** Stops a voice whose output (its buses in use) ends in a NaN or an infinity. */
    static bool silenceIfBroken(Voice& voice, const float* dryLeft, const float* dryRight, const float* sideA,
                                const float* sideB, int count, bool dryNeeded, bool spatialNeeded) noexcept;
    /** The render's read: changes glide over control blocks. */
    void readParameters(EngineParams& p, EngineParamsReader::Step step) noexcept;
    /** Value slots bound to the parameters, and the modulation destination table. Built once. */
    struct Binding
    {
        std::array<const std::atomic<float>*, paramSlot::count> slots{};
        EngineParamsReader reader; // converts the slots' values again only when one changed
        ParameterChangeCount changes; // listens to every bound parameter
        std::vector<ModDestination> destinations;
        juce::StringArray ids;
    };

    // Block render.
    void applyPlayModeChange(const EngineParams& p) noexcept;
    void dispatchMidi(const juce::MidiMessageMetadata& message, const EngineParams& p) noexcept;
    void allNotesOff() noexcept;
    void controlUpdate(EngineParams& p, int blockOffset, bool freshlyRead) noexcept;
    void takeHeldNoteEvents(int upToOffset) noexcept;
    void consumeXyEvents(int upToOffset) noexcept;
    void resetSpatial() noexcept;
    void renderChunk(const EngineParams& p, float* left, float* right, int start, int len) noexcept;
    void crossfadeViren(const EngineParams& p, int len) noexcept;

    // Voices.
    void noteOn(int channel, int note, float velocity, const EngineParams& p) noexcept;
    void noteOff(int channel, int note, float releaseVelocity, const EngineParams& p) noexcept;
    /** The POLY slot for a new note among the first `voices` slots: a free one, else a stolen one. */
    int findVoice(const EngineParams& p) const noexcept;
    /** (Re)starts a voice; retrigger is true only when a sounding voice restarts in place (mono). */
    void startVoice(int voiceIndex, int note, float velocity, int channel, const EngineParams& p,
                    bool retrigger) noexcept;
    void releaseVoice(Voice& voice, float releaseVelocity) noexcept;
    void glideMonoVoice(int note, const EngineParams& p) noexcept;
    void removeFromNoteStack(int note) noexcept;
    /** Adds the oscillators of mask into their buses (left[i], right[i] of oscillator i). */
    void renderOscillators(Voice& voice, const EngineParams& own, float* const* left, float* const* right, int count,
                           double rate, bool blockStart, int mask) noexcept;
    void renderVoice(Voice& voice, EngineParams& params, float* dryLeft, float* dryRight, float* sideA, float* sideB,
                     int count, bool blockStart) noexcept;
    /** Renders every sounding voice (their filter sections side by side) and adds them, in voice
        order, into the dry and the side sums that are needed. */
    void renderSoundingVoices(float* dryLeftSum, float* dryRightSum, float* sideASum, float* sideBSum, int count,
                              bool blockStart, bool dryNeeded, bool spatialNeeded) noexcept;
    static std::shared_ptr<VoiceRenderScratch> makeVoiceRenderScratch();
    /** Whether the voice's oscillators are placed by their PAN (VIREN off, a PAN away from the
        middle or modulated) rather than kept on the two unison sides. */
    bool oscillatorsPlaced(const Voice& voice, const EngineParams& p) const noexcept;
    /** The modulation's part of a voice start, after its envelopes, LFOs and random sources have
        been (re)started: their start values and the first per-voice modulation pass. */
    void startVoiceModulation(int voiceIndex, const EngineParams& p) noexcept;

    // Modulation.
    void addModDestination(const juce::String& id, ModDestinationKind kind, int unit, int sub);
    void updateLfos(EngineParams& p, double beatPos) noexcept;
    void gatherVoiceSources(const Voice& voice, const EngineParams& p, float* sources) const noexcept;
    void modulateVoice(int voiceIndex, const EngineParams& p, bool pSeen = false) noexcept;
    void modulateGlobal(EngineParams& p, const Voice* newest) noexcept;
    int destinationCount() const noexcept;

    void publishUiSnapshot() noexcept;

    // The UI snapshot: filled on the audio thread, read on the message thread (see its exchange).
    UiSnapshotExchange uiSnapshot;
    juce::AudioProcessorValueTreeState* params;
    // Swapped in by the processor under the callback lock; read by the voices.
    const MipTable* mipTables[3] = {nullptr, nullptr, nullptr};
    std::array<Voice, numVoices> voices;
    /** A stolen voice playing on for a few milliseconds, fading out, while its slot starts the
        new note. */
    struct VoiceTail
    {
        Voice voice;
        EngineParams params; // the stolen voice's settings, held still while it fades
        int remaining = 0;   // samples left; 0: the tail is free
        int length = 1;
    };
    static constexpr int numTails = 8;
    std::unique_ptr<std::array<VoiceTail, numTails>> tails;
    /** Hands a sounding voice that is about to be stolen to a tail (the free one, or the one
        nearest its end) and silences its envelopes, so the new note starts from nothing. */
    void fadeOutStolen(int voiceIndex) noexcept;
    /** Adds the fading tails into the chunk's sums. */
    void renderTails(float* dryLeftSum, float* dryRightSum, float* sideASum, float* sideBSum, int len, bool blockStart,
                     bool dryNeeded, bool spatialNeeded) noexcept;
    int panDestinations[3] = {-1, -1, -1}; // the destination index of each oscillator's PAN
    uint64_t voiceCounter = 0;
    int controlPos = 0; // position of the control clock, 0..31
    uint64_t noiseState = 1;
    EngineOutputStage output;
    std::vector<float> voiceScratch;
    std::shared_ptr<VoiceRenderScratch> renderScratch = makeVoiceRenderScratch(); // the voices' stage buffers
    std::unique_ptr<Binding> binding;
    std::unique_ptr<std::array<EngineParams, numVoices>> voiceParams;
    // The plain record the voices' last modulation pass took (bytes), and its version (from 1);
    // per voice, the version its record was built from (0: another record) and whether a row
    // changed it. Audio thread.
    std::unique_ptr<EngineParams> plainSeen = std::make_unique<EngineParams>();
    uint32_t plainSeenVersion = 1;
    std::array<uint32_t, numVoices> recordVersion{};
    std::array<bool, numVoices> recordRowsApplied{};

    // Two compiled models: the message thread compiles into the one `model` does not point to
    // and moves `model` to it under the callback lock; the render reads `model` per control block.
    std::unique_ptr<std::array<CompiledModel, 2>> models = std::make_unique<std::array<CompiledModel, 2>>();
    const CompiledModel* model = &(*models)[0];
    bool fullModulationPath = false; // tests: compute what no row reads as well

    LfoPhase globalLfo[numLfos];
    RandomSource globalRnd[numRandomSources];
    float globalLfoValue[numLfos] = {};
    float globalRndValue[numRandomSources] = {};

    // MIDI controller state: the latest value from any channel, and per channel 1..16.
    float modWheel = 0.0f;
    float pitchBend = 0.0f;
    float channelPressure = 0.0f;
    float slide = 0.0f;
    float channelBend[17] = {};
    float channelPressures[17] = {};
    float channelSlide[17] = {};

    // The block's input as render received it, and the tempo in force (120 for none).
    EngineBlockInput blockInput;
    double bpm = 120.0;
    // The arpeggiator's latest XY offset: kept across blocks while it plays, 0 when it is off.
    float arpXy[2] = {0.0f, 0.0f};
    const ArpXyEvent* arpXyEvents = nullptr; // the block's XY events not yet taken
    int arpXyEventCount = 0;
    double ownBeats = 0.0; // the engine's own beat clock while the host is stopped
    float lastPitch = -1.0f;

    // The note motion follows the held keys; the MOVE generator draws the self-moving figures.
    NoteMotion noteMotion;
    VirenMoveState move;
    const NoteEvent* nextHeldNoteEvent = nullptr;
    const NoteEvent* heldNoteEventsEnd = nullptr;

    int noteStack[128] = {};
    int noteStackCount = 0;
    std::optional<PlayMode> lastPlayMode; // none before the first render

    // Global modulation results of the last control block.
    float lastSources[modSource::count] = {};
    double lastSourceAge = 0.0;
    float globalDestValue[maxModDestinations] = {};
    bool globalDestModulated[maxModDestinations] = {};
    dsp::ModulatedValue modulatedEffects[maxModDestinations];
    int modulatedEffectCount = 0;
    LfoParams globalLfoParams[numLfos];
    bool globalLfoModulated[numLfos] = {};
    RandomParams globalRndParams[numRandomSources];
    bool globalRndModulated[numRandomSources] = {};
    bool gainModulated = false;

    SpatialRenderer spatial[2]; // VIREN sides A and B
    FxRack fx;

    // VIREN on/off crossfade between the spatial and the dry path.
    float virenLevel = 1.0f;
    bool lastVirenOn = true;
    bool firstBlock = true;

    // Ten 32-sample buses, in the order of the Bus enum.
    std::vector<float> busScratch;
    bool lfoGlobalFlags[numLfos] = {};
};
} // namespace vf::synth
