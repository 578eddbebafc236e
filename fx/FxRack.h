#pragma once

#include "synth/ModulatedValue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

namespace vf::synth
{
/** The nine effect slots after the voices, in the user's order. Until the units arrive the rack
    passes its input through unchanged. */
class FxRack
{
public:
    static constexpr int numSlots = 9;

    explicit FxRack(juce::AudioProcessorValueTreeState& parameters);

    void prepare(double sampleRate);
    void reset();

    /** The control update, once per 32-sample block before the block's first process. */
    void update(const int32_t (&order)[numSlots], bool virenActive, float space, double tempo, double bars,
                const ModulatedValue* modulated, int modulatedCount);

    /** Processes n samples (offset + n <= 32) in place on the main pair and, where the second row
        runs, on the send pair. */
    void process(float* mainL, float* mainR, float* sendL, float* sendR, int n, int offset);
};
} // namespace vf::synth
