#pragma once

// Plain records that carry notes, arpeggiator settings, sequencer steps and the arpeggiator's
// VIREN offsets between the processor, the arpeggiator, the engine, the editor and the phrase
// export. Copied freely; no behaviour. They depend on nothing, so every layer may include them.

/** One timed note event of a block. */
struct NoteEvent
{
    int sampleOffset = 0;     // samples from the block start
    bool noteOn = false;      // note-on with velocity above 0; false for note-offs and controller events
    int note = 0;             // MIDI note 0..127 (the controller number for a controller event)
    float velocity = 0.0f;    // 0..1 (byte / 127); a note-off carries its release velocity
    int channel = 1;          // MIDI channel 1..16
    bool allNotesOff = false; // controller 123 (all notes off) or 120 (all sound off)
};

/** The arpeggiator's modes, as the "arp_mode" choices list them. */
enum class ArpMode
{
    Off = 0,
    Arp = 1, // the held chord note by note
    Seq = 2, // the step sequencer, transposed by the held key
};

/** The mode of an "arp_mode" choice index; an index below 0 counts as OFF, above 2 as SEQ. */
constexpr ArpMode arpModeOfChoice(int choice) noexcept
{
    return choice <= 0 ? ArpMode::Off : choice == 1 ? ArpMode::Arp : ArpMode::Seq;
}

/** The twelve arpeggiator and sequencer parameters as the arpeggiator reads them for one block. */
struct ArpSettings
{
    ArpMode mode = ArpMode::Off;
    int rate = 2;          // index into the nine "arp_rate" choices
    float gate = 0.5f;     // fraction of a step, 0.01..1
    float swing = 0.0f;    // 0..1
    int length = 16;       // steps in the pattern, 1..16
    int pattern = 0;       // index into the seven "arp_pattern" choices
    int octaves = 1;       // 1..4
    bool hold = false;     // latch the played chord
    float xyAmount = 1.0f; // scale of the steps' VIREN offsets, 0..1
    int scale = 0;         // index into the twelve scales
    int keyMode = 0;       // 0 ROOT, 1 KEY
    int key = 0;           // 0..11, C to B
};

/** A note that the arpeggiator captured for the sequencer and the phrase export. */
struct CapturedNote
{
    int note = 0;
    float velocity = 0.0f; // 0..1 in steps of 1/127
    int channel = 1;       // 1..16
};

/** One of the sixteen sequencer steps. */
struct ArpStep
{
    int gate = 0;     // 0 play, 1 rest, 2 tie
    float vel = 1.0f; // velocity factor, 0.01..1
    float x = 0.0f;   // VIREN point offset, -1..1
    float y = 0.0f;   // VIREN point offset, -1..1
    int deg = 0;      // scale degree, -7..14
    int oct = 0;      // octave offset, -1..1
};

/** The sequencer's steps: the step table of the sound and of the arpeggiator. */
inline constexpr int numArpSteps = 16;

/** The VIREN offset of one fired step, already scaled by the settings' XY amount. */
struct ArpXyEvent
{
    int sampleOffset = 0;
    float x = 0.0f;
    float y = 0.0f;
};
