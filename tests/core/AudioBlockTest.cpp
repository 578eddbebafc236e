/*
 * Tests how a processor block turns host input into what the engine and arpeggiator receive:
 * transport from a play head, host MIDI reduced to note events, and the MIDI buffer handed to the
 * engine with the arpeggiator on or off. It also checks that long arpeggiated runs never touch the
 * heap. FakePlayHead stands in for the host transport, and the fixture gives each test a stereo
 * 512-sample buffer and a shared MIDI buffer. vf::core::collectHostNotes and buildEngineMidi are
 * checked directly, with buffers that bufferOf builds and contentsOf flattens so whole contents
 * compare in one assertion.
 */
#include "core/AudioBlockMidi.h"
#include "core/VirenFluxProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"
#include "tests/synth/EngineProbe.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Each case sets the answer field by field: an unset bpm or ppq leaves that part of the position
// empty, and hasPosition false makes getPosition return nothing at all.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    bool hasPosition = true;
    std::optional<double> bpm, ppq;
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasPosition)
            return {};
        PositionInfo info;
        if (bpm)
            info.setBpm(*bpm);
        if (ppq)
            info.setPpqPosition(*ppq);
        info.setIsPlaying(playing);
        return info;
    }
};

class AudioBlockTest : public vf::test::ProcessorFixture
{
protected:
    juce::AudioBuffer<float> buffer{2, 512};
    juce::MidiBuffer midi;

    // Reserves 65536 bytes in the shared MIDI buffer once, when the fixture is built, before any
    // test adds events.
    AudioBlockTest() { midi.ensureSize(65536); }
};

using Bytes = std::vector<uint8_t>;

juce::MidiBuffer bufferOf(const std::vector<std::pair<int, Bytes>>& messages)
{
    juce::MidiBuffer b;
    for (const auto& [position, bytes] : messages)
        b.addEvent(bytes.data(), (int) bytes.size(), position);
    return b;
}

std::vector<std::pair<int, Bytes>> contentsOf(const juce::MidiBuffer& b)
{
    std::vector<std::pair<int, Bytes>> result;
    for (const auto m : b)
        result.emplace_back(m.samplePosition, Bytes(m.data, m.data + m.numBytes));
    return result;
}

TEST_F(AudioBlockTest, TransportReachesEngineAndArpeggiator)
{
    struct Case
    {
        const char* what;
        bool hasHead, hasPosition;
        std::optional<double> bpm, ppq;
        bool playing;
        double engineBpm, arpTempo, beats;
        bool hostPlaying;
    };
    // Each row gives the play head's answer, then the expected engine tempo, arpeggiator tempo,
    // beat and playing state. Without a head or a position everything falls back to 120 BPM, beat
    // 0 and stopped. A missing or zero tempo becomes 120. A tempo of 0.5 or 1000 reaches the
    // engine, but the arpeggiator keeps 120. A playing transport without a ppq counts as stopped
    // at beat 0.
    const Case cases[] = {
        {"no play head", false, false, {}, {}, false, 120.0, 120.0, 0.0, false},
        {"a play head without a position", true, false, {}, {}, true, 120.0, 120.0, 0.0, false},
        {"tempo and position, playing", true, true, 140.0, 8.5, true, 140.0, 140.0, 8.5, true},
        {"stopped at a position", true, true, 90.0, 3.0, false, 90.0, 90.0, 3.0, false},
        {"no tempo", true, true, {}, 2.0, true, 120.0, 120.0, 2.0, true},
        {"tempo 0", true, true, 0.0, 0.0, false, 120.0, 120.0, 0.0, false},
        {"tempo 0.5: the engine takes it, the arpeggiator not", true, true, 0.5, 0.0, false, 0.5, 120.0, 0.0, false},
        {"tempo 1000", true, true, 1000.0, 0.0, false, 1000.0, 120.0, 0.0, false},
        {"playing without a position is not playing", true, true, 128.0, {}, true, 128.0, 128.0, 0.0, false},
    };
    for (const auto& c : cases)
    {
        FakePlayHead head;
        head.hasPosition = c.hasPosition;
        head.bpm = c.bpm;
        head.ppq = c.ppq;
        head.playing = c.playing;
        processor.setPlayHead(c.hasHead ? &head : nullptr);
        processor.processBlock(buffer, midi);

        const auto& input = vf::synth::EngineProbe::blockInput(processor.engine);
        EXPECT_EQ(vf::synth::EngineProbe::bpm(processor.engine), c.engineBpm) << c.what;
        EXPECT_EQ(input.beats, c.beats) << c.what;
        EXPECT_EQ(input.playing, c.hostPlaying) << c.what;
        EXPECT_EQ(processor.arp.tempo, c.arpTempo) << c.what;
        EXPECT_EQ(processor.arp.hostPosition, c.beats) << c.what;
        EXPECT_EQ(processor.arp.hostPlaying, c.hostPlaying) << c.what;
        // What the phrase export renders at, after its own range rule.
        EXPECT_EQ(processor.lastHostTempo.load(), c.bpm.value_or(120.0)) << c.what;
    }
    // Cleared after the loop because the last FakePlayHead has gone out of scope and the processor
    // would otherwise keep a pointer to it.
    processor.setPlayHead(nullptr);
}

