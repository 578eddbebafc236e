#pragma once

#include "core/ParameterLayout.h"
#include "dsp/Random48.h"
#include "synth/SynthEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vf::synth
{
/** Opens the engine's inner state to the tests: its voices and controller state, single control
    steps, and a stand-in for the voice start so that modulation can run on sounding voices. */
struct EngineProbe
{
    static Voice& voice(SynthEngine& e, int i) { return e.voices[(size_t) i]; }
    static EngineParams& voiceParams(SynthEngine& e, int i) { return (*e.voiceParams)[(size_t) i]; }
    /** The stolen voices still fading out: the voice and its samples left. */
    static std::vector<std::pair<const Voice*, int>> fadingTails(const SynthEngine& e)
    {
        std::vector<std::pair<const Voice*, int>> out;
        for (const auto& tail : *e.tails)
            if (tail.remaining > 0)
                out.emplace_back(&tail.voice, tail.remaining);
        return out;
    }
    static EngineOutputStage& output(SynthEngine& e) { return e.output; }
    static int controlPos(const SynthEngine& e) { return e.controlPos; }
    static double ownBeats(const SynthEngine& e) { return e.ownBeats; }
    static float virenLevel(const SynthEngine& e) { return e.virenLevel; }
    static bool gainModulated(const SynthEngine& e) { return e.gainModulated; }
    static const LfoTables& lfoTables(const SynthEngine& e) { return e.model->lfoTables; }
    static const CompiledModSlot& slot(const SynthEngine& e, int k) { return e.model->modSlots[(size_t) k]; }
    static std::vector<int> activeDestinations(const SynthEngine& e)
    {
        return {e.model->activeDestinations, e.model->activeDestinations + e.model->activeDestinationCount};
    }
    /** The compiled model the render reads. */
    static const SynthEngine::CompiledModel* modelInForce(const SynthEngine& e) { return e.model; }
    static std::vector<int> noteStack(const SynthEngine& e) { return {e.noteStack, e.noteStack + e.noteStackCount}; }
    static const int32_t* fxOrder(const SynthEngine& e) { return e.model->fxOrder; }
    static bool filterLevelFlag(const SynthEngine& e) { return e.model->filterLevelFlag; }
    static const ModDestination& destination(const SynthEngine& e, int j)
    {
        return e.binding->destinations[(size_t) j];
    }
    static const LfoPhase& globalLfo(const SynthEngine& e, int k) { return e.globalLfo[k]; }
    static const LfoParams& globalLfoParams(const SynthEngine& e, int k) { return e.globalLfoParams[k]; }
    static bool globalLfoModulated(const SynthEngine& e, int k) { return e.globalLfoModulated[k]; }
    static const NoteMotion& noteMotion(const SynthEngine& e) { return e.noteMotion; }
    static FxRack& fx(SynthEngine& e) { return e.fx; }
    /** Computes what no row reads and runs silent chunks in full, as a reference for the skips. */
    static void forceFullPath(SynthEngine& e)
    {
        e.fullModulationPath = true;
        for (auto& side : e.spatial)
            side.skipsSilence = false;
    }
    static const SpatialRenderer& spatial(const SynthEngine& e, int side) { return e.spatial[side]; }
    /** The last block input as render received it, and the tempo it took from it. */
    static const EngineBlockInput& blockInput(const SynthEngine& e) { return e.blockInput; }
    static double bpm(const SynthEngine& e) { return e.bpm; }
    static float* arpXy(SynthEngine& e) { return e.arpXy; }

    struct Controllers
    {
        float modWheel, pitchBend, channelPressure, slide;
        float bendOf3, pressureOf3, slideOf3;
    };
    static Controllers controllers(const SynthEngine& e)
    {
        return {e.modWheel,       e.pitchBend,           e.channelPressure, e.slide,
                e.channelBend[3], e.channelPressures[3], e.channelSlide[3]};
    }
    static void setChannelBend(SynthEngine& e, int channel, float bend)
    {
        e.channelBend[channel] = bend;
        e.pitchBend = bend;
    }

    static EngineParams readParameters(const SynthEngine& e)
    {
        EngineParams p;
        e.readParameters(p);
        return p;
    }
    static void updateLfos(SynthEngine& e, EngineParams& p, double beatPos) { e.updateLfos(p, beatPos); }
    static void modulateVoice(SynthEngine& e, int i, const EngineParams& p) { e.modulateVoice(i, p); }

    /** Starts a voice in a given slot, as a note-on would once it has chosen the slot. */
    static Voice& startVoice(SynthEngine& e, int i, int note, float velocity, int channel, const EngineParams& p)
    {
        e.startVoice(i, note, velocity, channel, p, false);
        return e.voices[(size_t) i];
    }

    // Note handling as the block render calls it.
    static void noteOn(SynthEngine& e, int channel, int note, float velocity, const EngineParams& p)
    {
        e.noteOn(channel, note, velocity, p);
    }
    static void noteOff(SynthEngine& e, int channel, int note, float velocity, const EngineParams& p)
    {
        e.noteOff(channel, note, velocity, p);
    }
    static void applyPlayModeChange(SynthEngine& e, const EngineParams& p) { e.applyPlayModeChange(p); }
    static uint64_t noiseState(const SynthEngine& e) { return e.noiseState; }
    static float lastPitch(const SynthEngine& e) { return e.lastPitch; }
    static void renderOscillators(SynthEngine& e, int i, float* const* left, float* const* right, int count,
                                  double rate, bool blockStart, int mask)
    {
        e.renderOscillators(e.voices[(size_t) i], (*e.voiceParams)[(size_t) i], left, right, count, rate, blockStart,
                            mask);
    }
};
} // namespace vf::synth

namespace vf::test
{
/** The smallest processor that can own a parameter tree. */
class TreeOwner : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "tree"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};

/** An engine on the full parameter layout, prepared at 48000 Hz with the default sound compiled. */
struct EngineRig
{
    EngineRig()
    {
        engine->prepare(48000.0);
        engine->loadModel(extra);
    }

    void set(const juce::String& id, float plain)
    {
        auto* p = tree.getParameter(id);
        jassert(p != nullptr);
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }

    /** Recompiles after an edit of the extra state. */
    void compile() { engine->loadModel(extra); }

    void render(int samples, juce::MidiBuffer midi = {}, const synth::EngineBlockInput& input = {})
    {
        juce::AudioBuffer<float> buffer(2, samples);
        engine->render(buffer, midi, input);
    }

    TreeOwner owner;
    juce::AudioProcessorValueTreeState tree{owner, nullptr, "PARAMS", createParameterLayout()};
    ExtraState extra;
    std::unique_ptr<synth::SynthEngine> engine = std::make_unique<synth::SynthEngine>(tree);
};
} // namespace vf::test
