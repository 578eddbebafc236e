#include "core/AudioBlockMidi.h"

#include "arp/MidiNoteBytes.h"

namespace vf::core
{
HostTransport readTransport(juce::AudioPlayHead* playHead)
{
    HostTransport t;
    if (playHead == nullptr)
        return t;
    const auto position = playHead->getPosition();
    if (!position)
        return t;

    if (const auto bpm = position->getBpm())
        t.tempo = *bpm;
    const auto ppq = position->getPpqPosition();
    if (ppq)
        t.position = *ppq;
    // Without a position the host cannot say where its grid is, so it does not count as playing.
    t.playing = position->getIsPlaying() && ppq.hasValue();
    return t;
}

double arpTempo(double hostTempo) noexcept
{
    return hostTempo > 1.0 && hostTempo < 1000.0 ? hostTempo : 120.0;
}

bool isArpInput(const uint8_t* data, int numBytes) noexcept
{
    if (numBytes < 3)
        return false;
    const int kind = data[0] & 0xf0;
    return kind == 0x80 || kind == 0x90 || (kind == 0xb0 && (data[1] == 123 || data[1] == 120));
}

NoteEvent toNoteEvent(const juce::MidiMessageMetadata& message) noexcept
{
    const uint8_t* data = message.data;
    const bool controller = (data[0] & 0xf0) == 0xb0;
    NoteEvent e;
    e.sampleOffset = message.samplePosition;
    e.noteOn = (data[0] & 0xf0) == 0x90 && data[2] > 0;
    e.note = data[1];
    e.velocity = controller ? 0.0f : (float) data[2] / 127.0f; // a note-off keeps its release velocity
    e.channel = (data[0] & 0x0f) + 1;
    e.allNotesOff = controller;
    return e;
}

void collectHostNotes(const juce::MidiBuffer& hostMidi, std::vector<NoteEvent>& notes) noexcept
{
    for (const auto m : hostMidi)
        if (notes.size() < notes.capacity() && isArpInput(m.data, m.numBytes))
            notes.push_back(toNoteEvent(m));
}

void buildEngineMidi(const std::vector<NoteEvent>& arpNotes, const juce::MidiBuffer& hostMidi, bool arpActive,
                     juce::MidiBuffer& out, int capacityBytes) noexcept
{
    // Each stored event takes its bytes plus a 4-byte position and a 2-byte size.
    constexpr int eventHeaderBytes = 6;
    out.clear();
    auto fits = [&](int bytes) { return out.data.size() + eventHeaderBytes + bytes <= capacityBytes; };

    // Added first, so at one position the arpeggiator's notes precede the host's messages.
    for (const auto& e : arpNotes)
    {
        const auto bytes = vf::synth::midiNoteBytes(e.noteOn, e.note, e.velocity, e.channel);
        if (fits((int) bytes.size()))
            out.addEvent(bytes.data(), (int) bytes.size(), e.sampleOffset);
    }

    for (const auto m : hostMidi)
        if (!(arpActive && isArpInput(m.data, m.numBytes)) && fits(m.numBytes))
            out.addEvent(m.data, m.numBytes, m.samplePosition);
}
} // namespace vf::core
