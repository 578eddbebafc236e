#pragma once

#include "arp/ArpEngine.h"

#include <cstdint>
#include <vector>

namespace vf::test
{
// At 120 beats per minute and 48000 Hz a 1/16 step lasts 6000 samples.
inline constexpr int step16 = 6000;

/** An event of the engine's output on the absolute sample clock of a run. */
struct TimedNote
{
    int64_t sample;
    bool noteOn;
    int note;
    float velocity;
    int channel;
};

struct TimedXy
{
    int64_t sample;
    float x, y;
};

inline NoteEvent keyOn(int offset, int note, float velocity = 1.0f, int channel = 1)
{
    NoteEvent e;
    e.sampleOffset = offset;
    e.noteOn = true;
    e.note = note;
    e.velocity = velocity;
    e.channel = channel;
    return e;
}

inline NoteEvent keyOff(int offset, int note, int channel = 1)
{
    NoteEvent e = keyOn(offset, note, 0.0f, channel);
    e.noteOn = false;
    return e;
}

inline NoteEvent allOff(int offset)
{
    NoteEvent e = keyOn(offset, 123, 0.0f);
    e.noteOn = false;
    e.allNotesOff = true;
    return e;
}

inline ArpSettings arpSettings(ArpMode mode = ArpMode::Arp, int pattern = 0, int octaves = 1)
{
    ArpSettings s;
    s.mode = mode;
    s.pattern = pattern;
    s.octaves = octaves;
    return s;
}

/** Drives one engine block by block the way the processor does: the output lists are reserved
    as the processor reserves them and emptied before each block, and the transport is set
    before each call. */
class ArpRig
{
public:
    explicit ArpRig(double sampleRate = 48000.0, double tempo = 120.0)
    {
        out.reserve(2048);
        xy.reserve(256);
        engine.prepare(sampleRate);
        engine.tempo = tempo;
    }

    /** Host stopped from here on. */
    void stop() { playing = false; }

    /** Host playing from the given position; it then advances with the blocks. */
    void play(double position)
    {
        playing = true;
        hostPosition = position;
    }

    /** Runs `total` samples in blocks of `blockSize`, feeding the inputs (offsets on the run's
        absolute clock, `now`) that fall into each. */
    void run(int64_t total, int blockSize, const ArpSettings& settings, std::vector<NoteEvent> inputs = {})
    {
        const double bps = engine.tempo / 60.0 / engine.sampleRate;
        for (int64_t done = 0; done < total; done += blockSize)
        {
            const int n = (int) std::min<int64_t>(blockSize, total - done);
            block.clear();
            for (const auto& e : inputs)
                if (e.sampleOffset >= now && e.sampleOffset < now + n)
                {
                    block.push_back(e);
                    block.back().sampleOffset = (int) (e.sampleOffset - now);
                }
            runBlock(n, settings, block);
            if (playing)
                hostPosition += n * bps;
        }
    }

    /** One block with offsets inside it. */
    void runBlock(int n, const ArpSettings& settings, const std::vector<NoteEvent>& inputs)
    {
        engine.hostPlaying = playing;
        engine.hostPosition = hostPosition;
        out.clear();
        xy.clear();
        engine.processBlock(n, settings, inputs.data(), (int) inputs.size(), out, xy);
        for (const auto& e : out)
            notes.push_back({now + e.sampleOffset, e.noteOn, e.note, e.velocity, e.channel});
        for (const auto& e : xy)
            steps.push_back({now + e.sampleOffset, e.x, e.y});
        now += n;
    }

    std::vector<int> noteOns() const
    {
        std::vector<int> result;
        for (const auto& e : notes)
            if (e.noteOn)
                result.push_back(e.note);
        return result;
    }

    std::vector<int64_t> noteOnTimes() const
    {
        std::vector<int64_t> result;
        for (const auto& e : notes)
            if (e.noteOn)
                result.push_back(e.sample);
        return result;
    }

    /** How long the first note-on lasts until its note-off, -1 when it never ends. */
    int64_t firstNoteLength() const
    {
        for (size_t i = 0; i < notes.size(); ++i)
            if (notes[i].noteOn)
                for (size_t j = i + 1; j < notes.size(); ++j)
                    if (!notes[j].noteOn && notes[j].note == notes[i].note && notes[j].channel == notes[i].channel)
                        return notes[j].sample - notes[i].sample;
        return -1;
    }

    vf::synth::ArpEngine engine;
    std::vector<NoteEvent> out, block;
    std::vector<ArpXyEvent> xy;
    std::vector<TimedNote> notes;
    std::vector<TimedXy> steps;
    int64_t now = 0;
    bool playing = false;
    double hostPosition = 0.0;
};
} // namespace vf::test
