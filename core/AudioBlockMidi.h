#pragma once

#include "arp/ArpEngine.h"
#include "records/NoteRecords.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The pieces of the audio block that turn the host's transport and MIDI into what the
// arpeggiator and the engine read. Audio thread; nothing here allocates.

namespace vf::core
{
/** The host transport of one block, with the values used when the host gives none. */
struct HostTransport
{
    double tempo = 120.0;
    double position = 0.0; // quarter notes since the start
    bool playing = false;  // only with a known position
};

inline constexpr int maxHostNotes = 1024;
inline constexpr int maxArpNotes = 2048;
inline constexpr int maxXyEvents = 256;
// Room for the arpeggiator's whole output (a MIDI buffer stores 6 bytes of position and size
// before each 3-byte note) and a generous share of the host's own messages.
inline constexpr int engineMidiBytes = maxArpNotes * 9 + 16384;

HostTransport readTransport(juce::AudioPlayHead* playHead);

/** The arpeggiator's tempo: the host's when it lies strictly between 1 and 1000, else 120. */
double arpTempo(double hostTempo) noexcept;

/** Whether a message is a note-on, note-off, all-notes-off (123) or all-sound-off (120). */
bool isArpInput(const uint8_t* data, int numBytes) noexcept;

/** A note or one of the two controllers as the arpeggiator's input record. */
NoteEvent toNoteEvent(const juce::MidiMessageMetadata& message) noexcept;

/** A note-on with a velocity above 0. */
bool isNoteOn(const uint8_t* data, int numBytes) noexcept;

/** A note-off (also a note-on of velocity 0), all-notes-off (123) or all-sound-off (120). */
bool isRelease(const uint8_t* data, int numBytes) noexcept;

/** Appends the block's note messages in buffer order, up to the list's capacity. Once the list is
    full a press is left out, but a release never is: it takes the place of the latest press of its
    key in the list, is left out when its key is already up (neither in the list nor in keysDown,
    the keys the arpeggiator held before the block), and otherwise the list's last event becomes an
    all-notes-off, so the block ends with every key released rather than one held for ever. */
void collectHostNotes(const juce::MidiBuffer& hostMidi, std::vector<NoteEvent>& notes,
                      const std::vector<vf::synth::ArpHeldNote>& keysDown = {}) noexcept;

/** Adds messages to a MIDI buffer of fixed capacity without ever growing it. It keeps room for one
    all-notes-off: a release that does not fit is replaced by that controller where it was due
    (finish), so a full buffer can lose a press but never leave a note sounding. */
class BoundedMidiWriter
{
public:
    /** Adds after what target holds already; capacityBytes is what target was reserved with. */
    BoundedMidiWriter(juce::MidiBuffer& target, int capacityBytes) noexcept : out(target), capacity(capacityBytes) {}

    void add(const uint8_t* data, int numBytes, int position) noexcept;
    /** Adds the all-notes-off when a release was left out. */
    void finish() noexcept;

private:
    bool fits(int numBytes, int reserve) const noexcept;

    juce::MidiBuffer& out;
    int capacity;
    bool releaseLeftOut = false;
    int leftOutAt = 0;
};

/** The host's MIDI as the instrument plays it. A host may place events at the block's end or past
    it, or hand them over in a call of zero samples (as it does with parameter changes): those are
    played at the start of the next block rather than lost. While the host bypasses the instrument
    its note-ons are left out and everything else plays, so keys released meanwhile are released.
    Both buffers are reserved at construction; the audio thread never grows them. */
class HostMidiTiming
{
public:
    static constexpr int blockBytes = 65536;
    static constexpr int carriedBytes = 16384;

    HostMidiTiming();

    /** The MIDI a block of numSamples (above 0) plays: the host's own buffer when it needs no
        change, else this object's copy with the carried events at 0 and the late ones carried on. */
    juce::MidiBuffer& forBlock(juce::MidiBuffer& host, int numSamples, bool bypassed) noexcept;
    /** Keeps every event of a call that renders nothing for the next block. */
    void carry(const juce::MidiBuffer& host, bool bypassed) noexcept;

private:
    juce::MidiBuffer block;   // audio thread only
    juce::MidiBuffer carried; // audio thread only: events due at the next block's first sample
};

/** The engine's MIDI while the arpeggiator is on or has output: its notes, then the host's
    messages less the notes and the two controllers while it is on. Never fills `out` past
    capacityBytes (what it was reserved with): a message that would not fit is left out. */
void buildEngineMidi(const std::vector<NoteEvent>& arpNotes, const juce::MidiBuffer& hostMidi, bool arpActive,
                     juce::MidiBuffer& out, int capacityBytes) noexcept;
} // namespace vf::core
