#pragma once

#include <functional>
#include <vector>

class VirenFluxProcessor;

namespace vf::bench
{
using SoundSetup = std::function<void(VirenFluxProcessor&)>;

/** A sound to break down, played as `notes` held notes. */
struct StageSound
{
    const char* name;
    int notes;
    SoundSetup setup;
};

/** Prints, for each sound, the nanoseconds per voice-sample of each stage of the render at
    48 kHz in blocks of 256: the voices' time split into oscillators, filter section and the rest
    of a voice by rendering the sound again with its filters off, then with its sources off too;
    modulation, VIREN and effects timed through the engine's stage clock; the rest (parameters,
    MIDI, output stage, limiter, UI snapshot, the clock itself) as what the stages leave of the
    whole (timed on other blocks, without the clock). Each figure is the best of `rounds` renders of `seconds` of
    audio. */
void printStageBreakdown(const std::vector<StageSound>& sounds, const SoundSetup& filtersOff,
                         const SoundSetup& sourcesOff, double seconds, int rounds);
} // namespace vf::bench
