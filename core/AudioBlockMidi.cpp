#include "core/AudioBlockMidi.h"

#include "arp/MidiNoteBytes.h"

#include <algorithm>
#include <iterator>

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

bool isNoteOn(const uint8_t* data, int numBytes) noexcept
{
    return numBytes >= 3 && (data[0] & 0xf0) == 0x90 && data[2] > 0;
}

bool isRelease(const uint8_t* data, int numBytes) noexcept
{
    return isArpInput(data, numBytes) && !isNoteOn(data, numBytes);
}

namespace
{
constexpr uint8_t allNotesOffBytes[] = {0xb0, 123, 0};
// Each stored event of a MIDI buffer takes its bytes plus a 4-byte position and a 2-byte size.
constexpr int eventHeaderBytes = 6;
constexpr int allNotesOffSize = eventHeaderBytes + (int) sizeof(allNotesOffBytes);

bool sameKey(const NoteEvent& e, int note, int channel) noexcept
{
    return !e.allNotesOff && e.note == note && e.channel == channel;
}

/** A release for a full list: true when it took the place of its key's latest press or is not
    needed (the key is up already), false when only releasing every key can stand in for it. */
bool placeRelease(std::vector<NoteEvent>& notes, const NoteEvent& release,
                  const std::vector<vf::synth::ArpHeldNote>& keysDown) noexcept
{
    if (release.allNotesOff)
        return false;
    for (auto it = notes.rbegin(); it != notes.rend(); ++it)
    {
        if (it->allNotesOff)
            return true;
        if (!sameKey(*it, release.note, release.channel))
            continue;
        // Pressed and released inside the block: neither reaches the arpeggiator. The release
        // goes last, at its own time, so the list stays in time order.
        if (it->noteOn)
        {
            notes.erase(std::next(it).base());
            notes.push_back(release);
        }
        return true;
    }
    return std::none_of(keysDown.begin(), keysDown.end(),
                        [&](const vf::synth::ArpHeldNote& k)
                        { return k.note == release.note && k.channel == release.channel; });
}
} // namespace

void collectHostNotes(const juce::MidiBuffer& hostMidi, std::vector<NoteEvent>& notes,
                      const std::vector<vf::synth::ArpHeldNote>& keysDown) noexcept
{
    bool releaseAll = false;
    int releaseAllAt = 0;
    for (const auto m : hostMidi)
    {
        if (!isArpInput(m.data, m.numBytes))
            continue;
        const NoteEvent e = toNoteEvent(m);
        if (notes.size() < notes.capacity())
            notes.push_back(e);
        else if (!e.noteOn && !placeRelease(notes, e, keysDown) && !releaseAll)
        {
            releaseAll = true;
            releaseAllAt = e.sampleOffset;
        }
    }

    if (releaseAll && !notes.empty())
    {
        NoteEvent& last = notes.back();
        NoteEvent off;
        off.sampleOffset = std::max(last.sampleOffset, releaseAllAt);
        off.note = 123;
        off.channel = 1;
        off.allNotesOff = true;
        last = off;
    }
}

bool BoundedMidiWriter::fits(int numBytes, int reserve) const noexcept
{
    return out.data.size() + eventHeaderBytes + numBytes + reserve <= capacity;
}

void BoundedMidiWriter::add(const uint8_t* data, int numBytes, int position) noexcept
{
    if (fits(numBytes, allNotesOffSize))
        out.addEvent(data, numBytes, position);
    else if (isRelease(data, numBytes) && !releaseLeftOut)
    {
        releaseLeftOut = true;
        leftOutAt = position;
    }
}

void BoundedMidiWriter::finish() noexcept
{
    // Without room the buffer already ends with such a controller: only this adds past the reserve.
    if (releaseLeftOut && fits((int) sizeof(allNotesOffBytes), 0))
        out.addEvent(allNotesOffBytes, (int) sizeof(allNotesOffBytes), leftOutAt);
    releaseLeftOut = false;
}

HostMidiTiming::HostMidiTiming()
{
    block.ensureSize(blockBytes);
    carried.ensureSize(carriedBytes);
}

juce::MidiBuffer& HostMidiTiming::forBlock(juce::MidiBuffer& host, int numSamples, bool bypassed) noexcept
{
    const bool late = !host.isEmpty() && host.getLastEventTime() >= numSamples;
    if (!bypassed && !late && carried.isEmpty())
        return host;

    block.clear();
    BoundedMidiWriter now(block, blockBytes);
    for (const auto m : carried)
        if (!(bypassed && isNoteOn(m.data, m.numBytes)))
            now.add(m.data, m.numBytes, 0);

    carried.clear();
    BoundedMidiWriter later(carried, carriedBytes);
    for (const auto m : host)
    {
        if (bypassed && isNoteOn(m.data, m.numBytes))
            continue;
        if (m.samplePosition < numSamples)
            now.add(m.data, m.numBytes, m.samplePosition);
        else
            later.add(m.data, m.numBytes, 0);
    }
    now.finish();
    later.finish();
    return block;
}

void HostMidiTiming::carry(const juce::MidiBuffer& host, bool bypassed) noexcept
{
    BoundedMidiWriter later(carried, carriedBytes);
    for (const auto m : host)
        if (!(bypassed && isNoteOn(m.data, m.numBytes)))
            later.add(m.data, m.numBytes, 0);
    later.finish();
}

void buildEngineMidi(const std::vector<NoteEvent>& arpNotes, const juce::MidiBuffer& hostMidi, bool arpActive,
                     juce::MidiBuffer& out, int capacityBytes) noexcept
{
    out.clear();

    // Added first, so at one position the arpeggiator's notes precede the host's messages. Its
    // whole output fits the real capacity with room to spare.
    for (const auto& e : arpNotes)
    {
        const auto bytes = vf::synth::midiNoteBytes(e.noteOn, e.note, e.velocity, e.channel);
        if (out.data.size() + eventHeaderBytes + (int) bytes.size() <= capacityBytes)
            out.addEvent(bytes.data(), (int) bytes.size(), e.sampleOffset);
    }

    BoundedMidiWriter host(out, capacityBytes);
    for (const auto m : hostMidi)
        if (!(arpActive && isArpInput(m.data, m.numBytes)))
            host.add(m.data, m.numBytes, m.samplePosition);
    host.finish();
}
} // namespace vf::core
