#pragma once

#include "records/NoteRecords.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace vf::synth
{
/** The "arp_pattern" choices by index. */
enum ArpPattern : int
{
    arpUp = 0,
    arpDown,
    arpUpDown,
    arpDownUp,
    arpAsPlayed,
    arpRandom,
    arpChord
};

/** The gate kinds of a sequencer step (`ArpStep::gate`). */
enum ArpGate : int
{
    gatePlay = 0,
    gateRest = 1,
    gateTie = 2
};

/** One held (or latched) key. Two entries are the same key when note and channel match. */
struct ArpHeldNote
{
    int note = 0;
    float velocity = 0.0f;
    int channel = 1;
    int64_t arrival = 0; // larger is newer
};

/** One queued note-off, due at a sample of the engine's own clock. */
struct ArpPendingOff
{
    int note = 0;
    int channel = 1;
    int64_t dueSample = 0;
};

/** The arpeggiator and step sequencer. The processor calls processBlock once per audio block with
    the incoming note events; it appends the notes it generates and one XY event per fired step.
    Plain state, sized at construction: nothing here allocates once constructed. */
class ArpEngine
{
public:
    static constexpr int maxCaptured = 32;
    static constexpr int maxHeld = 128;
    static constexpr int maxNoteList = maxHeld * 4;
    static constexpr int maxPending = 256;

    ArpEngine();

    /** Resets the clock, the held keys and the queue; keeps the captured notes, the steps, the
        settings and the transport. A rate of 0 or below counts as 48000. */
    void prepare(double newSampleRate);

    /** Works through one block. Input events must be in time order. Only appends to the two
        output lists (the caller empties them), and never beyond their reserved capacity. */
    void processBlock(int numSamples, const ArpSettings& newSettings, const NoteEvent* events, int numEvents,
                      std::vector<NoteEvent>& outNotes, std::vector<ArpXyEvent>& outXy);

    /** Whether the current mode's note source holds keys: held in SEQ, else latched under hold. */
    bool anyNotesHeld() const noexcept;

    /** Start of step k in beats; odd steps are delayed by swing / 3 of a step. */
    double stepStartBeat(int k, double stepsPerQuarterNote) const noexcept;

    /** Sets the step counter so that the next step fired is the first at or after position. */
    void resyncStepCounter(double position, double stepsPerQuarterNote) noexcept;

    /** Emits every queued note-off at offset, in queue order, and empties the queue. */
    void allNotesOff(int offset, std::vector<NoteEvent>& out);

    /** Plays step k (the new step counter) at offset: its XY event, then its notes. */
    void fireStep(int k, int offset, double t, double bps, double rate, std::vector<NoteEvent>& out,
                  std::vector<ArpXyEvent>& outXy);

    /** Emits a note-on and queues its note-off, ending the same note first if it still sounds. */
    void startNote(int offset, int note, float velocity, int channel, int64_t due, std::vector<NoteEvent>& out);

    // Index of the last fired step (0..15), -1 when idle. Written by the audio thread, loaded by
    // the editor on the message thread (relaxed: the value stands on its own).
    std::atomic<int> currentStep{-1};
    // Captured note words (note bits 0-7, velocity 1..127 bits 8-15, channel bits 16-23) and
    // their count. Written word by word on the audio thread, read without a lock by the message
    // thread: a reader may see a list being rewritten, never a torn note.
    std::array<std::atomic<uint32_t>, maxCaptured> captured{};
    std::atomic<int> capturedCount{0};

    // Copied in by the processor under its callback lock, so never half-written inside a block.
    std::array<ArpStep, numArpSteps> steps{};
    ArpSettings settings;

    std::vector<ArpHeldNote> held;        // keys now down, in arrival order
    std::vector<ArpHeldNote> latched;     // the chord kept under hold
    std::vector<ArpHeldNote> sortScratch; // one step's sorted copy of its note source
    std::vector<ArpHeldNote> noteList;    // one ARP step's keys times octaves
    std::vector<ArpPendingOff> pending;   // queued note-offs, in insertion order

    double sampleRate = 48000.0;
    // Transport, written by the caller before every processBlock.
    double tempo = 120.0;
    double hostPosition = 0.0;
    bool hostPlaying = false;

    double beat = 0.0; // free-running position in beats at the block start
    double expectedHostPosition = 0.0;
    bool wasPlaying = false;
    bool running = false;
    bool needResync = true;
    int64_t totalSamples = 0; // samples since prepare: the clock of the queued note-offs
    int stepCounter = 0;      // last fired step on the endless grid
    int patternCounter = 0;   // ARP notes played since the pattern restarted
    int lastRate = -1;
    std::optional<ArpMode> lastMode; // the previous block's mode; none yet after prepare
    int64_t arrivalCounter = 0;
    uint32_t rng = seed;

private:
    static constexpr uint32_t seed = 2654435769u;

    void handleInput(const NoteEvent& e, int offset, double& t, double bps, double rate, std::vector<NoteEvent>& out);
    void pressKey(const NoteEvent& e, int offset, double& t, double bps, double rate);
    void capture(const NoteEvent& e, bool restart) noexcept;
    int nextDueOff(int numSamples) const noexcept;
    int nextStepOffset(int numSamples, double t, double bps, double rate) const noexcept;
    void emitOff(int offset, int note, int channel, std::vector<NoteEvent>& out) const;
    void playSequencerStep(const ArpStep& step, int offset, int64_t due, std::vector<NoteEvent>& out);
    void playArpeggioStep(const ArpStep& step, int offset, int64_t due, std::vector<NoteEvent>& out);
    const std::vector<ArpHeldNote>& sortedSource(bool byArrival);
};
} // namespace vf::synth
