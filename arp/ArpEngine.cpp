#include "arp/ArpEngine.h"

#include "arp/ArpScales.h"

#include <algorithm>
#include <cmath>

// The arpeggiator's clock: transport, swing, held and latched keys, the capture words and the
// order of events inside a block. What a step plays lives in ArpStepFiring.cpp.

namespace vf::synth
{
namespace
{
constexpr double defaultSampleRate = 48000.0;
constexpr double defaultTempo = 120.0;
// Steps are counted in an int: positions whose step index would pass this bound (or that are
// not numbers at all) are no usable grid.
constexpr double gridLimit = 1 << 30;

bool onGrid(double position, double stepsPerQuarterNote) noexcept
{
    return std::abs(position * stepsPerQuarterNote) < gridLimit;
}

void removeKey(std::vector<ArpHeldNote>& list, int note, int channel) noexcept
{
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const ArpHeldNote& h) { return h.note == note && h.channel == channel; });
    if (it != list.end())
        list.erase(it);
}

uint32_t capturedVelocity(float velocity) noexcept
{
    const long v = std::lround((double) velocity * 127.0); // halves away from zero
    return (uint32_t) (v < 1 ? 1 : v > 127 ? 127 : v);
}
} // namespace

ArpEngine::ArpEngine()
{
    for (auto& word : captured)
        word.store(0, std::memory_order_relaxed);
    held.reserve(maxHeld);
    latched.reserve(maxHeld);
    sortScratch.reserve(maxHeld);
    noteList.reserve(maxNoteList);
    pending.reserve(maxPending);
}

void ArpEngine::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : defaultSampleRate;
    held.clear();
    latched.clear();
    pending.clear();
    running = false;
    needResync = true;
    totalSamples = 0;
    stepCounter = 0;
    patternCounter = 0;
    arrivalCounter = 0;
    beat = 0.0;
    expectedHostPosition = 0.0;
    wasPlaying = false;
    lastRate = -1;
    lastMode.reset();
    rng = seed;
    currentStep.store(-1, std::memory_order_relaxed);
}

bool ArpEngine::anyNotesHeld() const noexcept
{
    if (settings.mode == ArpMode::Seq)
        return !held.empty();
    return settings.hold ? !latched.empty() : !held.empty();
}

double ArpEngine::stepStartBeat(int k, double stepsPerQuarterNote) const noexcept
{
    const double s = (k & 1) != 0 ? (double) settings.swing / 3.0 : 0.0;
    return ((double) k + s) / stepsPerQuarterNote;
}

void ArpEngine::resyncStepCounter(double position, double stepsPerQuarterNote) noexcept
{
    // A position off the grid (see processBlock, which then fires no steps) starts from 0.
    if (!onGrid(position, stepsPerQuarterNote))
        position = 0.0;

    int j = (int) std::floor(position * stepsPerQuarterNote);
    while (stepStartBeat(j, stepsPerQuarterNote) < position - 1e-9)
        ++j;
    stepCounter = j - 1;
}

void ArpEngine::emitOff(int offset, int note, int channel, std::vector<NoteEvent>& out) const
{
    NoteEvent off;
    off.sampleOffset = offset;
    off.noteOn = false;
    off.note = note;
    off.velocity = 0.0f;
    off.channel = channel;
    out.push_back(off);
}

void ArpEngine::allNotesOff(int offset, std::vector<NoteEvent>& out)
{
    // Whatever does not fit into the output stays queued and falls due in a later block.
    const size_t room = out.capacity() - out.size();
    const size_t count = std::min(room, pending.size());
    for (size_t i = 0; i < count; ++i)
        emitOff(offset, pending[i].note, pending[i].channel, out);
    pending.erase(pending.begin(), pending.begin() + (std::ptrdiff_t) count);
}

