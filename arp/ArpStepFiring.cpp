#include "arp/ArpEngine.h"

#include "arp/ArpScales.h"

#include <algorithm>
#include <cmath>

// What a fired step plays: its XY offset, rests and ties, the gate, the sequencer's scale
// degrees and the arpeggiator's patterns; and how one note is started and queued for its end.

namespace vf::synth
{
namespace
{
int positiveMod(int x, int n) noexcept
{
    return ((x % n) + n) % n;
}

// Brings a note into 0..127 by whole octaves.
int foldIntoMidiRange(int note) noexcept
{
    if (note > 127)
        note -= 12 * ((note - 127 + 11) / 12);
    else if (note < 0)
        note += 12 * ((-note + 11) / 12);
    return note;
}

bool lowerNoteFirst(const ArpHeldNote& a, const ArpHeldNote& b) noexcept
{
    return a.note != b.note ? a.note < b.note : a.arrival < b.arrival;
}

bool olderFirst(const ArpHeldNote& a, const ArpHeldNote& b) noexcept
{
    return a.arrival < b.arrival;
}
} // namespace

void ArpEngine::fireStep(int k, int offset, double t, double bps, double rate, std::vector<NoteEvent>& out,
                         std::vector<ArpXyEvent>& outXy)
{
    if (!anyNotesHeld())
        return;

    const int length = settings.length;
    const int g = positiveMod(k, length);
    currentStep.store(g, std::memory_order_relaxed);
    const ArpStep& step = steps[(size_t) g];

    if (outXy.size() < outXy.capacity())
        outXy.push_back({offset, settings.xyAmount * step.x, settings.xyAmount * step.y});

    if (step.gate == gateRest || step.gate == gateTie)
        return; // a tie lengthens the played step before it

    int ties = 0;
    while (ties < length - 1 && steps[(size_t) ((g + ties + 1) % length)].gate == gateTie)
        ++ties;

    int64_t due;
    if (ties == 0)
    {
        const int64_t gateSamples = (int64_t) std::llround((double) settings.gate / rate / bps);
        due = totalSamples + offset + std::max<int64_t>(1, gateSamples);
    }
    else
    {
        // Until the step after the last tie starts, swing included; the gate does not apply.
        due = totalSamples + (int64_t) std::ceil((stepStartBeat(k + ties + 1, rate) - t) / bps - 1e-7);
    }

    if (settings.mode == ArpMode::Seq)
        playSequencerStep(step, offset, due, out);
    else
        playArpeggioStep(step, offset, due, out);
}

const std::vector<ArpHeldNote>& ArpEngine::sortedSource(bool byArrival)
{
    const auto& source = settings.mode != ArpMode::Seq && settings.hold ? latched : held;
    sortScratch.assign(source.begin(), source.end());
    // Arrival numbers are unique, so both orders are strict and std::sort is deterministic.
    std::sort(sortScratch.begin(), sortScratch.end(), byArrival ? olderFirst : lowerNoteFirst);
    return sortScratch;
}

void ArpEngine::playSequencerStep(const ArpStep& step, int offset, int64_t due, std::vector<NoteEvent>& out)
{
    if (held.size() >= 2)
    {
        // Every key plays the degree from its own place in the scale; coinciding notes sound once.
        const auto& keys = sortedSource(false);
        const int root = settings.keyMode == 1 ? positiveMod(settings.key, 12) : positiveMod(keys.front().note, 12);
        std::array<bool, 128> struck{};
        for (const auto& key : keys)
        {
            const int note =
                foldIntoMidiRange(noteForScaleStepNearest(key.note, step.deg, settings.scale, root) + 12 * step.oct);
            if (struck[(size_t) note])
                continue;
            struck[(size_t) note] = true;
            startNote(offset, note, key.velocity * step.vel, key.channel, due, out);
        }
        return;
    }

    const auto newest = std::max_element(held.begin(), held.end(), olderFirst);
    const int note = foldIntoMidiRange(
        noteForScaleStep(newest->note, step.deg, settings.scale, settings.keyMode, settings.key) + 12 * step.oct);
    startNote(offset, note, newest->velocity * step.vel, newest->channel, due, out);
}

void ArpEngine::playArpeggioStep(const ArpStep& step, int offset, int64_t due, std::vector<NoteEvent>& out)
{
    const int pattern = settings.pattern;
    const auto& keys = sortedSource(pattern == arpAsPlayed);
    const int p = patternCounter;
    patternCounter = p == INT32_MAX ? 0 : p + 1;
    const int octaves = settings.octaves;

    if (pattern == arpChord)
    {
        // The whole chord climbs an octave per played step and wraps after the last one.
        const int shift = 12 * (p % octaves);
        for (const auto& key : keys)
            startNote(offset, key.note + shift, key.velocity * step.vel, key.channel, due, out);
        return;
    }

    noteList.clear();
    for (int j = 0; j < octaves; ++j)
        for (const auto& key : keys)
            if (key.note + 12 * j < 128 && noteList.size() < noteList.capacity())
                noteList.push_back({key.note + 12 * j, key.velocity, key.channel, key.arrival});

    const int w = (int) noteList.size();
    if (w == 0)
        return;

    int index = p % w;
    if (pattern == arpDown)
    {
        index = w - 1 - index;
    }
    else if (pattern == arpUpDown || pattern == arpDownUp)
    {
        const int period = w < 2 ? 1 : 2 * w - 2;
        index = p % period;
        if (index >= w)
            index = period - index;
        if (pattern == arpDownUp)
            index = w - 1 - index;
    }
    else if (pattern == arpRandom)
    {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        index = (int) (rng % (uint32_t) w);
    }

    const auto& entry = noteList[(size_t) index];
    startNote(offset, entry.note, entry.velocity * step.vel, entry.channel, due, out);
}

void ArpEngine::startNote(int offset, int note, float velocity, int channel, int64_t due, std::vector<NoteEvent>& out)
{
    if (note < 0 || note > 127)
        return;

    const auto sounding = std::find_if(pending.begin(), pending.end(),
                                       [&](const ArpPendingOff& p) { return p.note == note && p.channel == channel; });
    const bool restrike = sounding != pending.end();

    // A note is only started when its note-off can be queued (and both fit into the output):
    // a note-on without its note-off would hang.
    const size_t needed = restrike ? 2 : 1;
    if ((!restrike && pending.size() >= (size_t) maxPending) || out.capacity() - out.size() < needed)
        return;

    if (restrike) // a note still sounding is ended before it is struck again
    {
        emitOff(offset, note, channel, out);
        pending.erase(sounding);
    }

    NoteEvent on;
    on.sampleOffset = offset;
    on.noteOn = true;
    on.note = note;
    on.velocity = std::clamp(velocity, 1.0f / 127.0f, 1.0f);
    on.channel = channel;
    out.push_back(on);

    pending.push_back({note, channel, std::max(due, totalSamples + offset + 1)});
}
} // namespace vf::synth
