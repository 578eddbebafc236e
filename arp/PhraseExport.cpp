/*
 * Renders the arpeggiator's phrase offline and saves it as a standard MIDI file. renderArpPhrase
 * drives a private ArpEngine whose sample rate makes one sample equal one tick. It presses the
 * captured notes at the start and plays them with the transport running, one quarter note per
 * block. collectBlock turns each block's output into tick-stamped events cut at the phrase length.
 * phraseMidiFileBytes encodes them after a tempo event, writePhraseMidiFile stores them through a
 * temporary file, and exportPhraseMidiFile chains these into a file in the temporary folder.
 */
#include "arp/PhraseExport.h"

#include "arp/ArpScales.h"
#include "arp/MidiNoteBytes.h"
#include "platform/TempFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vf::synth
{
namespace
{
// An open note awaiting its note-off; entries are appended in start order, so a search from the
// front finds the oldest.
struct OpenNote
{
    int note;
    int channel;
};

// Collects one block of the private engine's output as phrase events, pairing each note-off
// with the oldest open note of the same key; nothing sounds past the phrase's end.
void collectBlock(const std::vector<NoteEvent>& out, int64_t blockStart, int64_t length,
                  std::vector<PhraseEvent>& events, std::vector<OpenNote>& open)
{
    for (const auto& e : out)
    {
        const int64_t tick = blockStart + e.sampleOffset;
        if (e.noteOn)
        {
            // A note starting at or after the end is dropped; its later note-off then finds no
            // open entry and is skipped too.
            if (tick >= length)
                continue;
            events.push_back({tick, true, e.note, e.velocity, e.channel});
            open.push_back({e.note, e.channel});
            continue;
        }

        const auto it = std::find_if(open.begin(), open.end(),
                                     [&](const OpenNote& o) { return o.note == e.note && o.channel == e.channel; });
        if (it == open.end())
            continue;
        open.erase(it);
        // A note-off past the end is pulled back to the end.
        events.push_back({std::min(tick, length), false, e.note, 0.0f, e.channel});
    }
}
} // namespace

int64_t phraseLengthTicks(const ArpSettings& settings) noexcept
{
    const int length = std::clamp(settings.length, 1, 16);
    // Ticks per step times steps: with 4 steps per quarter (rate index 2) and length 16 this is 4
    // * phraseTicksPerQuarter, four quarter notes.
    return (int64_t) std::llround((double) phraseTicksPerQuarter / stepsPerQuarter(settings.rate) * length);
}

double phraseTempo(double tempo) noexcept
{
    return tempo > 1.0 && tempo < 1000.0 ? tempo : 120.0;
}

std::vector<PhraseEvent> renderArpPhrase(const std::array<ArpStep, numArpSteps>& steps, const ArpSettings& settings,
                                         const std::vector<CapturedNote>& notes, double tempo)
{
    std::vector<PhraseEvent> events;
    if (settings.mode == ArpMode::Off || notes.empty())
        return events;

    const double bpm = phraseTempo(tempo);
    ArpSettings s = settings;
    s.hold = false; // the notes stay held for the whole phrase

    // One sample of the private engine is one tick.
    auto engine = std::make_unique<ArpEngine>();
    // bpm / 60 quarters per second times phraseTicksPerQuarter ticks each makes a sample one tick;
    // 120 bpm gives 2 * phraseTicksPerQuarter samples per second.
    engine->prepare(bpm * phraseTicksPerQuarter / 60.0);
    engine->steps = steps;

    const int64_t length = phraseLengthTicks(s);

    std::vector<NoteEvent> input;
    input.reserve(notes.size());
    for (const auto& n : notes)
    {
        NoteEvent e;
        e.noteOn = true;
        e.note = n.note;
        e.velocity = n.velocity;
        e.channel = n.channel;
        input.push_back(e);
    }

    std::vector<NoteEvent> out;
    std::vector<ArpXyEvent> xy;
    out.reserve(2048);
    xy.reserve(256);
    std::vector<OpenNote> open;

    // Each block is one quarter note whose host position is its start in beats. The keys go in
    // only with the first block and are never released, and the last block may run past length.
    for (int64_t b = 0; b < length; b += phraseTicksPerQuarter)
    {
        engine->hostPlaying = true;
        engine->hostPosition = (double) b / phraseTicksPerQuarter;
        engine->tempo = bpm;
        out.clear();
        xy.clear();
        const bool first = b == 0;
        engine->processBlock(phraseTicksPerQuarter, s, first ? input.data() : nullptr, first ? (int) input.size() : 0,
                             out, xy);
        collectBlock(out, b, length, events, open);
    }

    // Notes still sounding at the end close at length.
    for (const auto& o : open)
        events.push_back({length, false, o.note, 0.0f, o.channel});

    // At equal ticks a note-off sorts before a note-on, so a restruck key ends before it starts
    // again; otherwise the collected order stays.
    std::stable_sort(events.begin(), events.end(),
                     [](const PhraseEvent& a, const PhraseEvent& b)
                     { return a.tick != b.tick ? a.tick < b.tick : (!a.noteOn && b.noteOn); });
    return events;
}

juce::MemoryBlock phraseMidiFileBytes(const std::vector<PhraseEvent>& events, double tempo)
{
    juce::MidiMessageSequence sequence;
    // 120 bpm gives 500000 microseconds per quarter.
    const double microsecondsPerQuarter = std::nearbyint(60000000.0 / phraseTempo(tempo)); // halves to even
    sequence.addEvent(juce::MidiMessage::tempoMetaEvent((int) microsecondsPerQuarter), 0.0);
    for (const auto& e : events)
    {
        const auto bytes = midiNoteBytes(e.noteOn, e.note, e.velocity, e.channel);
        sequence.addEvent(juce::MidiMessage(bytes[0], bytes[1], bytes[2], (double) e.tick));
    }
    sequence.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote(phraseTicksPerQuarter);
    file.addTrack(sequence);

    juce::MemoryBlock bytes;
    juce::MemoryOutputStream stream(bytes, false);
    // A failed write returns an empty block, which writePhraseMidiFile treats as failure.
    if (!file.writeTo(stream, 1))
        return {};
    stream.flush();
    return bytes;
}

bool writePhraseMidiFile(const std::vector<PhraseEvent>& events, double tempo, const juce::File& target)
{
    if (target == juce::File())
        return false;

    const auto bytes = phraseMidiFileBytes(events, tempo);
    if (bytes.isEmpty())
        return false;

    // Only an empty folder in the way goes. A full one is refused here, whatever the system's
    // replace call would do with it (Windows' ReplaceFile does not refuse as a rename does).
    if (target.isDirectory() && (!target.deleteFile() || target.isDirectory()))
        return false;

    // The bytes go to a temporary file first; the inner scope closes its stream before the
    // temporary file replaces the target.
    juce::TemporaryFile temp(target);
    {
        juce::FileOutputStream stream(temp.getFile(), 16384);
        if (!stream.openedOk() || !stream.write(bytes.getData(), bytes.getSize()))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

juce::File exportPhraseMidiFile(const std::array<ArpStep, numArpSteps>& steps, const ArpSettings& settings,
                                std::vector<CapturedNote> notes, double hostTempo)
{
    if (settings.mode == ArpMode::Seq && notes.empty()) // the sequencer's phrase is then built on middle C
        notes.push_back({60, 100.0f / 127.0f, 1});

    const double tempo = phraseTempo(hostTempo);
    const auto events = renderArpPhrase(steps, settings, notes, tempo);
    if (events.empty())
        return {};

    const auto folder = vf::platform::temporaryFolder();
    if (folder == juce::File())
        return {};
    const auto target = folder.getChildFile("VIREN FLUX phrase.mid");
    // Any failure here, like an empty phrase above, returns a default File.
    return writePhraseMidiFile(events, tempo, target) ? target : juce::File();
}
} // namespace vf::synth
