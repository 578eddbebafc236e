/*
 * Drives the arpeggiator engine through ArpRig and checks its note output: the order each pattern
 * plays, how channels, velocities, rests and ties carry through, when a pattern restarts, how the
 * step table's length and XY offsets apply, and which notes the sequencer derives from scale
 * degrees. The last tests press the engine's bookkeeping: a full pending queue and an output list
 * with far too little room must still pair every note-on with one note-off. Each test builds a
 * fresh rig and runs whole 1/16 steps of step16 samples in 512-sample blocks, then compares the
 * events collected on the rig's absolute sample clock.
 */
#include "ArpRig.h"

#include <gtest/gtest.h>

#include <map>

using namespace vf::test;
using namespace vf::synth;

namespace
{
// Turns a list of notes into note-ons at sample 0 on channel 1 at full velocity, keeping the given
// order so AS PLAYED rows see the keys as listed.
std::vector<NoteEvent> pressed(std::initializer_list<int> notes)
{
    std::vector<NoteEvent> keys;
    for (int n : notes)
        keys.push_back(keyOn(0, n));
    return keys;
}

TEST(ArpPatterns, EveryPatternsOrder)
{
    // One row per pattern: the pattern constant, the octave count, the keys, and the note-ons
    // expected over the run, the last entry showing where the pattern wraps.
    struct Case
    {
        const char* what;
        int pattern, octaves;
        std::vector<NoteEvent> keys;
        std::vector<int> notes;
    };
    // In the second row the octave above 120 would be 132, beyond 127, so it is skipped and UP
    // goes 60, 120, 72 and then wraps to 60.
    const Case cases[] = {
        {"UP over two octaves", arpUp, 2, pressed({64, 60, 67}), {60, 64, 67, 72, 76, 79, 60}},
        {"UP: no upper octave above 127", arpUp, 2, pressed({60, 120}), {60, 120, 72, 60}},
        {"DOWN", arpDown, 1, pressed({60, 67, 64}), {67, 64, 60, 67, 64}},
        {"DOWN over two octaves", arpDown, 2, pressed({60, 64}), {76, 72, 64, 60, 76}},
        {"UP DOWN, three notes", arpUpDown, 1, pressed({60, 64, 67}), {60, 64, 67, 64, 60, 64, 67}},
        {"UP DOWN, two notes", arpUpDown, 1, pressed({60, 64}), {60, 64, 60, 64}},
        {"UP DOWN, one note", arpUpDown, 1, pressed({60}), {60, 60, 60}},
        {"DOWN UP, three notes", arpDownUp, 1, pressed({60, 64, 67}), {67, 64, 60, 64, 67, 64}},
        {"AS PLAYED", arpAsPlayed, 1, pressed({67, 60, 64}), {67, 60, 64, 67}},
        {"AS PLAYED per octave", arpAsPlayed, 2, pressed({67, 60, 64}), {67, 60, 64, 79, 72, 76, 67}},
        {"RANDOM from the fixed seed", arpRandom, 1, pressed({60, 64, 67}), {67, 60, 67, 64, 64, 60, 64, 64}},
        {"CHORD climbs an octave a step", arpChord, 3, pressed({64, 60}), {60, 64, 72, 76, 84, 88, 60, 64}},
    };
    for (const auto& c : cases)
    {
        ArpRig rig;
        // Counts the steps needed to hear every expected note: CHORD sounds all keys at once, so
        // its eight notes over two keys take four steps, while other patterns take one step per
        // note, seven for UP over two octaves.
        int steps = 0;
        for (size_t n = 0; n < c.notes.size(); steps++)
            n += c.pattern == arpChord ? c.keys.size() : 1;
        // Runs exactly that many steps, so no note-on from a following step slips into the
        // comparison.
        rig.run((int64_t) steps * step16, 512, arpSettings(ArpMode::Arp, c.pattern, c.octaves), c.keys);
        EXPECT_EQ(rig.noteOns(), c.notes) << c.what;
    }
}

TEST(ArpPatterns, ChannelsAndVelocitiesFollowTheirKeys)
{
    ArpRig rig;
    // Step 1's velocity scales the second key's own velocity, 0.4 times 0.5 giving 0.2, while each
    // note keeps the channel of the key it came from.
    rig.engine.steps[1].vel = 0.5f;
    rig.run(2 * step16, 512, arpSettings(), {keyOn(0, 60, 0.8f, 3), keyOn(0, 64, 0.4f, 9)});
    std::vector<std::tuple<int, float, int>> ons;
    for (const auto& e : rig.notes)
        if (e.noteOn)
            ons.emplace_back(e.note, e.velocity, e.channel);
    const std::vector<std::tuple<int, float, int>> expected = {{60, 0.8f, 3}, {64, 0.2f, 9}};
    EXPECT_EQ(ons, expected);
}

TEST(ArpPatterns, RestsAndTiesNeitherPlayNorAdvanceThePattern)
{
    ArpSettings s = arpSettings();
    s.length = 4;
    ArpRig rig;
    // With length 4, a rest on step 1 and a tie on step 2, notes start at 0, 18000, 24000 (step 0
    // again) and 42000; the silent steps do not advance the pattern, so UP continues 60, 64, 67,
    // 60 without skipping a note.
    rig.engine.steps[1].gate = vf::synth::gateRest;
    rig.engine.steps[2].gate = vf::synth::gateTie;
    rig.run(8 * step16, 512, s, pressed({60, 64, 67}));
    EXPECT_EQ(rig.noteOns(), (std::vector<int>{60, 64, 67, 60}));
    EXPECT_EQ(rig.noteOnTimes(), (std::vector<int64_t>{0, 18000, 24000, 42000}));
}

TEST(ArpPatterns, PatternRestartsOnModeChangeAndOnTheFirstKey)
{
    ArpRig rig;
    rig.run(2 * step16, 512, arpSettings(), pressed({60, 64, 67}));
    // One block in SEQ mode plays its first step; switching back to ARP must start UP from its
    // first note again rather than carry on after 64.
    rig.run(512, 512, arpSettings(ArpMode::Seq), {});
    rig.run(2 * step16, 512, arpSettings(ArpMode::Arp), {});
    // Released and pressed again: the pattern starts over too.
    rig.run(step16, 512, arpSettings(ArpMode::Arp), {keyOff(rig.now, 60), keyOff(rig.now, 64), keyOff(rig.now, 67)});
    // The keys are pressed at the current absolute sample, so the rig feeds them into the first
    // block of the next run.
    const int64_t again = rig.now;
    rig.run(2 * step16, 512, arpSettings(ArpMode::Arp), {keyOn(again, 67), keyOn(again, 64)});

    // UP 60 64 | SEQ 60 65 67 (one step) | UP 60 64 | released | UP 64 67
    EXPECT_EQ(rig.noteOns(), (std::vector<int>{60, 64, 60, 65, 67, 60, 64, 64, 67}));
}

TEST(ArpPatterns, StepTableLengthAndXyOffsets)
{
    ArpSettings s = arpSettings();
    s.length = 4;
    // xyAmount scales each step's stored point, so step 3 sends x = 0.5 · 3/16 and y = -0.5 · 3/8.
    s.xyAmount = 0.5f;
    ArpRig rig;
    for (int i = 0; i < 16; ++i)
    {
        rig.engine.steps[(size_t) i].x = (float) i / 16.0f;
        rig.engine.steps[(size_t) i].y = -(float) i / 8.0f;
    }
    rig.engine.steps[1].gate = vf::synth::gateRest;
    rig.engine.steps[2].gate = vf::synth::gateTie;
    // The key goes up 10 samples after the sixth step at 30000, so six steps fire (k 0 to 5, table
    // index k % 4) and the step at 36000 finds no key held.
    rig.run(7 * step16, 512, s, {keyOn(0, 60), keyOff(5 * step16 + 10, 60)});

    // Steps 4 to 15 are never played; rests and ties still move the point; after the last key
    // is up no step fires and no offset is sent.
    ASSERT_EQ(rig.steps.size(), 6u);
    for (size_t k = 0; k < rig.steps.size(); ++k)
    {
        const float index = (float) (k % 4);
        EXPECT_EQ(rig.steps[k].sample, (int64_t) k * step16);
        EXPECT_FLOAT_EQ(rig.steps[k].x, 0.5f * index / 16.0f) << k;
        EXPECT_FLOAT_EQ(rig.steps[k].y, -0.5f * index / 8.0f) << k;
    }
    // Once no key is held the engine reports -1 as its current step.
    EXPECT_EQ(rig.engine.currentStep.load(), -1);
}

TEST(ArpPatterns, SequencerNotesForOneKeyAndForChords)
{
    // Local names for the scale indices used below, matching the positions of MINOR and MAJOR in
    // the scale table.
    enum
    {
        minor = 0,
        major = 1
    };
    struct Case
    {
        const char* what;
        std::vector<int> keys;
        int scale, keyMode, key, deg, oct;
        std::vector<int> notes;
    };
    // First row: degree 2 of the minor scale from 60 is 63, as the arpChord row shows, and octave
    // 1 adds 12, giving 75.
    const Case cases[] = {
        {"one key, degree and octave", {60}, minor, 0, 0, 2, 1, {75}},
        {"one key in key mode: tie to the earlier scale note", {61}, major, 1, 0, 0, 0, {60}},
        {"one key, below the scale's root", {60}, minor, 0, 0, -3, 0, {55}},
        {"chord: each key from its nearest scale note", {60, 64, 67}, minor, 0, 0, 0, 0, {60, 65, 67}},
        {"arpChord, degree 2", {60, 64, 67}, minor, 0, 0, 2, 0, {63, 68, 70}},
        {"chord rooted at the key", {60, 64}, major, 1, 2, 0, 0, {61, 64}},
        {"chord keys landing on one note sound once", {61, 62}, major, 1, 0, 0, 0, {62}},
        {"folded down by octaves", {118}, major, 0, 0, 7, 0, {118}},
        {"folded up by octaves", {7}, minor, 0, 0, -7, 0, {7}},
        {"chord folded", {120, 127}, minor, 0, 0, 0, 1, {120, 127}},
    };
    for (const auto& c : cases)
    {
        ArpSettings s = arpSettings(ArpMode::Seq);
        s.scale = c.scale;
        s.keyMode = c.keyMode;
        s.key = c.key;
        ArpRig rig;
        // Every step gets the same degree and octave, so whichever step plays gives the expected
        // notes.
        for (auto& step : rig.engine.steps)
        {
            step.deg = c.deg;
            step.oct = c.oct;
        }
        std::vector<NoteEvent> keys;
        for (int k : c.keys)
            keys.push_back(keyOn(0, k, 0.5f));
        // One step is enough: each row lists the notes that a single step sounds.
        rig.run(step16, 512, s, keys);
        EXPECT_EQ(rig.noteOns(), c.notes) << c.what;
    }
}

TEST(ArpPatterns, NoteOnVelocityNeverFallsBelowOneStep)
{
    ArpRig rig;
    // Step velocity 0.01 times key velocity 0.5 would be 0.005, below one MIDI step of 1/127, so
    // the note-on is raised to exactly 1/127.
    for (auto& step : rig.engine.steps)
        step.vel = 0.01f;
    rig.run(step16, 512, arpSettings(ArpMode::Seq), {keyOn(0, 60, 0.5f)});
    ASSERT_EQ(rig.noteOns().size(), 1u);
    EXPECT_FLOAT_EQ(rig.notes[0].velocity, 1.0f / 127.0f);
}

TEST(ArpPatterns, ASoundingNoteIsEndedBeforeItIsStruckAgain)
{
    // Swing 1 delays step 1 to 8000; with a full gate its note would last until 14000, past
    // step 2 at 12000, where the same note starts again.
    ArpSettings s = arpSettings();
    s.swing = 1.0f;
    s.gate = 1.0f;
    ArpRig rig;
    // Three steps give note-ons at 0, 8000 and 12000; the second note's note-off is brought
    // forward to 12000 and placed before the new note-on at that sample.
    rig.run(3 * step16, 512, s, {keyOn(0, 60)});
    std::vector<std::pair<bool, int64_t>> got;
    for (const auto& e : rig.notes)
        got.emplace_back(e.noteOn, e.sample);
    const std::vector<std::pair<bool, int64_t>> expected = {
        {true, 0}, {false, 6000}, {true, 8000}, {false, 12000}, {true, 12000}};
    EXPECT_EQ(got, expected);
}

TEST(ArpPatterns, NoNoteStartsWhoseNoteOffCannotBeQueued)
{
    vf::synth::ArpEngine engine;
    std::vector<NoteEvent> out;
    out.reserve(2048);
    // Fills the pending queue with distinct notes: note i % 128 on channel 1 + i / 128, so the 256
    // entries cover notes 0 to 127 on channels 1 and 2.
    for (int i = 0; i < vf::synth::ArpEngine::maxPending; ++i)
        engine.startNote(0, i % 128, 1.0f, 1 + i / 128, 100000, out);
    ASSERT_EQ(engine.pending.size(), 256u);
    ASSERT_EQ(out.size(), 256u);

    engine.startNote(5, 64, 1.0f, 3, 100000, out); // the queue is full: nothing at all
    EXPECT_EQ(out.size(), 256u);
    EXPECT_EQ(engine.pending.size(), 256u);

    // Note 64 on channel 2 is pending from i = 192, so its note-off goes out first and its entry
    // takes the new note, leaving the queue at 256.
    engine.startNote(6, 64, 1.0f, 2, 100000, out); // a re-strike frees its own entry first
    ASSERT_EQ(out.size(), 258u);
    EXPECT_FALSE(out[256].noteOn);
    EXPECT_TRUE(out[257].noteOn);
    EXPECT_EQ(engine.pending.size(), 256u);

    engine.startNote(7, 128, 1.0f, 3, 100000, out); // outside 0..127: ignored
    engine.startNote(7, -1, 1.0f, 3, 100000, out);
    EXPECT_EQ(out.size(), 258u);
}

TEST(ArpPatterns, EveryNoteOnGetsItsNoteOffWhenTheOutputIsFull)
{
    // A big chord at a fast rate into an output list far too small: notes that do not fit are
    // not started, and note-offs that do not fit wait for a later block.
    ArpSettings s = arpSettings(ArpMode::Arp, arpChord, 4);
    // Rate 0 is the fastest table entry, eight steps per quarter; at 999 beats per minute a step
    // lasts about 360 samples, so nearly every 256-sample block starts a CHORD step of 30 notes.
    s.rate = 0;
    s.gate = 1.0f;
    ArpRig rig(48000.0, 999.0);
    // Dropping the rig's 2048-event reserve before reserving seven leaves far less room than one
    // step's notes.
    rig.out.clear();
    rig.out.shrink_to_fit();
    rig.out.reserve(7);
    std::vector<NoteEvent> keys;
    for (int n = 30; n < 60; ++n)
        keys.push_back(keyOn(0, n));
    rig.run(48000, 256, s, keys);
    rig.run(256 * 64, 256, arpSettings(ArpMode::Off), {}); // switching off ends what still sounds

    // Counts how many times each (note, channel) pair is sounding: in event order it must stay at
    // 0 or 1 and end at 0, so every note-on has exactly one later note-off.
    std::map<std::pair<int, int>, int> sounding;
    for (const auto& e : rig.notes)
    {
        auto& count = sounding[{e.note, e.channel}];
        count += e.noteOn ? 1 : -1;
        ASSERT_GE(count, 0) << "note-off without a note-on";
        ASSERT_LE(count, 1) << "note started twice";
    }
    for (const auto& [key, count] : sounding)
        EXPECT_EQ(count, 0) << "note " << key.first << " hangs";
    // More than 100 note-ons shows that notes still started despite the tiny output list.
    EXPECT_GT(rig.noteOns().size(), 100u);
}
} // namespace
