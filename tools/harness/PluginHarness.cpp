/*
 * Hosts a VST3 plug-in through JUCE the way a DAW does, for tools that inspect and render it
 * offline. load finds the bundle's first plug-in class through the shared format manager, creates
 * the instance and prepares it. render then feeds it MIDI block by block, while an optional
 * TransportHead play head, owned by HostedPlugin and advanced by render, reports tempo and
 * position. The free functions turn note plans or MIDI files into sequences stamped in seconds and
 * write rendered audio as 24-bit WAV files. prepare must run again whenever the rate or block size
 * changes, because render sizes its buffers and event offsets from the stored values.
 */
#include "harness/PluginHarness.h"

namespace vf::harness
{
// The manager is built on the first call and holds only the VST3 format, so load's getFormat(0) is
// that format.
juce::AudioPluginFormatManager& formatManager()
{
    // Deliberately never destroyed: it must outlive every hosted instance, whatever the order of
    // static destruction at exit.
    static auto* manager = []
    {
        auto* m = new juce::AudioPluginFormatManager();
        m->addFormat(new juce::VST3PluginFormat());
        return m;
    }();
    return *manager;
}

/** A transport that plays from 0 at a fixed tempo in 4/4, moved on by the harness block by block. */
class HostedPlugin::TransportHead : public juce::AudioPlayHead
{
public:
    // The transport is copied in, so later changes to the caller's Transport do not reach the
    // plug-in; setTransport builds a new head instead.
    explicit TransportHead(const Transport& t) : transport(t) {}

    // Every field is derived from the sample count. Example: at 120 bpm and 48000 Hz, 144000
    // samples is 3 s and 6 beats, and the last bar started at floor(6 / 4) * 4 = 4 beats.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(transport.bpm);
        info.setTimeSignature(TimeSignature{4, 4});
        info.setTimeInSamples(samples);
        info.setTimeInSeconds((double) samples / sampleRate);
        const double beats = (double) samples / sampleRate * transport.bpm / 60.0;
        info.setPpqPosition(beats);
        info.setPpqPositionOfLastBarStart(std::floor(beats / 4.0) * 4.0);
        info.setIsPlaying(transport.playing);
        return info;
    }

    Transport transport;
    // Advanced by render after each block, but only while transport.playing is set, so a stopped
    // transport keeps reporting the same position.
    int64_t samples = 0;
    // Copied from HostedPlugin when the head is created and again on every prepare, so seconds and
    // beats follow the current rate.
    double sampleRate = 48000.0;
};

HostedPlugin::HostedPlugin() = default;

// Detaches the play head before the members are destroyed, so the instance never keeps a pointer
// to a freed head.
HostedPlugin::~HostedPlugin()
{
    if (plugin != nullptr)
        plugin->setPlayHead(nullptr);
}

// Each call replaces the head, so the position restarts at 0. The new head is installed on the
// plug-in before the old one is released, keeping the plug-in's pointer valid throughout; nullopt
// likewise detaches first and frees the head afterwards.
void HostedPlugin::setTransport(std::optional<Transport> transport)
{
    if (!transport)
    {
        plugin->setPlayHead(nullptr);
        transportHead.reset();
        return;
    }
    auto head = std::make_unique<TransportHead>(*transport);
    head->sampleRate = sampleRate;
    plugin->setPlayHead(head.get());
    transportHead = std::move(head);
}

// Returns the bundle itself on every other platform, and on Windows whenever the bundle is not a
// folder or holds no module for that architecture.
juce::File moduleFileOf(const juce::File& bundle)
{
#if JUCE_WINDOWS
    // JUCE's Windows VST3 hosting opens the module file only, not the bundle folder around it: a
    // DAW looks inside the bundle for its own architecture's module.
    const auto module = bundle.getChildFile("Contents/x86_64-win").getChildFile(bundle.getFileName());
    if (bundle.isDirectory() && module.existsAsFile())
        return module;
#endif
    return bundle;
}

