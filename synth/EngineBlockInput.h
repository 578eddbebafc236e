#pragma once

#include "records/NoteRecords.h"

namespace vf::synth
{
/** What the processor hands the engine with each block beside the audio and the MIDI: the host's
    transport and what the arpeggiator made of the block. The lists need only live through the
    render call. */
struct EngineBlockInput
{
    double tempo = 120.0;   // beats per minute; a tempo <= 0 counts as 120
    double beats = 0.0;     // the host's position in quarter notes
    bool playing = false;   // the host's clock runs; while it stands the engine counts its own beats
    bool arpActive = false; // the arpeggiator's mode is not OFF; the lists below count only then
    const ArpXyEvent* xyEvents = nullptr; // the fired steps' VIREN offsets, in offset order
    int xyEventCount = 0;
    const NoteEvent* heldNotes = nullptr; // the block's incoming note events, for the note motion
    int heldNoteCount = 0;
};
} // namespace vf::synth
