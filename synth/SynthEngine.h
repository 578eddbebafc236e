#pragma once

#include "arp/ArpEngine.h"
#include "core/NoteRecords.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vf::synth
{
struct MipTable;

/** The 32-voice engine. For now it renders silence; it already takes every input the audio
    block hands it. */
class SynthEngine
{
public:
    explicit SynthEngine(juce::AudioProcessorValueTreeState& parameters);

    void prepare(double newSampleRate);
    void reset();
    void render(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** The engine's transport: tempo (120 when the host gives none or a value <= 0), position, playing. */
    void setHostPosition(double tempo, double beats, bool playing);

    /** The three oscillators' tables, swapped in by the processor under its callback lock. */
    void setMipTables(const MipTable* a, const MipTable* b, const MipTable* c);

    double sampleRate = 48000.0;

    // Transport and arpeggiator inputs, written by the audio block before every render.
    double bpm = 120.0;
    double hostBeats = 0.0;
    bool hostPlaying = false;
    bool arpActive = false;
    float arpXy[2] = {0.0f, 0.0f};
    const ArpXyEvent* arpXyEvents = nullptr;
    int arpXyEventCount = 0;
    const NoteEvent* heldNoteEvents = nullptr;
    int heldNoteEventCount = 0;

private:
    const MipTable* mipTables[3] = {nullptr, nullptr, nullptr};
};
} // namespace vf::synth
