#pragma once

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

/** Appends the block's note messages in buffer order, up to the list's capacity. */
void collectHostNotes(const juce::MidiBuffer& hostMidi, std::vector<NoteEvent>& notes) noexcept;

/** The engine's MIDI while the arpeggiator is on or has output: its notes, then the host's
    messages less the notes and the two controllers while it is on. Never fills `out` past
    capacityBytes (what it was reserved with): a message that would not fit is left out. */
void buildEngineMidi(const std::vector<NoteEvent>& arpNotes, const juce::MidiBuffer& hostMidi, bool arpActive,
                     juce::MidiBuffer& out, int capacityBytes) noexcept;
} // namespace vf::core
