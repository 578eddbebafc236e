#pragma once

#include "fx/FxRack.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

namespace vf::test
{
/** The sample rate the effects' cases run at. */
inline constexpr double rate = 48000.0;

/** The effects parameters on a processor of their own, so the rack can bind them by id. */
class FxParameterHost
{
public:
    FxParameterHost();

    /** Sets a parameter by its plain value, as the host or the editor would. */
    void set(const juce::String& id, float plain);

private:
    // Any concrete processor can carry the parameter tree; a graph needs no subclass.
    juce::AudioProcessorGraph processor;

public:
    juce::AudioProcessorValueTreeState parameters;
};

/** Four equally long channels: the main pair and the VIREN send pair. */
struct StereoBuses
{
    explicit StereoBuses(size_t length = 0) : mainL(length), mainR(length), sendL(length), sendR(length) {}
    std::vector<float> mainL, mainR, sendL, sendR;
    size_t size() const { return mainL.size(); }
};

/** Drives a rack the way the engine does: an update at every 32-sample control block, and the
    audio in chunks that end at the next control block or the end of a host block. */
struct RackDriver
{
    vf::synth::FxRack& rack;
    int32_t order[vf::synth::FxRack::numSlots] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    bool viren = false;
    float space = 30.0f;
    double tempo = 120.0;
    const vf::dsp::ModulatedValue* modulated = nullptr;
    int modulatedCount = 0;
    int64_t position = 0;

    /** Processes the buses in place, from their start, in host blocks of the given size. */
    void run(StereoBuses& buses, int hostBlock);
    /** Processes `length` samples of the buses starting at `start`. */
    void run(StereoBuses& buses, size_t start, size_t length, int hostBlock);
};

/** White noise from a fixed seed, in -1..1. */
std::vector<float> whiteNoise(size_t length, uint32_t seed);
/** A sine of the given frequency and amplitude. */
std::vector<float> sine(size_t length, double frequency, double rate, double amplitude = 1.0);
} // namespace vf::test
