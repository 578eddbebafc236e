#pragma once

#include "arp/ArpEngine.h"
#include "core/AudioBlockMidi.h"
#include "core/MessageThreadHold.h"
#include "presets/VfPresets.h"
#include "records/ExtraState.h"
#include "records/NoteRecords.h"
#include "records/ParamValueMap.h"
#include "synth/SynthEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vf::synth
{
struct MipTable;
}

/** The object the host talks to. Everything of one plug-in instance lives in it as a member,
    built in declaration order and torn down in reverse. */
class VirenFluxProcessor : public juce::AudioProcessor
{
    // First member, so it is built first and torn down last: while an instance is built or torn
    // down on a thread other than the message thread, the message thread stands still (the
    // parameter tree's timer would otherwise run on a half-built or half-deleted tree).
    MessageThreadHold messageThreadHold;

public:
    VirenFluxProcessor();
    ~VirenFluxProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The host's bypass (its parameter or this call): silence, while the instrument keeps time
        and still hears every message but a note-on, so no key released meanwhile sounds on. */
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    /** Defined beside the editor (ui/editor/VirenFluxEditor.cpp): the processor's layer never includes it. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    bool isWavetableMissing() const noexcept;
    /** Raises a peak to value by compare-and-swap; never lowers it. Audio thread. */
    static void raisePeak(std::atomic<float>& peak, float value) noexcept;
    ArpSettings readArpSettings() const noexcept;
    std::vector<CapturedNote> getCapturedNotes() const;
    /** The current phrase as a MIDI file for the drag button: the step table, the arpeggiator
        settings, the captured notes and the last block's tempo handed to the phrase export.
        Message thread. */
    juce::File exportPhraseMidiFile();

    /** Selects the three oscillators' tables by name, builds or shares their mip tables outside
        the callback lock and swaps them in under it. Message thread. */
    void updateWavetables(double sampleRate);
    /** Compiles the extra state into the engine and the arpeggiator under the callback lock. */
    void compileModulation();

    // The preset bank's callbacks.
    void applyPresetValues(const ParamValueMap& values, const juce::String& extraXml);
    juce::String extraStateAsXml() const;
    bool wavetableMissingQuery() const;

    // Written on the audio thread by compare-and-swap, taken by the editor by exchange with 0.
    std::array<std::atomic<float>, 2> outputPeaks;
    // The host tempo of the last audio block (120 when it gave none): written by processBlock,
    // read by the phrase export on the message thread, which must not ask the play head itself.
    std::atomic<double> lastHostTempo{120.0};
    // Message thread only; the audio thread works on the compiled copies.
    ExtraState extraState;
    juce::AudioProcessorValueTreeState parameters;

private:
    std::atomic<float>* findRawParameterValue(const juce::String& id) const;
    /** Sets every parameter, in host order, to the normalised value given for it, or to its
        default when none is given, notifying the host. */
    void setEveryParameter(const std::function<std::optional<float>(const juce::RangedAudioParameter&)>& valueFor);
    /** Moves the record read from the tree into extraState, then reselects the tables and
        recompiles the modulation. */
    void replaceExtraState(const juce::ValueTree& tree);
    void renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& hostMidi, bool bypassed);
    void raiseOutputPeaks(const juce::AudioBuffer<float>& buffer) noexcept;

    // Written by updateWavetables on the message thread, read by the audio and message threads.
    std::atomic<bool> wavetableMissing{false};

public:
    VfPresets presets;
    vf::synth::SynthEngine engine;

private:
    // Written together, on the message thread, with the swap done under the callback lock.
    std::array<std::shared_ptr<const vf::synth::MipTable>, 3> mipTables;
    double tableRate = 0.0;

public:
    vf::synth::ArpEngine arp;

private:
    // Raw plain values of the twelve arpeggiator parameters, in ArpSettings order.
    std::array<std::atomic<float>*, 12> arpParams{};
    // Audio-block scratch, reserved at construction; the audio thread never grows them.
    std::vector<NoteEvent> hostNotes;
    std::vector<NoteEvent> arpNotes;
    std::vector<ArpXyEvent> xyEvents;
    juce::MidiBuffer engineMidi;
    // The host's events at or past a block's end and those of calls of zero samples, kept for the
    // next block, and the block's MIDI while bypassed; reserved by its own constructor.
    vf::core::HostMidiTiming hostMidiTiming;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VirenFluxProcessor)
};