TEST(AudioBlockMidi, NoteMessagesBecomeNoteEvents)
{
    struct Expected
    {
        int offset;
        bool noteOn;
        int note;
        float velocity;
        int channel;
        bool allNotesOff;
    };
    // Of these nine messages six become note events. Controllers 123 and 120 both turn into
    // all-notes-off events that carry the controller number as the note. Controller 1, pitch bend
    // and channel pressure are dropped.
    const auto host = bufferOf({
        {0, {0x90, 60, 127}}, // note-on
        {1, {0x90, 61, 0}},   // velocity 0: a note-off
        {2, {0x80, 62, 64}},  // note-off keeps its release velocity
        {3, {0x9f, 63, 100}}, // channel 16
        {4, {0xb0, 1, 64}},   // other controllers are not recorded
        {5, {0xe0, 0, 64}},   // nor pitch bend
        {6, {0xb3, 123, 0}},  // all notes off
        {7, {0xbf, 120, 0}},  // all sound off
        {8, {0xd0, 50}},      // nor pressure
    });
    // Velocity is scaled by 1/127, so 127 gives 1.0 and a release velocity of 64 gives about
    // 0.504. Channels count from 1, so status 0x9f is channel 16 and 0xb3 is channel 4.
    const Expected expected[] = {
        {0, true, 60, 1.0f, 1, false},
        {1, false, 61, 0.0f, 1, false},
        {2, false, 62, 64.0f / 127.0f, 1, false},
        {3, true, 63, 100.0f / 127.0f, 16, false},
        {6, false, 123, 0.0f, 4, true},
        {7, false, 120, 0.0f, 16, true},
    };

    std::vector<NoteEvent> notes;
    notes.reserve(vf::core::maxHostNotes);
    vf::core::collectHostNotes(host, notes);
    ASSERT_EQ(notes.size(), std::size(expected));
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& e = expected[i];
        EXPECT_EQ(notes[i].sampleOffset, e.offset) << i;
        EXPECT_EQ(notes[i].noteOn, e.noteOn) << i;
        EXPECT_EQ(notes[i].note, e.note) << i;
        EXPECT_FLOAT_EQ(notes[i].velocity, e.velocity) << i;
        EXPECT_EQ(notes[i].channel, e.channel) << i;
        EXPECT_EQ(notes[i].allNotesOff, e.allNotesOff) << i;
    }
}

TEST(AudioBlockMidi, AtMost1024NoteEventsABlock)
{
    juce::MidiBuffer host;
    for (int i = 0; i < 1100; ++i)
        host.addEvent(juce::MidiMessage::noteOn(1, i % 128, (juce::uint8) 100), i / 4);
    std::vector<NoteEvent> notes;
    notes.reserve(vf::core::maxHostNotes);
    vf::core::collectHostNotes(host, notes);
    // Only the first 1024 are kept. The last one kept is i = 1023, note 1023 % 128 = 127 at offset
    // 1023 / 4 = 255, and the other 76 are dropped.
    ASSERT_EQ(notes.size(), 1024u);
    EXPECT_EQ(notes.back().note, 1023 % 128);
    EXPECT_EQ(notes.back().sampleOffset, 1023 / 4);
}

