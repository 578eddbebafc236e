#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace vf::synth
{
/** What the rack hands the VIREN delay every control block. */
struct VirenDelaySettings
{
    int32_t type = 0;
    bool sync = true;
    int32_t noteL = 4;
    float timeLMs = 375.0f;
    bool link = true;
    int32_t noteR = 4;
    float timeRMs = 375.0f;
    float level = 1.0f;
    float feedback = 0.3325f;
    int32_t moveMode = 0;
    float moveSpeed = 50.0f;
    float moveRadius = 70.0f;
    bool moveSync = false;
    int32_t moveNote = 2;
    double barPosition = -1.0;
    double bpm = 120.0;
};

/** The stereo echo of the VIREN delay slot. For now it adds nothing: the slot passes its input
    through until the echo lines arrive. */
class VirenDelay
{
public:
    void prepare(double rate);
    void reset() noexcept;
    void setParameters(const VirenDelaySettings& newSettings) noexcept;
    /** Adds the wet signal to output; input feeds the lines. */
    void process(juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input) noexcept;

    double sampleRate = 48000.0;
    VirenDelaySettings settings;
    // The MOVE position of the last sample, read by the engine on the audio thread.
    float moveX = 0.0f;
    float moveY = 0.0f;
};
} // namespace vf::synth
