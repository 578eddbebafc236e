#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

namespace vf::harness
{
/** A note given by start and length in seconds. */
struct NotePlan
{
    int note = 60;
    double start = 0.0;
    double length = 1.0;
    int velocity = 100;
    int channel = 1;
};

/** What a host's transport tells the plug-in: the tempo, and whether it plays (its position then
    runs from 0 with the rendered samples). */
struct Transport
{
    double bpm = 120.0;
    bool playing = true;
};

/** The file a host opens for a .vst3 bundle: on Windows the module inside it, elsewhere the bundle. */
juce::File moduleFileOf(const juce::File& bundle);

/** A .vst3 bundle loaded through JUCE's VST3 hosting, driven as a host drives it.
    Create and use it on the thread that owns JUCE's message manager. */
class HostedPlugin
{
public:
    /** Loads the first plug-in class of the bundle; null with a reason in error on failure. */
    static std::unique_ptr<HostedPlugin> load(const juce::File& bundle, double sampleRate, int blockSize,
                                              juce::String& error);
    ~HostedPlugin();

    juce::AudioPluginInstance& instance() noexcept { return *plugin; }
    const juce::PluginDescription& description() const noexcept { return desc; }

    /** What a host sees: the class, its buses, programs, tail, editor and every parameter. */
    juce::String describe();

    void prepare(double sampleRate, int blockSize);
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    /** Renders the sequence (time stamps in seconds) for the given length, block by block. */
    juce::AudioBuffer<float> render(const juce::MidiMessageSequence& sequence, double seconds);

    /** Gives the plug-in a play head with this transport from the next render on, its position
        starting at 0; without one (the default) the plug-in has no play head, as in a bare host. */
    void setTransport(std::optional<Transport> transport);

    /** The plug-in's own state bytes, and restoring them. */
    juce::MemoryBlock saveState();
    void restoreState(const juce::MemoryBlock& state);

    /** A parameter by its display name (the host sees names, not the plug-in's text ids). */
    juce::AudioProcessorParameter* findParameter(const juce::String& name) const;

private:
    class TransportHead;

    HostedPlugin();

    juce::PluginDescription desc;
    // Declared before the plug-in, which points at it, so that it outlives the instance.
    std::unique_ptr<TransportHead> transportHead;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    double sampleRate = 48000.0;
    int blockSize = 512;
};

/** The process-wide format manager with the VST3 format. The caller keeps JUCE initialised
    (a juce::ScopedJuceInitialiser_GUI) for as long as it hosts plug-ins. */
juce::AudioPluginFormatManager& formatManager();

juce::MidiMessageSequence notesToSequence(const std::vector<NotePlan>& notes);
/** A Standard MIDI File's tracks merged, with time stamps converted to seconds. */
juce::MidiMessageSequence readMidiFile(const juce::File& file);
bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
} // namespace vf::harness