TEST(AudioBlockMidi, EngineMidiWhileTheArpeggiatorIsOnAndOff)
{
    auto arpNote = [](int offset, bool on, int note, float velocity, int channel)
    {
        NoteEvent e;
        e.sampleOffset = offset;
        e.noteOn = on;
        e.note = note;
        e.velocity = velocity;
        e.channel = channel;
        return e;
    };
    const auto host = bufferOf({{10, {0x90, 72, 100}},
                                {10, {0xe0, 0, 80}},
                                {10, {0xb0, 1, 64}},
                                {30, {0x80, 72, 0}},
                                {30, {0xb0, 123, 0}},
                                {40, {0xb0, 120, 0}}});
    // Arpeggiator velocities appear in the expected bytes times 127, so 0.5 gives 64 and 1.0 gives
    // 127. Note-offs carry velocity 0, and channel 16 shows as status 0x8f or 0x9f.
    const std::vector<NoteEvent> arpNotes = {arpNote(0, false, 48, 0.0f, 16), arpNote(10, true, 60, 0.5f, 1),
                                             arpNote(10, true, 64, 1.0f, 16), arpNote(20, false, 60, 0.0f, 1)};
    struct Case
    {
        const char* what;
        bool arpActive;
        int capacity;
        std::vector<std::pair<int, Bytes>> expected;
    };
    // At a shared offset the arpeggiator's events come first. With the arpeggiator on, host notes
    // and controllers 123 and 120 are left out while pitch bend and controller 1 pass. With it
    // off, every host message passes beside the arpeggiator's closing notes.
    const Case cases[] = {
        {"on: the arpeggiator's notes first, host notes and the two controllers left out",
         true,
         vf::core::engineMidiBytes,
         {{0, {0x8f, 48, 0}},
          {10, {0x90, 60, 64}},
          {10, {0x9f, 64, 127}},
          {10, {0xe0, 0, 80}},
          {10, {0xb0, 1, 64}},
          {20, {0x80, 60, 0}}}},
        {"switching off: closing notes, then every host message",
         false,
         vf::core::engineMidiBytes,
         {{0, {0x8f, 48, 0}},
          {10, {0x90, 60, 64}},
          {10, {0x9f, 64, 127}},
          {10, {0x90, 72, 100}},
          {10, {0xe0, 0, 80}},
          {10, {0xb0, 1, 64}},
          {20, {0x80, 60, 0}},
          {30, {0x80, 72, 0}},
          {30, {0xb0, 123, 0}},
          {40, {0xb0, 120, 0}}}},
        {"never past its reserved size",
         true,
         3 * 9,
         {{0, {0x8f, 48, 0}}, {10, {0x90, 60, 64}}, {10, {0x9f, 64, 127}}}},
    };
    for (const auto& c : cases)
    {
        juce::MidiBuffer engineMidi;
        // The capacity passed to buildEngineMidi equals the reserved size. In the last case 3 * 9
        // bytes hold only the first three events, and the rest are left out.
        engineMidi.ensureSize((size_t) c.capacity);
        // This stale event is absent from every expected list, so buildEngineMidi clears the
        // buffer before writing.
        engineMidi.addEvent(juce::MidiMessage::noteOn(1, 1, (juce::uint8) 1), 0); // last block's
        vf::core::buildEngineMidi(arpNotes, host, c.arpActive, engineMidi, c.capacity);
        EXPECT_EQ(contentsOf(engineMidi), c.expected) << c.what;
    }
}

