// Whatever a session can hand the phrase export: any settings the parameters give, any steps a
// state or preset restored, up to 32 captured notes and any tempo the host reported. The render
// must neither crash nor write a clip with a hanging or doubled note, an event outside the
// phrase, or a file that does not read back.
#include "FuzzSupport.h"

#include "arp/PhraseExport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <map>
#include <utility>

namespace
{
using vf::synth::PhraseEvent;

// The ranges the parameter reader clamps the twelve settings into.
ArpSettings settingsFrom(FuzzedDataProvider& in)
{
    ArpSettings s;
    s.mode = arpModeOfChoice(in.ConsumeIntegralInRange(0, 2));
    s.rate = in.ConsumeIntegralInRange(0, 8);
    s.gate = in.ConsumeFloatingPointInRange(0.01f, 1.0f);
    s.swing = in.ConsumeFloatingPointInRange(0.0f, 1.0f);
    s.length = in.ConsumeIntegralInRange(1, 16);
    s.pattern = in.ConsumeIntegralInRange(0, 6);
    s.octaves = in.ConsumeIntegralInRange(1, 4);
    s.hold = in.ConsumeBool();
    s.xyAmount = in.ConsumeFloatingPointInRange(0.0f, 1.0f);
    s.scale = in.ConsumeIntegralInRange(0, 11);
    s.keyMode = in.ConsumeIntegralInRange(0, 1);
    s.key = in.ConsumeIntegralInRange(0, 11);
    return s;
}

// The ranges the extra state reader clamps a step into.
ArpStep stepFrom(FuzzedDataProvider& in)
{
    ArpStep step;
    step.gate = in.ConsumeIntegralInRange(0, 2);
    step.vel = in.ConsumeFloatingPointInRange(0.01f, 1.0f);
    step.x = in.ConsumeFloatingPointInRange(-1.0f, 1.0f);
    step.y = in.ConsumeFloatingPointInRange(-1.0f, 1.0f);
    step.deg = in.ConsumeIntegralInRange(-7, 14);
    step.oct = in.ConsumeIntegralInRange(-1, 1);
    return step;
}

// Notes as the live engine captures them from host MIDI.
std::vector<CapturedNote> notesFrom(FuzzedDataProvider& in)
{
    std::vector<CapturedNote> notes((size_t) in.ConsumeIntegralInRange(0, 32));
    for (auto& n : notes)
    {
        n.note = in.ConsumeIntegralInRange(0, 127);
        n.velocity = (float) in.ConsumeIntegralInRange(1, 127) / 127.0f;
        n.channel = in.ConsumeIntegralInRange(1, 16);
    }
    return notes;
}

// Sorted, inside the phrase, and every key alternating on and off from an on to an off.
void checkEvents(const std::vector<PhraseEvent>& events, int64_t length)
{
    std::map<std::pair<int, int>, bool> sounding;
    const PhraseEvent* previous = nullptr;
    for (const auto& e : events)
    {
        VF_FUZZ_CHECK(e.tick >= 0 && e.tick <= length);
        VF_FUZZ_CHECK(e.note >= 0 && e.note <= 127 && e.channel >= 1 && e.channel <= 16);
        if (previous != nullptr)
            VF_FUZZ_CHECK(previous->tick < e.tick || (previous->tick == e.tick && (!previous->noteOn || e.noteOn)));
        previous = &e;

        auto& on = sounding[{e.note, e.channel}];
        VF_FUZZ_CHECK(on != e.noteOn);
        on = e.noteOn;
        if (e.noteOn)
            VF_FUZZ_CHECK(e.tick < length && e.velocity >= 1.0f / 127.0f && e.velocity <= 1.0f);
        else
            VF_FUZZ_CHECK(e.velocity == 0.0f);
    }
    for (const auto& [key, on] : sounding)
        VF_FUZZ_CHECK(!on);
}

// The file reads back as one track at 480 ticks per quarter note holding every note.
void checkFile(const juce::MemoryBlock& bytes, const std::vector<PhraseEvent>& events)
{
    VF_FUZZ_CHECK(!bytes.isEmpty());
    juce::MemoryInputStream stream(bytes, false);
    juce::MidiFile file;
    VF_FUZZ_CHECK(file.readFrom(stream, false));
    VF_FUZZ_CHECK(file.getNumTracks() == 1 && file.getTimeFormat() == vf::synth::phraseTicksPerQuarter);

    const auto& track = *file.getTrack(0);
    VF_FUZZ_CHECK(track.getNumEvents() > 0 && track.getEventPointer(0)->message.isTempoMetaEvent());
    int noteEvents = 0;
    for (const auto* holder : track)
        if (holder->message.isNoteOnOrOff())
            ++noteEvents;
    VF_FUZZ_CHECK(noteEvents == (int) events.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vf::fuzz::initialiseProcess();
    FuzzedDataProvider in(data, size);

    // Either any bit pattern a host may report (NaN, infinities, denormals) or a plausible tempo.
    double tempo = 120.0;
    if (in.ConsumeBool())
    {
        const auto bits = in.ConsumeIntegral<uint64_t>();
        std::memcpy(&tempo, &bits, sizeof tempo);
    }
    else
    {
        tempo = in.ConsumeFloatingPointInRange(-10.0, 1100.0);
    }
    const ArpSettings settings = settingsFrom(in);
    std::array<ArpStep, numArpSteps> steps;
    for (auto& step : steps)
        step = stepFrom(in);
    const auto notes = notesFrom(in);

    const auto events = vf::synth::renderArpPhrase(steps, settings, notes, tempo);
    if (settings.mode == ArpMode::Off || notes.empty())
        VF_FUZZ_CHECK(events.empty());
    checkEvents(events, vf::synth::phraseLengthTicks(settings));
    if (!events.empty())
        checkFile(vf::synth::phraseMidiFileBytes(events, tempo), events);
    return 0;
}
