#pragma once

#include "arp/ArpEngine.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace vf::synth
{
/** One rendered note event of a phrase, in ticks from its start. */
struct PhraseEvent
{
    int64_t tick = 0;
    bool noteOn = false;
    int note = 0;
    float velocity = 0.0f; // 1/127..1 for note-ons, 0 for note-offs
    int channel = 1;
};

inline constexpr int phraseTicksPerQuarter = 480;

/** One pass of the step pattern in ticks: length steps at the settings' rate. */
int64_t phraseLengthTicks(const ArpSettings& settings) noexcept;

/** The tempo a phrase is rendered at: the given one inside (1, 1000), else 120. */
double phraseTempo(double tempo) noexcept;

/** Renders one pass of the pattern offline with a private engine, one sample per tick, driven by
    the given notes held from the start. Sorted by tick, note-offs before note-ons at one tick;
    empty when the mode is OFF or there are no notes. Allocates; message thread. */
std::vector<PhraseEvent> renderArpPhrase(const std::array<ArpStep, numArpSteps>& steps, const ArpSettings& settings,
                                         const std::vector<CapturedNote>& notes, double tempo);

/** The phrase as a format-1 Standard MIDI File of one track at 480 ticks per quarter note,
    starting with its tempo. */
juce::MemoryBlock phraseMidiFileBytes(const std::vector<PhraseEvent>& events, double tempo);

/** Writes the phrase beside target and then moves it over target, so a failed export never
    leaves a stale or half-written file posing as the new one. An empty folder standing at
    target is removed first. Returns whether target now holds the phrase. */
bool writePhraseMidiFile(const std::vector<PhraseEvent>& events, double tempo, const juce::File& target);

/** The file that the MIDI drag button offers: the phrase of the given steps, settings and captured
    notes (in capture order) at the host's tempo, written as "VIREN FLUX phrase.mid" in the
    temporary folder. In SEQ mode without captured notes the phrase is built on middle C. An empty
    File when nothing was written (nothing to play, or the write failed). Message thread. */
juce::File exportPhraseMidiFile(const std::array<ArpStep, numArpSteps>& steps, const ArpSettings& settings,
                                std::vector<CapturedNote> notes, double hostTempo);
} // namespace vf::synth
