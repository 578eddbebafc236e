// The rules behind the host edge tests of the built plug-in, case by case: a full note list, a
// full MIDI buffer, events carried past a block's end, the MIDI of a bypassed block.
#include "core/AudioBlockMidi.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<uint8_t>;

std::vector<std::pair<int, Bytes>> messagesOf(const juce::MidiBuffer& b)
{
    std::vector<std::pair<int, Bytes>> result;
    for (const auto m : b)
        result.emplace_back(m.samplePosition, Bytes(m.data, m.data + m.numBytes));
    return result;
}

int pressesIn(const std::vector<NoteEvent>& notes)
{
    return (int) std::count_if(notes.begin(), notes.end(), [](const NoteEvent& e) { return e.noteOn; });
}

TEST(HostMidiEdge, AFullNoteListNeverLosesARelease)
{
    struct Case
    {
        const char* what;
        juce::MidiMessage late; // arrives at offset 300, once 1024 presses fill the list
        bool keyDownBefore;     // the arpeggiator held the key before the block
        int presses;            // presses left in the list
        bool endsWithAllOff;
    };
    const Case cases[] = {
        {"a release takes its key's press", juce::MidiMessage::noteOff(1, 5), false, 1023, false},
        {"so does a note-on of velocity 0", juce::MidiMessage::noteOn(1, 5, (juce::uint8) 0), false, 1023, false},
        {"a release of a key that is up is not needed", juce::MidiMessage::noteOff(9, 5), false, 1024, false},
        {"a release of a key held before ends the block released", juce::MidiMessage::noteOff(9, 5), true, 1023, true},
        {"all notes off ends the block released", juce::MidiMessage::allNotesOff(3), false, 1023, true},
        {"all sound off too", juce::MidiMessage::allSoundOff(3), false, 1023, true},
        {"a press past the capacity is left out", juce::MidiMessage::noteOn(9, 5, (juce::uint8) 100), false, 1024,
         false},
    };
    for (const auto& c : cases)
    {
        juce::MidiBuffer host;
        for (int i = 0; i < vf::core::maxHostNotes; ++i) // keys 0..127 on channels 1..8
            host.addEvent(juce::MidiMessage::noteOn(1 + i / 128, i % 128, (juce::uint8) 100), i / 8);
        host.addEvent(c.late, 300);
        std::vector<vf::synth::ArpHeldNote> keysDown;
        if (c.keyDownBefore)
            keysDown.push_back({5, 0.5f, 9, 1});
        std::vector<NoteEvent> notes;
        notes.reserve(vf::core::maxHostNotes);

        vf::core::collectHostNotes(host, notes, keysDown);
        ASSERT_EQ(notes.size(), (size_t) vf::core::maxHostNotes) << c.what;
        EXPECT_EQ(pressesIn(notes), c.presses) << c.what;
        EXPECT_EQ(notes.back().allNotesOff, c.endsWithAllOff) << c.what;
        EXPECT_TRUE(std::is_sorted(notes.begin(), notes.end(),
                                   [](const NoteEvent& a, const NoteEvent& b)
                                   { return a.sampleOffset < b.sampleOffset; }))
            << c.what;
        if (c.presses == 1023 && !c.endsWithAllOff)
        {
            EXPECT_EQ(notes.back().sampleOffset, 300) << c.what;
            EXPECT_FALSE(notes.back().noteOn) << c.what;
            EXPECT_EQ(notes.back().note, 5) << c.what;
        }
    }
}

TEST(HostMidiEdge, AFullBufferEndsWithAllNotesOffInPlaceOfAReleaseLeftOut)
{
    const Bytes on = {0x90, 60, 100}, off = {0x80, 60, 0}, bend = {0xe0, 0, 64};
    // Room for three events of 9 bytes and the all-notes-off kept in reserve.
    constexpr int capacity = 4 * 9;
    juce::MidiBuffer out;
    out.ensureSize(capacity);
    vf::core::BoundedMidiWriter writer(out, capacity);
    for (int i = 0; i < 3; ++i)
        writer.add(on.data(), 3, i);
    writer.add(bend.data(), 3, 10);
    writer.add(off.data(), 3, 20);
    writer.add(off.data(), 3, 30);
    writer.finish();
    const std::vector<std::pair<int, Bytes>> expected = {{0, on}, {1, on}, {2, on}, {20, {0xb0, 123, 0}}};
    EXPECT_EQ(messagesOf(out), expected);
    EXPECT_LE(out.data.size(), capacity);
}

TEST(HostMidiEdge, LateEventsPlayAtTheNextBlocksStartAndBypassDropsOnlyPresses)
{
    vf::core::HostMidiTiming timing;
    const Bytes on = {0x90, 60, 100}, off = {0x80, 61, 0}, bend = {0xe0, 0, 64}, allOff = {0xb0, 123, 0};
    auto bufferOf = [](const std::vector<std::pair<int, Bytes>>& messages)
    {
        juce::MidiBuffer b;
        for (const auto& [position, bytes] : messages)
            b.addEvent(bytes.data(), (int) bytes.size(), position);
        return b;
    };

    // Nothing late: the host's own buffer plays, untouched.
    auto host = bufferOf({{0, on}, {63, off}});
    EXPECT_EQ(&timing.forBlock(host, 64, false), &host);

    // At the end of a block and past it: carried to the next block's first sample.
    host = bufferOf({{10, on}, {64, off}, {70, bend}});
    using List = std::vector<std::pair<int, Bytes>>;
    EXPECT_EQ(messagesOf(timing.forBlock(host, 64, false)), (List{{10, on}}));
    // A call of zero samples adds its events to those carried.
    timing.carry(bufferOf({{0, allOff}}), false);
    host = bufferOf({{5, on}});
    EXPECT_EQ(messagesOf(timing.forBlock(host, 64, false)), (List{{0, off}, {0, bend}, {0, allOff}, {5, on}}));

    // Bypassed: every press is left out, the carried ones too; all else plays or is carried.
    timing.carry(bufferOf({{0, on}, {0, off}}), true);
    timing.carry(bufferOf({{0, on}}), false);
    host = bufferOf({{1, on}, {2, bend}, {64, on}, {64, off}});
    EXPECT_EQ(messagesOf(timing.forBlock(host, 64, true)), (List{{0, off}, {2, bend}}));
    host = juce::MidiBuffer{};
    EXPECT_EQ(messagesOf(timing.forBlock(host, 64, false)), (List{{0, off}}));
}
} // namespace