void ArpEngine::processBlock(int numSamples, const ArpSettings& newSettings, const NoteEvent* events, int numEvents,
                             std::vector<NoteEvent>& outNotes, std::vector<ArpXyEvent>& outXy)
{
    if (numSamples <= 0)
        return;
    if (events == nullptr)
        numEvents = 0;

    settings = newSettings;
    settings.length = std::clamp(settings.length, 1, 16);
    settings.octaves = std::clamp(settings.octaves, 1, 4);
    const ArpMode mode = settings.mode;
    // The caller passes a tempo inside (1, 1000); anything else would stall or race the clock.
    const double bpm = tempo > 1.0 && tempo < 1000.0 ? tempo : defaultTempo;
    const double bps = bpm / 60.0 / sampleRate;

    if (!lastMode)
        lastMode = mode;

    if (mode != *lastMode)
    {
        allNotesOff(0, outNotes);
        if (*lastMode == ArpMode::Off) // these keys reached the synth directly while the arpeggiator was off
            for (const auto& h : held)
                if (outNotes.size() < outNotes.capacity())
                    emitOff(0, h.note, h.channel, outNotes);

        latched.clear();
        if (settings.hold)
            latched.assign(held.begin(), held.end());

        lastMode = mode;
        patternCounter = 0;
        running = false;
        needResync = true;
        if (!hostPlaying && mode != ArpMode::Off && anyNotesHeld())
        {
            stepCounter = -1;
            running = true;
            beat = 0.0;
        }
    }

    if (!settings.hold)
        latched.clear();

    double t;
    if (hostPlaying)
    {
        t = hostPosition;
        if (!wasPlaying || std::abs(hostPosition - expectedHostPosition) > 1.5 * bps)
        {
            if (mode != ArpMode::Off)
                allNotesOff(0, outNotes);
            needResync = true;
        }
        running = true;
    }
    else
    {
        if (wasPlaying)
        {
            if (mode != ArpMode::Off)
                allNotesOff(0, outNotes);
            running = false;
            if (anyNotesHeld())
            {
                stepCounter = -1;
                running = true;
                beat = 0.0;
            }
        }
        t = beat;
    }
    wasPlaying = hostPlaying;

    const double rate = stepsPerQuarter(settings.rate);
    if (settings.rate != lastRate)
    {
        lastRate = settings.rate;
        resyncStepCounter(t, rate);
    }
    else if (needResync)
    {
        resyncStepCounter(t, rate);
    }
    needResync = false;

    // At one offset: due note-offs first, then input events, then the step, which thus already
    // hears a key pressed at the same sample.
    int i = 0;
    for (;;)
    {
        // A full output keeps the note-offs queued for a later block rather than losing them.
        // Only such leftovers can be queued while the mode is OFF (switching off flushes the
        // queue), and they still have to come out.
        const bool roomForOff = outNotes.size() < outNotes.capacity();
        const int offIndex = roomForOff ? nextDueOff(numSamples) : -1;
        const int offOffset = offIndex >= 0
                                  ? (int) std::max<int64_t>(0, pending[(size_t) offIndex].dueSample - totalSamples)
                                  : numSamples;
        const int inOffset = i < numEvents ? std::clamp(events[i].sampleOffset, 0, numSamples - 1) : numSamples;
        const bool stepping = mode != ArpMode::Off && running && onGrid(t, rate);
        const int stepOffset = stepping ? nextStepOffset(numSamples, t, bps, rate) : numSamples;

        if (offIndex >= 0 && offOffset <= inOffset && offOffset <= stepOffset)
        {
            const ArpPendingOff off = pending[(size_t) offIndex];
            emitOff(offOffset, off.note, off.channel, outNotes);
            pending.erase(pending.begin() + offIndex);
        }
        else if (inOffset < numSamples && inOffset <= stepOffset)
        {
            handleInput(events[i], inOffset, t, bps, rate, outNotes);
            ++i;
        }
        else if (stepOffset < numSamples)
        {
            ++stepCounter;
            fireStep(stepCounter, stepOffset, t, bps, rate, outNotes, outXy);
        }
        else
        {
            break;
        }
    }

    totalSamples += numSamples;
    if (!hostPlaying)
        beat = t + numSamples * bps;
    expectedHostPosition = hostPosition + numSamples * bps;
    if (mode == ArpMode::Off || !anyNotesHeld())
        currentStep.store(-1, std::memory_order_relaxed);
}

int ArpEngine::nextDueOff(int numSamples) const noexcept
{
    int best = -1;
    int64_t bestOffset = numSamples;
    for (size_t j = 0; j < pending.size(); ++j)
    {
        const int64_t o = std::max<int64_t>(0, pending[j].dueSample - totalSamples);
        if (o < bestOffset)
        {
            best = (int) j;
            bestOffset = o;
        }
    }
    return best;
}

int ArpEngine::nextStepOffset(int numSamples, double t, double bps, double rate) const noexcept
{
    // The 1e-7 keeps a step that lands exactly on a sample from slipping one sample late.
    const double d = std::ceil((stepStartBeat(stepCounter + 1, rate) - t) / bps - 1e-7);
    if (d < 0.0)
        return 0;
    return d < (double) numSamples ? (int) d : numSamples;
}

void ArpEngine::handleInput(const NoteEvent& e, int offset, double& t, double bps, double rate,
                            std::vector<NoteEvent>& out)
{
    const ArpMode mode = settings.mode;
    if (e.allNotesOff)
    {
        held.clear();
        latched.clear();
        if (mode != ArpMode::Off)
            allNotesOff(offset, out);
        if (!hostPlaying)
            running = false;
    }
    else if (!e.noteOn || e.velocity <= 0.0f)
    {
        removeKey(held, e.note, e.channel);
        // The last key up stops free running; queued note-offs still fall due later.
        if (mode != ArpMode::Off && !hostPlaying && !anyNotesHeld())
            running = false;
    }
    else
    {
        pressKey(e, offset, t, bps, rate);
    }
}

void ArpEngine::pressKey(const NoteEvent& e, int offset, double& t, double bps, double rate)
{
    const ArpMode mode = settings.mode;
    const bool wasAny = anyNotesHeld();
    const bool heldWasEmpty = held.empty();

    removeKey(held, e.note, e.channel);
    const bool added = held.size() < (size_t) maxHeld;
    if (added)
        held.push_back({e.note, e.velocity, e.channel, ++arrivalCounter});

    if (settings.hold && mode == ArpMode::Arp)
    {
        if (heldWasEmpty) // a new chord replaces the latched one
            latched.clear();
        removeKey(latched, e.note, e.channel);
        if (added && latched.size() < (size_t) maxHeld)
            latched.push_back(held.back());
    }

    if (mode != ArpMode::Off && !wasAny)
    {
        patternCounter = 0;
        if (!hostPlaying) // free running restarts at this key, so its first step falls right here
        {
            t = beat = -offset * bps;
            resyncStepCounter(0.0, rate);
            running = true;
        }
    }

    capture(e, heldWasEmpty);
}

void ArpEngine::capture(const NoteEvent& e, bool restart) noexcept
{
    const int slot = restart ? 0 : capturedCount.load(std::memory_order_relaxed);
    if (slot >= maxCaptured)
        return;
    const uint32_t word =
        ((uint32_t) e.note & 0xffu) | capturedVelocity(e.velocity) << 8 | ((uint32_t) e.channel & 0xffu) << 16;
    captured[(size_t) slot].store(word, std::memory_order_relaxed);
    capturedCount.store(slot + 1, std::memory_order_relaxed);
}
} // namespace vf::synth
