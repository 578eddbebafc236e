// The audio block's paths for a host at its edges (bypass, events at or past a block's end, calls of
// zero samples, more notes than the lists hold, more events than the buffers hold) run under the
// callback lock as the VST3 wrapper runs them: none may allocate or wait on a lock.
#include "LockDetector.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

#include <vector>

namespace
{
constexpr int edgeBlockSize = 512;

/** One call as a host makes it: its length, bypassed or not, and its MIDI. */
struct HostCall
{
    int numSamples = edgeBlockSize;
    bool bypassed = false;
    juce::MidiBuffer midi;
};

juce::MidiBuffer manyNotes(int count, int offStart, int numSamples)
{
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
        midi.addEvent(juce::MidiMessage::noteOn(1 + i / 128 % 16, i % 128, (juce::uint8) 100), i * offStart / count);
    for (int j = 0; j < count; ++j)
    {
        const int i = count - 1 - j;
        midi.addEvent(juce::MidiMessage::noteOff(1 + i / 128 % 16, i % 128),
                      offStart + j * (numSamples - offStart) / count);
    }
    return midi;
}

class HostEdgeRealtime : public vf::test::ProcessorFixture
{
protected:
    /** Plays the calls in order; the audio thread's allocations and lock waits over all of them. */
    std::pair<size_t, int64_t> run(std::vector<HostCall>& calls)
    {
        juce::AudioBuffer<float> buffer(2, edgeBlockSize);
        size_t allocations = 0;
        int64_t waits = 0;
        for (auto& call : calls)
        {
            buffer.setSize(2, call.numSamples, false, false, true);
            const juce::ScopedLock callbackLock(processor.getCallbackLock());
            vf::test::ScopedAllocationCounter allocationCounter;
            vf::test::ScopedLockCounter lockCounter;
            if (call.bypassed)
                processor.processBlockBypassed(buffer, call.midi);
            else
                processor.processBlock(buffer, call.midi);
            allocations += allocationCounter.count();
            waits += lockCounter.count();
        }
        return {allocations, waits};
    }
};

TEST_F(HostEdgeRealtime, EdgePathsNeitherAllocateNorWait)
{
    processor.prepareToPlay(48000.0, edgeBlockSize);
    for (const float mode : {0.0f, 1.0f})
    {
        SCOPED_TRACE(mode == 0.0f ? "arpeggiator off" : "arpeggiator on");
        setPlain("arp_mode", mode);

        std::vector<HostCall> calls;
        auto add = [&](int numSamples, bool bypassed, juce::MidiBuffer midi) {
            calls.push_back({numSamples, bypassed, std::move(midi)});
        };
        juce::MidiBuffer chord, release, late, controllers;
        for (const int note : {60, 64, 67})
        {
            chord.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
            release.addEvent(juce::MidiMessage::noteOff(1, note), 100);
            late.addEvent(juce::MidiMessage::noteOn(2, note, (juce::uint8) 90), edgeBlockSize);
            late.addEvent(juce::MidiMessage::noteOff(2, note), edgeBlockSize + 7);
        }
        controllers.addEvent(juce::MidiMessage::allNotesOff(1), 0);
        controllers.addEvent(juce::MidiMessage::allSoundOff(3), 0);

        add(edgeBlockSize, false, chord);
        add(edgeBlockSize, true, juce::MidiBuffer{});
        add(edgeBlockSize, true, release);
        add(edgeBlockSize, true, chord);
        add(0, true, chord);
        add(edgeBlockSize, false, juce::MidiBuffer{});
        add(0, false, chord);
        add(0, false, release);
        add(edgeBlockSize, false, late);
        add(edgeBlockSize, false, controllers);
        add(0, false, controllers);
        add(edgeBlockSize, false, manyNotes(2000, 256, edgeBlockSize));
        add(edgeBlockSize, true, manyNotes(2000, 256, edgeBlockSize));
        // More than the carried events and the block's copy hold: both end with every key released.
        add(0, false, manyNotes(2000, 0, 1));
        add(edgeBlockSize, false, manyNotes(4000, edgeBlockSize / 2, edgeBlockSize * 2));
        for (int i = 0; i < 8; ++i)
            add(edgeBlockSize, false, juce::MidiBuffer{});

        const auto [allocations, waits] = run(calls);
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(waits, 0);
    }
}
} // namespace
