#pragma once

#include "core/ExtraState.h"
#include "core/NoteRecords.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vf::synth
{
/** The VIREN offset of one fired step, already scaled by the settings' XY amount. */
struct ArpXyEvent
{
    int sampleOffset = 0;
    float x = 0.0f;
    float y = 0.0f;
};

/** The arpeggiator and step sequencer. Until the stepping arrives it is idle: it keeps its
    inputs and settings but appends no events. */
class ArpEngine
{
public:
    static constexpr int maxCaptured = 32;

    ArpEngine();

    void prepare(double newSampleRate);

    /** Works through one block; only appends to the two output lists (the caller empties them). */
    void processBlock(int numSamples, const ArpSettings& newSettings, const NoteEvent* events, int numEvents,
                      std::vector<NoteEvent>& outNotes, std::vector<ArpXyEvent>& outXy);

    // Read by the editor on the message thread; written on the audio thread.
    std::atomic<int> currentStep{-1};
    // Captured note words (note bits 0-7, velocity 0..127 bits 8-15, channel bits 16-23), written
    // on the audio thread and read word by word on the message thread.
    std::array<std::atomic<uint32_t>, maxCaptured> captured{};
    std::atomic<int> capturedCount{0};

    // Copied in by the processor under its callback lock, so never half-written inside a block.
    std::array<ArpStep, ExtraState::numSteps> steps{};
    ArpSettings settings;

    double sampleRate = 48000.0;
    // Transport, written by the audio block before every processBlock.
    double tempo = 120.0;
    double hostPosition = 0.0;
    bool hostPlaying = false;
};
} // namespace vf::synth