// Only the first class the bundle declares is used. On failure, null is returned and error holds
// either the message set here or the one createPluginInstance fills in.
std::unique_ptr<HostedPlugin> HostedPlugin::load(const juce::File& bundle, double sampleRate, int blockSize,
                                                 juce::String& error)
{
    auto& manager = formatManager();
    auto* format = manager.getFormat(0);

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile(types, moduleFileOf(bundle).getFullPathName());
    if (types.isEmpty())
    {
        error = "no plug-in class found in " + bundle.getFullPathName();
        return {};
    }

    // The constructor is private, which keeps make_unique from reaching it.
    std::unique_ptr<HostedPlugin> hosted(new HostedPlugin());
    hosted->desc = *types[0];
    hosted->plugin = manager.createPluginInstance(hosted->desc, sampleRate, blockSize, error);
    if (hosted->plugin == nullptr)
        return {};

    hosted->prepare(sampleRate, blockSize);
    return hosted;
}

// Order matters: resources are released first, then the layout is set to no inputs and two
// outputs, then prepareToPlay runs with the new values.
void HostedPlugin::prepare(double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    if (transportHead != nullptr)
        transportHead->sampleRate = sampleRate;
    // A host stops processing before it changes the rate or the block size; an active VST3
    // instance would otherwise keep buffers sized for the old block.
    plugin->releaseResources();
    plugin->setPlayConfigDetails(0, 2, sampleRate, blockSize);
    plugin->prepareToPlay(sampleRate, blockSize);
}

// Reports the description fields first, then what the live instance exposes: buses per direction
// with their layouts, MIDI, programs, tail, editor and the automatable parameters.
juce::String HostedPlugin::describe()
{
    juce::String text;
    auto line = [&text](const juce::String& s) { text << s << "\n"; };

    line("name: " + desc.name);
    line("vendor: " + desc.manufacturerName);
    line("category: " + desc.category);
    line("version: " + desc.version);
    line("format: " + desc.pluginFormatName);
    line("instrument: " + juce::String(desc.isInstrument ? "yes" : "no"));

    for (const bool isInput : {true, false})
    {
        const int count = plugin->getBusCount(isInput);
        line(juce::String(isInput ? "input buses: " : "output buses: ") + juce::String(count));
        for (int i = 0; i < count; ++i)
            if (auto* bus = plugin->getBus(isInput, i))
                line("  \"" + bus->getName() + "\" " + bus->getCurrentLayout().getDescription() + " (" +
                     juce::String(bus->getNumberOfChannels()) + " channels)");
    }

    line("midi input: " + juce::String(plugin->acceptsMidi() ? "yes" : "no"));
    line("midi output: " + juce::String(plugin->producesMidi() ? "yes" : "no"));
    line("programs: " + juce::String(plugin->getNumPrograms()));
    line("tail seconds: " + juce::String(plugin->getTailLengthSeconds()));
    line("editor: " + juce::String(plugin->hasEditor() ? "yes" : "no"));

    // The VST3 wrapper also lists one hidden, non-automatable parameter per MIDI controller and
    // channel, through which hosts deliver controllers; a host shows only the automatable ones.
    juce::Array<juce::AudioProcessorParameter*> params;
    for (auto* p : plugin->getParameters())
        if (p->isAutomatable())
            params.add(p);
    line("parameters: " + juce::String(params.size()));
    // Numbers are the plug-in's own parameter indices plus one, so gaps show where hidden
    // parameters were left out.
    for (auto* p : params)
        line("  " + juce::String(p->getParameterIndex() + 1) + " \"" + p->getName(256) + "\" default " +
             juce::String(p->getDefaultValue(), 6) + " steps " + juce::String(p->getNumSteps()) + " text \"" +
             p->getCurrentValueAsText() + "\"");
    return text;
}

