#include "core/VirenFluxProcessor.h"

#include "core/AudioBlockMidi.h"

// The audio block: transport, incoming notes, arpeggiator, the engine's MIDI, silence while a
// table is missing, peaks.

static_assert(std::atomic<double>::is_always_lock_free, "the export reads the tempo without a lock");

void VirenFluxProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderBlock(buffer, midi, false);
}

void VirenFluxProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderBlock(buffer, midi, true);
}

void VirenFluxProcessor::renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& hostMidi, bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;

    // A call of zero samples (a host handing over parameter changes) plays nothing: its events
    // wait for the next sample rendered.
    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
    {
        hostMidiTiming.carry(hostMidi, bypassed);
        hostMidi.clear();
        return;
    }
    juce::MidiBuffer& midi = hostMidiTiming.forBlock(hostMidi, numSamples, bypassed);

    const auto transport = vf::core::readTransport(getPlayHead());
    lastHostTempo.store(transport.tempo, std::memory_order_relaxed);

    const ArpSettings settings = readArpSettings();
    hostNotes.clear();
    arpNotes.clear();
    xyEvents.clear();
    vf::core::collectHostNotes(midi, hostNotes, arp.held);

    arp.tempo = vf::core::arpTempo(transport.tempo);
    arp.hostPosition = transport.position;
    arp.hostPlaying = transport.playing;
    arp.processBlock(numSamples, settings, hostNotes.data(), (int) hostNotes.size(), arpNotes, xyEvents);

    const bool arpActive = settings.mode != ArpMode::Off;
    const bool rebuild = arpActive || !arpNotes.empty();
    if (rebuild)
        vf::core::buildEngineMidi(arpNotes, midi, arpActive, engineMidi, vf::core::engineMidiBytes);

    vf::synth::EngineBlockInput input;
    input.tempo = transport.tempo;
    input.beats = transport.position;
    input.playing = transport.playing;
    input.arpActive = arpActive;
    input.xyEvents = xyEvents.data();
    input.xyEventCount = (int) xyEvents.size();
    input.heldNotes = hostNotes.data();
    input.heldNoteCount = (int) hostNotes.size();
    engine.render(buffer, rebuild ? engineMidi : midi, input);

    // Bypassed or without its table, the engine still ran: voices, envelopes and the arpeggiator
    // keep their time, and keys released meanwhile are released.
    if ((bypassed || isWavetableMissing()) && !buffer.hasBeenCleared())
        buffer.clear();

    raiseOutputPeaks(buffer);
    hostMidi.clear();
}

void VirenFluxProcessor::raiseOutputPeaks(const juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.hasBeenCleared())
        return;

    const int channels = juce::jmin(2, buffer.getNumChannels());
    for (int c = 0; c < channels; ++c)
        raisePeak(outputPeaks[(size_t) c], buffer.getMagnitude(c, 0, buffer.getNumSamples()));
}

void VirenFluxProcessor::raisePeak(std::atomic<float>& peak, float value) noexcept
{
    float stored = peak.load(std::memory_order_relaxed);
    while (value > stored && !peak.compare_exchange_weak(stored, value, std::memory_order_relaxed))
    {
    }
}
