#include "ArpRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace vf::test;

namespace
{
TEST(ArpClock, FirstStepOffsets)
{
    struct Case
    {
        const char* what;
        bool playing;
        double position;
        int keyAt;
        int64_t firstNoteOn;
    };
    const Case cases[] = {
        {"stopped, key at 0", false, 0.0, 0, 0},
        {"stopped: the grid starts at the key", false, 0.0, 100, 100},
        {"stopped at a later position", false, 17.3, 2500, 2500},
        {"playing from beat 4", true, 4.0, 0, 0},
        {"playing just past beat 4, inside the tolerance", true, 4.0 + 1e-10, 0, 0},
        {"playing past the tolerance waits for the next step", true, 4.0 + 2e-9, 0, step16},
        {"playing from 4.1: the next step at 4.25", true, 4.1, 0, 3600},
        {"playing: a key between steps waits for the grid", true, 4.0, 100, step16},
    };
    for (const auto& c : cases)
    {
        ArpRig rig;
        if (c.playing)
            rig.play(c.position);
        rig.run(8192, 8192, arpSettings(), {keyOn(c.keyAt, 60)});
        const auto times = rig.noteOnTimes();
        ASSERT_FALSE(times.empty()) << c.what;
        EXPECT_EQ(times.front(), c.firstNoteOn) << c.what;
    }
}

TEST(ArpClock, ResyncFindsTheFirstStepNotBeforeThePosition)
{
    struct Case
    {
        double position, stepsPerQuarter;
        float swing;
        int stepCounter;
    };
    const Case cases[] = {
        {4.0, 4.0, 0.0f, 15},          {4.0 + 1e-10, 4.0, 0.0f, 15}, {4.01, 4.0, 0.0f, 16},
        {0.0, 8.0, 0.0f, -1},          {-0.3, 4.0, 0.0f, -2}, // before the start: step -1 is next
        {0.26, 4.0, 1.0f, 0},                                 // swung step 1 starts at 1/3 of a beat: still ahead
        {0.34, 4.0, 1.0f, 1},                                 // ...and now behind
        {3.0, 4.0 / 3.0, 0.0f, 3},                            // 1/8D: step 4 starts at beat 3
        {1e300, 4.0, 0.0f, -1},                               // beyond the grid: starts again from 0
        {std::nan(""), 4.0, 0.0f, -1},
    };
    for (const auto& c : cases)
    {
        vf::synth::ArpEngine engine;
        engine.settings.swing = c.swing;
        engine.resyncStepCounter(c.position, c.stepsPerQuarter);
        EXPECT_EQ(engine.stepCounter, c.stepCounter) << "position " << c.position << " swing " << c.swing;
    }
}

TEST(ArpClock, AHostPositionOffTheGridFiresNoSteps)
{
    for (const double position : {1e12, -1e15, std::nan(""), HUGE_VAL})
    {
        ArpRig rig;
        rig.play(position);
        rig.run(4096, 512, arpSettings(), {keyOn(0, 60)});
        EXPECT_TRUE(rig.notes.empty()) << position;
        EXPECT_EQ(rig.engine.capturedCount.load(), 1) << position; // keys are still taken in
    }
}

TEST(ArpClock, SwingDelaysOddSteps)
{
    struct Case
    {
        float swing;
        std::vector<int64_t> times;
    };
    const Case cases[] = {
        {0.0f, {0, 6000, 12000, 18000}},
        {0.5f, {0, 7000, 12000, 19000}},
        {1.0f, {0, 8000, 12000, 20000}},
    };
    for (const auto& c : cases)
    {
        ArpSettings s = arpSettings();
        s.swing = c.swing;
        ArpRig rig;
        rig.run(4 * step16, 512, s, {keyOn(0, 60)});
        EXPECT_EQ(rig.noteOnTimes(), c.times) << "swing " << c.swing;
    }
}

TEST(ArpClock, GateAndTiesSetTheNoteLength)
{
    struct Case
    {
        const char* steps; // P play, R rest, T tie; the length is the string's length
        float gate, swing;
        int64_t start, length;
    };
    const Case cases[] = {
        {"PPPP", 0.5f, 0.0f, 0, 3000},     {"PPPP", 0.01f, 0.0f, 0, 60},
        {"PPPP", 1.0f, 0.0f, 0, 6000},     {"PPPP", 1.0e-5f, 0.0f, 0, 1},              // never shorter than one sample
        {"PTTR", 0.5f, 0.0f, 0, 18000},    {"PTTTTTTTTTTTTTTT", 0.5f, 0.0f, 0, 96000}, // held until step 0 comes back
        {"RPT", 0.5f, 1.0f, 8000, 12000},  // until the swung step 3, gate ignored
        {"RTPR", 0.5f, 0.0f, 12000, 3000}, // a tie after a rest plays nothing
    };
    for (const auto& c : cases)
    {
        ArpSettings s = arpSettings();
        s.gate = c.gate;
        s.swing = c.swing;
        s.length = (int) std::string(c.steps).size();
        ArpRig rig;
        for (int i = 0; i < s.length; ++i)
            rig.engine.steps[(size_t) i].gate = c.steps[i] == 'P' ? 0 : c.steps[i] == 'R' ? 1 : 2;
        rig.run(18 * step16, 512, s, {keyOn(0, 60)});
        const auto times = rig.noteOnTimes();
        ASSERT_FALSE(times.empty()) << c.steps;
        EXPECT_EQ(times.front(), c.start) << c.steps << " gate " << c.gate;
        EXPECT_EQ(rig.firstNoteLength(), c.length) << c.steps << " gate " << c.gate;
    }
}

TEST(ArpClock, TransportChangesFlushQueuedNoteOffs)
{
    // 32768 Hz at 120 beats per minute: one sample is exactly 2^-14 beats, so the jump sizes
    // below are exact. A 1/16 step lasts 4096 samples; a gate of 0.5 ends the note at 2048.
    constexpr double sampleRate = 32768.0, bps = 1.0 / 16384.0;
    struct Case
    {
        const char* what;
        bool firstPlaying, secondPlaying;
        double jumpSamples;
        int64_t noteOffAt;
    };
    const Case cases[] = {
        {"host keeps playing", true, true, 0.0, 2048},
        {"a jump of exactly 1.5 samples is no jump", true, true, 1.5, 2048},
        {"a jump beyond 1.5 samples flushes", true, true, 1.5 + 1.0 / 1024.0, 1024},
        {"a loop back flushes", true, true, -3000.0, 1024},
        {"host starts", false, true, 0.0, 1024},
        {"host stops", true, false, 0.0, 1024},
        {"host stays stopped", false, false, 0.0, 2048},
    };
    for (const auto& c : cases)
    {
        ArpRig rig(sampleRate);
        if (c.firstPlaying)
            rig.play(0.0);
        rig.runBlock(1024, arpSettings(), {keyOn(0, 60)});
        if (c.secondPlaying)
            rig.play(1024 * bps + c.jumpSamples * bps);
        else
            rig.stop();
        rig.runBlock(2048, arpSettings(), {});

        ASSERT_GE(rig.notes.size(), 2u) << c.what;
        EXPECT_TRUE(rig.notes[0].noteOn) << c.what;
        EXPECT_FALSE(rig.notes[1].noteOn) << c.what;
        EXPECT_EQ(rig.notes[1].sample, c.noteOffAt) << c.what;
    }
}

TEST(ArpClock, HostStopRestartsFreeRunningAtTheBlock)
{
    ArpRig rig;
    rig.play(2.1);
    rig.runBlock(512, arpSettings(), {keyOn(0, 60), keyOn(0, 64)});
    rig.notes.clear();
    rig.engine.startNote(10, 67, 1.0f, 1, 1000000, rig.out); // a long note still queued
    rig.stop();
    rig.runBlock(512, arpSettings(), {});
    // The queued note-off first, then the first step of the free-running phrase, at offset 0.
    ASSERT_EQ(rig.notes.size(), 2u);
    EXPECT_FALSE(rig.notes[0].noteOn);
    EXPECT_EQ(rig.notes[0].note, 67);
    EXPECT_EQ(rig.notes[0].sample, 512);
    EXPECT_TRUE(rig.notes[1].noteOn);
    EXPECT_EQ(rig.notes[1].note, 60);
    EXPECT_EQ(rig.notes[1].sample, 512);
}

TEST(ArpClock, SwitchingOnEndsTheDirectNotesAndStartsAtOnce)
{
    ArpRig rig;
    rig.runBlock(512, arpSettings(ArpMode::Off), {keyOn(10, 60), keyOn(20, 64)});
    EXPECT_TRUE(rig.notes.empty()); // while OFF the keys reach the synth directly

    rig.runBlock(512, arpSettings(ArpMode::Arp), {});
    std::vector<std::tuple<bool, int, int64_t>> got;
    for (const auto& e : rig.notes)
        got.emplace_back(e.noteOn, e.note, e.sample);
    const std::vector<std::tuple<bool, int, int64_t>> expected = {{false, 60, 512}, {false, 64, 512}, {true, 60, 512}};
    EXPECT_EQ(got, expected);

    // Switching off again ends what the arpeggiator still holds, at offset 0.
    rig.notes.clear();
    rig.runBlock(512, arpSettings(ArpMode::Off), {});
    ASSERT_EQ(rig.notes.size(), 1u);
    EXPECT_FALSE(rig.notes[0].noteOn);
    EXPECT_EQ(rig.notes[0].sample, 1024);
    EXPECT_EQ(rig.engine.currentStep.load(), -1);
}

TEST(ArpClock, AtOneOffsetNoteOffsComeFirstThenKeysThenTheStep)
{
    ArpSettings s = arpSettings();
    s.gate = 1.0f; // the first note ends exactly where the second step starts
    ArpRig rig;
    rig.run(step16 + 1, 1024, s, {keyOn(0, 60), keyOn(step16, 64)});
    ASSERT_EQ(rig.notes.size(), 3u);
    EXPECT_EQ(rig.notes[1].sample, step16);
    EXPECT_FALSE(rig.notes[1].noteOn);
    EXPECT_EQ(rig.notes[1].note, 60);
    EXPECT_EQ(rig.notes[2].sample, step16);
    EXPECT_TRUE(rig.notes[2].noteOn);
    EXPECT_EQ(rig.notes[2].note, 64); // the step already heard the key pressed at its sample
}

TEST(ArpClock, HoldLatchesTheChordInArpOnly)
{
    const std::vector<NoteEvent> keys = {keyOn(0, 60),     keyOn(0, 64),     keyOff(1000, 60),
                                         keyOff(1000, 64), keyOn(24000, 67), keyOn(30000, 72)};
    struct Case
    {
        const char* what;
        ArpMode mode;
        bool hold;
        std::vector<int> notes;
    };
    const Case cases[] = {
        // Latched: plays on after release; a key with none down replaces the chord, a key
        // pressed while another is down joins it.
        {"ARP with hold", ArpMode::Arp, true, {60, 64, 60, 64, 67, 72, 67, 72}},
        // Released: free running stops and restarts at the next key.
        {"ARP without hold", ArpMode::Arp, false, {60, 67, 72, 67, 72}},
        // The sequencer ignores hold and plays every held key on each step.
        {"SEQ with hold", ArpMode::Seq, true, {60, 65, 67, 67, 72, 67, 72, 67, 72}},
    };
    for (const auto& c : cases)
    {
        ArpSettings s = arpSettings(c.mode);
        s.hold = c.hold;
        ArpRig rig;
        rig.run(8 * step16, 512, s, keys);
        EXPECT_EQ(rig.noteOns(), c.notes) << c.what;
    }
}

TEST(ArpClock, CapturedNoteWords)
{
    auto word = [](uint32_t note, uint32_t velocity, uint32_t channel) { return note | velocity << 8 | channel << 16; };
    std::vector<NoteEvent> manyKeys;
    for (int i = 0; i < 33; ++i)
        manyKeys.push_back(keyOn(i, 40 + i));

    struct Case
    {
        const char* what;
        ArpMode mode;
        std::vector<NoteEvent> keys;
        std::vector<uint32_t> words;
    };
    const Case cases[] = {
        {"keys held together accumulate",
         ArpMode::Arp,
         {keyOn(0, 60, 1.0f, 1), keyOn(5, 64, 0.5f, 2)},
         {word(60, 127, 1), word(64, 64, 2)}},
        {"the first key after all were up restarts the list",
         ArpMode::Arp,
         {keyOn(0, 60), keyOn(0, 64), keyOff(10, 60), keyOff(10, 64), keyOn(20, 67, 0.001f, 16)},
         {word(67, 1, 16)}},
        {"a key pressed again while held is captured again",
         ArpMode::Seq,
         {keyOn(0, 60), keyOn(5, 60, 0.2f)},
         {word(60, 127, 1), word(60, 25, 1)}},
        {"keys are captured while the mode is OFF", ArpMode::Off, {keyOn(0, 48, 0.75f, 3)}, {word(48, 95, 3)}},
    };
    for (const auto& c : cases)
    {
        ArpRig rig;
        rig.run(512, 512, arpSettings(c.mode), c.keys);
        ASSERT_EQ(rig.engine.capturedCount.load(), (int) c.words.size()) << c.what;
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(rig.engine.captured[i].load(), c.words[i]) << c.what << " word " << i;
    }

    ArpRig rig;
    rig.run(512, 512, arpSettings(), manyKeys);
    EXPECT_EQ(rig.engine.capturedCount.load(), 32); // the 33rd key is not captured
    EXPECT_EQ(rig.engine.captured[31].load(), word(71, 127, 1));

    // A re-prepare (the host's) keeps them for the phrase export.
    rig.engine.prepare(44100.0);
    EXPECT_EQ(rig.engine.capturedCount.load(), 32);
    EXPECT_TRUE(rig.engine.held.empty());
}

TEST(ArpClock, AllNotesOffInputEndsEverythingAtItsOffset)
{
    for (const bool hold : {false, true})
    {
        ArpSettings s = arpSettings();
        s.hold = hold;
        s.gate = 1.0f;
        ArpRig rig;
        rig.run(3 * step16, 512, s, {keyOn(0, 60), keyOff(100, 60), allOff(3000)});
        ASSERT_EQ(rig.notes.size(), 2u) << "hold " << hold;
        EXPECT_FALSE(rig.notes[1].noteOn);
        EXPECT_EQ(rig.notes[1].sample, 3000) << "hold " << hold;
        EXPECT_TRUE(rig.engine.latched.empty());
    }
}

TEST(ArpClock, LastKeyUpStopsFreeRunningButQueuedNoteOffsStillFallDue)
{
    ArpRig rig;
    rig.run(3 * step16, 1024, arpSettings(), {keyOn(0, 60), keyOff(100, 60)});
    ASSERT_EQ(rig.notes.size(), 2u);
    EXPECT_FALSE(rig.notes[1].noteOn);
    EXPECT_EQ(rig.notes[1].sample, 3000); // in a later block, at its due sample
    EXPECT_EQ(rig.engine.currentStep.load(), -1);
}

TEST(ArpClock, RateChangeRederivesTheStepFromThePosition)
{
    // Two 1/16 steps from beat 0, then 1/4 from beat 0.3: the next step is beat 1, not the
    // third step of the new rate's grid.
    ArpRig rig;
    rig.play(0.0);
    rig.run(7200, 7200, arpSettings(), {keyOn(0, 60)});
    ArpSettings quarter = arpSettings();
    quarter.rate = 8;
    rig.run(24000, 24000, quarter);
    EXPECT_EQ(rig.noteOnTimes(), (std::vector<int64_t>{0, 6000, 24000}));
}
} // namespace