// total is the rounded sample count, and a negative length gives an empty buffer. The working
// buffer has at least two channels even when the plug-in reports fewer outputs, so copying
// channels 0 and 1 into out stays in range.
juce::AudioBuffer<float> HostedPlugin::render(const juce::MidiMessageSequence& sequence, double seconds)
{
    const int total = juce::jmax(0, (int) std::llround(seconds * sampleRate));
    const int channels = juce::jmax(2, plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> out(2, total);
    juce::AudioBuffer<float> block(channels, blockSize);
    juce::MidiBuffer midi;

    // next is the first event not yet sent. The inner loop stops at the first event beyond the
    // current block, so the sequence must be sorted by time.
    int next = 0;
    for (int pos = 0; pos < total; pos += blockSize)
    {
        const int n = juce::jmin(blockSize, total - pos);
        midi.clear();
        while (next < sequence.getNumEvents())
        {
            const auto& message = sequence.getEventPointer(next)->message;
            // Example: at 48000 Hz with 512-sample blocks, an event at 0.02 s lands on sample 960,
            // which is offset 448 in the block starting at 512. An event with a negative time goes
            // to offset 0 of the first block.
            const int at = (int) std::llround(message.getTimeStamp() * sampleRate);
            if (at >= pos + n)
                break;
            midi.addEvent(message, juce::jmax(0, at - pos));
            ++next;
        }

        // Shrinks the buffer to n samples for the last, shorter block without reallocating, so the
        // plug-in sees the true count; it is cleared because the same buffer also serves as the
        // input.
        block.setSize(channels, n, false, false, true);
        block.clear();
        plugin->processBlock(block, midi);
        // The position moves only after the block, so the plug-in sees the start of the block it
        // is rendering.
        if (transportHead != nullptr && transportHead->transport.playing)
            transportHead->samples += n;
        for (int c = 0; c < 2; ++c)
            out.copyFrom(c, pos, block, c, 0, n);
    }
    return out;
}

juce::MemoryBlock HostedPlugin::saveState()
{
    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    return state;
}

void HostedPlugin::restoreState(const juce::MemoryBlock& state)
{
    plugin->setStateInformation(state.getData(), (int) state.getSize());
}

// Compares against the names of every parameter, hidden ones included, and returns the first
// match; names are read at up to 256 characters.
juce::AudioProcessorParameter* HostedPlugin::findParameter(const juce::String& name) const
{
    for (auto* p : plugin->getParameters())
        if (p->getName(256) == name)
            return p;
    return nullptr;
}

// Each note yields a note-on at start and a note-off at start + length. Sorting puts them in time
// order, and matching then links each note-on to its note-off.
juce::MidiMessageSequence notesToSequence(const std::vector<NotePlan>& notes)
{
    juce::MidiMessageSequence sequence;
    for (const auto& n : notes)
    {
        sequence.addEvent(juce::MidiMessage::noteOn(n.channel, n.note, (juce::uint8) n.velocity), n.start);
        sequence.addEvent(juce::MidiMessage::noteOff(n.channel, n.note), n.start + n.length);
    }
    sequence.sort();
    sequence.updateMatchedPairs();
    return sequence;
}

// A file that cannot be opened or parsed gives an empty sequence, which callers treat as failure.
// Tick times become seconds through the file's tempo map before the tracks are merged.
juce::MidiMessageSequence readMidiFile(const juce::File& file)
{
    juce::MidiMessageSequence merged;
    juce::FileInputStream in(file);
    juce::MidiFile midiFile;
    if (!in.openedOk() || !midiFile.readFrom(in))
        return merged;

    midiFile.convertTimestampTicksToSeconds();
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        merged.addSequence(*midiFile.getTrack(t), 0.0);
    merged.sort();
    return merged;
}

// The old file is deleted first because JUCE's FileOutputStream writes at the end of an existing
// file. Every channel of the buffer is written, as 24-bit samples.
bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(file);
    if (!static_cast<juce::FileOutputStream*>(stream.get())->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;
    // If createWriterFor had failed, the stream would still be owned here and freed on return.
    stream.release(); // the writer owns the stream now
    return writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}
} // namespace vf::harness
