/*
 * Checks how an arpeggiator or sequencer phrase is rendered offline into tick-stamped note events,
 * written as a standard MIDI file and exported by the processor. renderArpPhrase takes the 16-step
 * table, the settings, the captured notes and a tempo; phraseLengthTicks gives the ticks of one
 * pass of the pattern. writePhraseMidiFile turns the events into a file that an independent
 * reader, readWithMido, reads back and compares with expectedMidoLines. PhraseFileTest writes into
 * a temporary home so each test can count the files beside its target, and PhraseExportTest feeds
 * the processor one block through a play head before exporting.
 */
#include "arp/PhraseExport.h"
#include "core/VirenFluxProcessor.h"
#include "platform/TempFolder.h"
#include "support/PhraseMidiReader.h"
#include "support/ProcessorFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using vf::synth::PhraseEvent;

namespace
{
using Steps = std::array<ArpStep, 16>;

// Settings with rate and length up front; rate 2 and length 16 give sixteen steps of 120 ticks,
// the grid most tests here rely on.
ArpSettings settingsFor(ArpMode mode, int pattern = 0, int rate = 2, int length = 16)
{
    ArpSettings s;
    s.mode = mode;
    s.pattern = pattern;
    s.rate = rate;
    s.length = length;
    return s;
}

// Captured notes at velocity 100 / 127, which the file reader shows as MIDI velocity 100.
std::vector<CapturedNote> chordOf(std::initializer_list<int> notes, int channel = 1)
{
    std::vector<CapturedNote> result;
    for (int n : notes)
        result.push_back({n, 100.0f / 127.0f, channel});
    return result;
}

// One text entry per event, streamed after a failed assertion so the whole render is visible.
juce::String describe(const std::vector<PhraseEvent>& events)
{
    juce::String text;
    for (const auto& e : events)
        text << (e.noteOn ? "on " : "off ") << e.tick << " " << e.note << "; ";
    return text;
}

TEST(PhraseRender, LengthIsOnePassOfThePattern)
{
    struct Case
    {
        int rate, length;
        int64_t ticks;
    };
    // These rows imply 480 ticks per quarter, split by the rate's steps per quarter: rate 3 has
    // 8/3, so steps of 180 ticks and 16 of them make 2880; rate 1 has 6, so 80 ticks times 5 makes
    // 400; length 40 yields the same 1920 as length 16.
    const Case cases[] = {{2, 16, 1920}, {3, 16, 2880}, {4, 16, 2560}, {0, 1, 60},
                          {8, 16, 7680}, {1, 5, 400},   {6, 3, 1080},  {2, 40, 1920}};
    for (const auto& c : cases)
        EXPECT_EQ(vf::synth::phraseLengthTicks(settingsFor(ArpMode::Arp, 0, c.rate, c.length)), c.ticks)
            << "rate " << c.rate << " length " << c.length;
}

TEST(PhraseRender, UpOverAChordAtTheDefaultRate)
{
    const auto events = vf::synth::renderArpPhrase(Steps{}, settingsFor(ArpMode::Arp), chordOf({64, 60, 67}), 120.0);
    // Sixteen steps, each a note-on followed by its note-off; UP sorts the keys, so 64, 60, 67
    // play 60, 64, 67 over and over, and the default gate ends each note 60 ticks into its
    // 120-tick step.
    ASSERT_EQ(events.size(), 32u) << describe(events);
    const int up[] = {60, 64, 67};
    for (int i = 0; i < 16; ++i)
    {
        const auto& on = events[(size_t) i * 2];
        const auto& off = events[(size_t) i * 2 + 1];
        EXPECT_TRUE(on.noteOn);
        EXPECT_EQ(on.tick, i * 120);
        EXPECT_EQ(on.note, up[i % 3]);
        EXPECT_FLOAT_EQ(on.velocity, 100.0f / 127.0f);
        EXPECT_FALSE(off.noteOn);
        EXPECT_EQ(off.tick, i * 120 + 60);
        EXPECT_EQ(off.note, on.note);
        EXPECT_EQ(off.velocity, 0.0f);
    }
}

TEST(PhraseRender, NoteOffsPrecedeNoteOnsAndNothingOutlastsThePhrase)
{
    // A full gate: each note ends on the next one's tick, the note-off first.
    ArpSettings full = settingsFor(ArpMode::Arp, 0, 2, 4);
    full.gate = 1.0f;
    // Four steps of one key at gate 1: each note-off shares its tick with the next note-on and
    // comes first, and the last ends at 480, the phrase's length.
    const auto legato = vf::synth::renderArpPhrase(Steps{}, full, chordOf({60}), 120.0);
    const std::vector<std::tuple<bool, int64_t>> legatoExpected = {
        {true, 0}, {false, 120}, {true, 120}, {false, 240}, {true, 240}, {false, 360}, {true, 360}, {false, 480}};
    std::vector<std::tuple<bool, int64_t>> got;
    for (const auto& e : legato)
        got.emplace_back(e.noteOn, e.tick);
    EXPECT_EQ(got, legatoExpected) << describe(legato);

    // The last step tied over the wrap: its note is cut at the phrase's end. Step 0 is the tie,
    // so the phrase's first step plays nothing.
    Steps steps{};
    steps[0].gate = vf::synth::gateTie;
    const auto tied = vf::synth::renderArpPhrase(steps, settingsFor(ArpMode::Arp, 0, 2, 4), chordOf({60}), 120.0);
    got.clear();
    for (const auto& e : tied)
        got.emplace_back(e.noteOn, e.tick);
    // Steps 1 to 3 play; step 3's note carries through the tie on step 0 after the wrap, so it
    // ends at 480 rather than at 420.
    const std::vector<std::tuple<bool, int64_t>> tiedExpected = {{true, 120},  {false, 180}, {true, 240},
                                                                 {false, 300}, {true, 360},  {false, 480}};
    EXPECT_EQ(got, tiedExpected) << describe(tied);
}

TEST(PhraseRender, NothingToPlayRendersNothing)
{
    Steps rests{};
    for (auto& s : rests)
        s.gate = vf::synth::gateRest;
    struct Case
    {
        const char* what;
        ArpSettings settings;
        std::vector<CapturedNote> notes;
        Steps steps;
    };
    // Each row lacks something to play: mode OFF, no captured notes, a SEQ table of rests, or a
    // single note of 128 outside 0..127.
    const Case cases[] = {
        {"mode OFF", settingsFor(ArpMode::Off), chordOf({60}), Steps{}},
        {"no notes", settingsFor(ArpMode::Arp), {}, Steps{}},
        {"only rests", settingsFor(ArpMode::Seq), chordOf({60}), rests},
        {"notes beyond the MIDI range", settingsFor(ArpMode::Arp), chordOf({128}), Steps{}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(vf::synth::renderArpPhrase(c.steps, c.settings, c.notes, 120.0).empty()) << c.what;
}

TEST(PhraseRender, TempoOutsideItsRangeRendersAt120)
{
    const auto reference =
        vf::synth::renderArpPhrase(Steps{}, settingsFor(ArpMode::Arp, 5), chordOf({60, 63, 67}), 120.0);
    // Zero, one, 1000, a negative tempo and NaN must all render the same ticks and notes as 120,
    // and phraseTempo must report 120 for each.
    for (const double tempo : {0.0, 1.0, 1000.0, -5.0, std::nan("")})
    {
        const auto events =
            vf::synth::renderArpPhrase(Steps{}, settingsFor(ArpMode::Arp, 5), chordOf({60, 63, 67}), tempo);
        ASSERT_EQ(events.size(), reference.size()) << tempo;
        for (size_t i = 0; i < events.size(); ++i)
            EXPECT_TRUE(events[i].tick == reference[i].tick && events[i].note == reference[i].note) << tempo;
        EXPECT_EQ(vf::synth::phraseTempo(tempo), 120.0);
    }
}

// Each test gets a fresh temporary home; the target sits alone in a folder created up front, so
// counting that folder's children shows whether a write left anything else behind.
class PhraseFileTest : public ::testing::Test
{
protected:
    vf::test::ScopedTemporaryHome home;
    juce::File target = home.folder().getChildFile("out").getChildFile("VIREN FLUX phrase.mid");

    PhraseFileTest() { target.getParentDirectory().createDirectory(); }
};

TEST_F(PhraseFileTest, FilesReadBackWithAnIndependentReader)
{
    ArpSettings seq = settingsFor(ArpMode::Seq, 0, 3, 7);
    seq.swing = 0.6f;
    seq.scale = 9;
    seq.gate = 0.3f;
    Steps seqSteps{};
    const int degrees[] = {0, 2, 4, 7, -3, 1, 5};
    for (int i = 0; i < 7; ++i)
    {
        seqSteps[(size_t) i].deg = degrees[i];
        seqSteps[(size_t) i].vel = 0.25f + 0.1f * (float) i;
    }
    seqSteps[3].gate = vf::synth::gateTie;
    seqSteps[5].gate = vf::synth::gateRest;
    seqSteps[6].oct = -1;

    ArpSettings chord = settingsFor(ArpMode::Arp, 6, 4, 5);
    chord.octaves = 2;
    ArpSettings random = settingsFor(ArpMode::Arp, 5, 0, 16);
    random.gate = 1.0f;

    struct Case
    {
        const char* what;
        ArpSettings settings;
        Steps steps;
        std::vector<CapturedNote> notes;
        double tempo;
        int microseconds;
    };
    // The microseconds column is one quarter at each tempo, 60,000,000 divided by the bpm and
    // rounded: 97.3 bpm gives 616649.5, written as 616650, and 174 bpm gives 344828.
    const Case cases[] = {
        {"UP, 1/16, 120 bpm", settingsFor(ArpMode::Arp), Steps{}, chordOf({60, 64, 67}), 120.0, 500000},
        {"CHORD over two octaves, 1/8T, channel 5", chord, Steps{}, chordOf({48, 55}, 5), 97.3, 616650},
        {"SEQ, 1/16D, swing, degrees, a tie and a rest", seq, seqSteps, chordOf({62}), 174.0, 344828},
        {"RANDOM at 1/32, full gate", random, Steps{}, chordOf({60, 62, 65, 69}), 60.0, 1000000},
    };
    for (const auto& c : cases)
    {
        const auto events = vf::synth::renderArpPhrase(c.steps, c.settings, c.notes, c.tempo);
        ASSERT_FALSE(events.empty()) << c.what;
        // Every case writes over the same target; the next test shows that a second write replaces
        // the first.
        ASSERT_TRUE(vf::synth::writePhraseMidiFile(events, c.tempo, target)) << c.what;
        EXPECT_EQ(vf::test::readWithMido(target), vf::test::expectedMidoLines(events, c.microseconds)) << c.what;
    }

    // The first case as numbers: notes every 120 ticks, 60 ticks long.
    const auto up = vf::synth::renderArpPhrase(Steps{}, settingsFor(ArpMode::Arp), chordOf({60, 64, 67}), 120.0);
    ASSERT_TRUE(vf::synth::writePhraseMidiFile(up, 120.0, target));
    const auto upLines = vf::test::readWithMido(target);
    // Step 15 plays 60 again because 15 % 3 is 0, and its note-off at 1800 + 60 also closes the
    // track at 1860.
    ASSERT_EQ(upLines.size(), 35); // header, tempo, 32 notes, end of track
    EXPECT_EQ(upLines[2], "on 0 60 100 1");
    EXPECT_EQ(upLines[3], "off 60 60 0 1");
    EXPECT_EQ(upLines[4], "on 120 64 100 1");
    EXPECT_EQ(upLines[33], "off 1860 60 0 1");
    EXPECT_EQ(upLines[34], "end 1860");

    // The track (after the 14-byte header and its own 8) starts with the tempo event at tick 0.
    juce::MemoryBlock bytes;
    ASSERT_TRUE(target.loadFileAsData(bytes));
    ASSERT_GT(bytes.getSize(), 29u);
    const uint8_t trackStart[] = {'M', 'T', 'r', 'k'};
    const uint8_t tempoEvent[] = {0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20};
    // Offset 22 is the 14-byte header plus the track chunk's tag and length, so the tempo event
    // must be the track's very first bytes.
    EXPECT_EQ(std::memcmp(bytes.begin() + 14, trackStart, sizeof(trackStart)), 0);
    EXPECT_EQ(std::memcmp(bytes.begin() + 22, tempoEvent, sizeof(tempoEvent)), 0);
}

TEST_F(PhraseFileTest, ASecondWriteReplacesTheFirstAndLeavesNothingBeside)
{
    const auto first = vf::synth::renderArpPhrase(Steps{}, settingsFor(ArpMode::Arp), chordOf({60, 64, 67}), 120.0);
    const auto second = vf::synth::renderArpPhrase(Steps{}, settingsFor(ArpMode::Arp, 1, 8, 3), chordOf({50}), 80.0);
    ASSERT_TRUE(vf::synth::writePhraseMidiFile(first, 120.0, target));
    // The second write must leave exactly the bytes phraseMidiFileBytes builds for the second
    // phrase, and the single child in the folder shows no temporary or backup file stays beside
    // it.
    ASSERT_TRUE(vf::synth::writePhraseMidiFile(second, 80.0, target));

    juce::MemoryBlock written;
    ASSERT_TRUE(target.loadFileAsData(written));
    EXPECT_EQ(written, vf::synth::phraseMidiFileBytes(second, 80.0));
    EXPECT_EQ(target.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

TEST_F(PhraseFileTest, AnEmptyFolderInTheWayIsReplacedAFullOneReportsFailure)
{
    const auto events = vf::synth::renderArpPhrase(Steps{}, settingsFor(ArpMode::Arp), chordOf({60}), 120.0);
    // An empty directory at the target path is replaced by the file and the write reports success.
    ASSERT_TRUE(target.createDirectory());
    ASSERT_TRUE(vf::synth::writePhraseMidiFile(events, 120.0, target));
    EXPECT_TRUE(target.existsAsFile());

    ASSERT_TRUE(target.deleteFile());
    // A directory holding a file makes the write fail; the folder and its file survive and nothing
    // else appears beside them.
    ASSERT_TRUE(target.getChildFile("keep.txt").create());
    EXPECT_FALSE(vf::synth::writePhraseMidiFile(events, 120.0, target));
    EXPECT_TRUE(target.getChildFile("keep.txt").existsAsFile());
    EXPECT_EQ(target.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

class PhraseExportTest : public vf::test::ProcessorFixture
{
protected:
    /** One block at the given host tempo with the given keys pressed. */
    void play(double tempo, std::initializer_list<int> keys)
    {
        // A play head that reports only a tempo; it lives on this stack frame, so the processor's
        // pointer is cleared again after the block.
        struct Head : juce::AudioPlayHead
        {
            double bpm = 120.0;
            juce::Optional<PositionInfo> getPosition() const override
            {
                PositionInfo info;
                info.setBpm(bpm);
                return info;
            }
        } head;
        head.bpm = tempo;
        processor.setPlayHead(&head);
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        // Note-ons on MIDI channel 2 at velocity 90, all at the block's start, so the single
        // 256-sample block sees every key.
        for (int k : keys)
            midi.addEvent(juce::MidiMessage::noteOn(2, k, (juce::uint8) 90), 0);
        processor.processBlock(buffer, midi);
        processor.setPlayHead(nullptr);
    }

    juce::File expectedFile() const { return vf::platform::temporaryFolder().getChildFile("VIREN FLUX phrase.mid"); }
};

TEST_F(PhraseExportTest, WritesTheCapturedPhraseAtTheLastBlocksTempo)
{
    // arp_mode 1 and arp_pattern 1 with keys 57, 60, 64 render a phrase that begins on the highest
    // key, 64.
    setPlain("arp_mode", 1.0f);
    setPlain("arp_pattern", 1.0f);
    play(90.0, {57, 60, 64});

    // The export goes to the platform's temporary folder, which lies under the fixture's temporary
    // home.
    const auto file = processor.exportPhraseMidiFile();
    ASSERT_EQ(file, expectedFile());
    EXPECT_TRUE(file.isAChildOf(home.folder()));

    // Rendering the processor's own step table, settings and captured notes at 90 bpm must match
    // the file, including the keys' channel 2 and a tempo of 60,000,000 / 90 rounded to 666667.
    const auto events = vf::synth::renderArpPhrase(processor.extraState.step, processor.readArpSettings(),
                                                   processor.getCapturedNotes(), 90.0);
    EXPECT_EQ(events.front().note, 64);
    EXPECT_EQ(events.front().channel, 2);
    EXPECT_EQ(vf::test::readWithMido(file), vf::test::expectedMidoLines(events, 666667));
}

TEST_F(PhraseExportTest, TheSequencerWithoutCapturedNotesPlaysMiddleC)
{
    setPlain("arp_mode", 2.0f);
    // No block has run, so there are no captured notes: the sequencer falls back to note 60 at
    // velocity 100 on channel 1, and the file's tempo of 500000 is a quarter at 120 bpm.
    const auto file = processor.exportPhraseMidiFile();
    ASSERT_EQ(file, expectedFile());
    const auto lines = vf::test::readWithMido(file);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1], "tempo 0 500000");
    EXPECT_EQ(lines[2], "on 0 60 100 1");
}

TEST_F(PhraseExportTest, NothingToPlayWritesNothingAndLeavesTheLastFile)
{
    setPlain("arp_mode", 1.0f);
    play(120.0, {60});
    // This first export writes the file whose bytes the failing exports below must leave
    // unchanged.
    const auto file = processor.exportPhraseMidiFile();
    ASSERT_TRUE(file.existsAsFile());
    juce::MemoryBlock before;
    ASSERT_TRUE(file.loadFileAsData(before));

    setPlain("arp_mode", 0.0f);
    // Mode 0 has nothing to play, so the export returns an empty File.
    EXPECT_EQ(processor.exportPhraseMidiFile(), juce::File());

    setPlain("arp_mode", 2.0f);
    for (auto& step : processor.extraState.step)
        step.gate = vf::synth::gateRest;
    EXPECT_EQ(processor.exportPhraseMidiFile(), juce::File());

    setPlain("arp_mode", 1.0f);
    // Clearing the captured count leaves the arpeggiator with no notes, although a key was played
    // earlier.
    processor.arp.capturedCount = 0;
    EXPECT_EQ(processor.exportPhraseMidiFile(), juce::File());

    juce::MemoryBlock after;
    ASSERT_TRUE(file.loadFileAsData(after));
    EXPECT_EQ(after, before);
}
} // namespace