TEST_F(AudioBlockTest, WhatTheEngineReceivesWhileTheArpeggiatorIsOnAndOff)
{
    // The first step carries a VIREN offset, so the step the arpeggiator fires at offset 0 shows in
    // the engine's XY pair once the engine has consumed the block's XY events.
    processor.extraState.step[0].x = 0.5f;
    processor.extraState.step[0].y = -0.25f;
    processor.compileModulation();

    struct Case
    {
        const char* what;
        float mode;
        bool arpActive;
        float xAfter, yAfter;
    };
    // Mode values 0, 1 and 2 select OFF, ARP and SEQ. With OFF the engine's XY pair ends at 0;
    // with either arpeggiator mode it ends at the first step's offset.
    const Case cases[] = {
        {"OFF", 0.0f, false, 0.0f, 0.0f},
        {"ARP", 1.0f, true, 0.5f, -0.25f},
        {"SEQ", 2.0f, true, 0.5f, -0.25f},
    };
    for (const auto& c : cases)
    {
        setPlain("arp_mode", c.mode);
        float* arpXy = vf::synth::EngineProbe::arpXy(processor.engine);
        arpXy[0] = arpXy[1] = 0.75f;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 64), 0);
        midi.addEvent(juce::MidiMessage::noteOff(1, 60), 100);
        midi.addEvent(juce::MidiMessage::allNotesOff(1), 200);
        processor.processBlock(buffer, midi);

        // The engine takes every incoming note event; they count only while the arpeggiator plays.
        const auto& input = vf::synth::EngineProbe::blockInput(processor.engine);
        EXPECT_EQ(input.arpActive, c.arpActive) << c.what;
        // Three of the four events count as notes: the note-on, the note-off at 100 and the
        // all-notes-off at 200. Controller 1 does not count.
        ASSERT_EQ(input.heldNoteCount, 3) << c.what;
        EXPECT_TRUE(input.heldNotes[0].noteOn);
        EXPECT_TRUE(input.heldNotes[2].allNotesOff);
        EXPECT_EQ(arpXy[0], c.xAfter) << c.what;
        EXPECT_EQ(arpXy[1], c.yAfter) << c.what;
        // The block empties the host MIDI buffer, which also lets the next case add its events
        // without clearing it first.
        EXPECT_TRUE(midi.isEmpty()) << c.what;
    }
}

TEST_F(AudioBlockTest, LongArpeggiatedRunsWithManyKeysDoNotAllocate)
{
    FakePlayHead head;
    head.bpm = 999.0;
    processor.setPlayHead(&head);
    processor.prepareToPlay(48000.0, 512);
    setPlain("arp_rate", 0.0f);
    setPlain("arp_octaves", 4.0f);
    setPlain("arp_gate", 100.0f);

    size_t allocations = 0;
    int stepChanges = 0, lastStep = processor.arp.currentStep.load();
    double position = 0.0;
    for (int block = 0; block < 3000; ++block)
    {
        // Every few hundred blocks: another mode and pattern, hold, or the transport.
        if (block % 300 == 0)
        {
            // Ten phases of 300 blocks. Phases 4 and 9 use SEQ (mode 2) and the others ARP. The
            // pattern cycles through 0 to 6, hold is on in phases 1, 4 and 7, and the transport
            // plays in odd phases.
            const int phase = block / 300;
            setPlain("arp_mode", phase % 5 == 4 ? 2.0f : 1.0f);
            setPlain("arp_pattern", (float) (phase % 7));
            setPlain("arp_hold", phase % 3 == 1 ? 1.0f : 0.0f);
            head.playing = phase % 2 == 1;
        }
        // Each phase starts with 128 note-ons, note n at offset n on channel 1 + n % 16 with
        // velocity 1 + n. Two hundred fifty blocks later the even notes get note-offs, leaving 64
        // keys held.
        if (block % 300 == 0)
            for (int n = 0; n < 128; ++n)
                midi.addEvent(juce::MidiMessage::noteOn(1 + n % 16, n, (juce::uint8)(1 + n)), n % 512);
        if (block % 300 == 250)
            for (int n = 0; n < 128; n += 2)
                midi.addEvent(juce::MidiMessage::noteOff(1 + n % 16, n), n % 512);
        head.ppq = position;

        // Built after the events are added, so only allocations made inside processBlock are
        // counted.
        vf::test::ScopedAllocationCounter counter;
        processor.processBlock(buffer, midi);
        allocations += counter.count();
        const int step = processor.arp.currentStep.load();
        stepChanges += step != lastStep;
        lastStep = step;
        // One block's worth of beats: 512 samples * 999 / 60 beats per second / 48000 = 0.1776
        // beats.
        position += 512 * 999.0 / 60.0 / 48000.0;
    }
    processor.setPlayHead(nullptr);
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(stepChanges, 1500); // about 1.4 steps a block fire while keys are held
}
} // namespace
