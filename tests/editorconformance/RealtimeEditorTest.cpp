// The audio thread while the editor is open and used: knob drags, table steps, preset loads and
// state restores on the message thread must never make it allocate or wait on a lock. How long
// the message thread holds the callback lock meanwhile is reported (never asserted).

#include "core/VirenFluxProcessor.h"
#include "realtime/LockDetector.h"
#include "support/AllocationCounter.h"
#include "support/UiTestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace vf::test
{
namespace
{
constexpr int blockSize = 256;

/** The host's audio thread: each block under the callback lock, counting allocations and
    blocking waits inside processBlock; chords of up to 32 notes. */
class CountingAudioThread
{
public:
    explicit CountingAudioThread(VirenFluxProcessor& p) : processor(p), buffer(2, blockSize)
    {
        midi.ensureSize(8192);
        thread = std::thread([this] { run(); });
    }
    ~CountingAudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    int64_t blocks() const noexcept { return rendered.load(); }

    // Read after stop().
    size_t allocations = 0;
    int64_t lockWaits = 0;

private:
    void run()
    {
        LockHoldTimer::exclude();
        for (int64_t block = 0; running; ++block)
        {
            midi.clear();
            const int phase = (int) (block % 16);
            for (int n = 0; n < 32 && (phase == 0 || phase == 8); ++n)
                midi.addEvent(phase == 0 ? juce::MidiMessage::noteOn(1, 36 + n, (juce::uint8) 90)
                                         : juce::MidiMessage::noteOff(1, 36 + n),
                              n * 4);
            {
                const juce::ScopedLock callbackLock(processor.getCallbackLock());
                ScopedAllocationCounter allocationCounter;
                ScopedLockCounter lockCounter;
                buffer.clear();
                processor.processBlock(buffer, midi);
                allocations += allocationCounter.count();
                lockWaits += lockCounter.count();
            }
            ++rendered;
            // About real time at 48 kHz: leaves the message thread room to take the lock.
            std::this_thread::sleep_for(std::chrono::microseconds(2500));
        }
    }

    VirenFluxProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::atomic<bool> running{true};
    std::atomic<int64_t> rendered{0};
    std::thread thread;
};
} // namespace

TEST(RealtimeEditor, TheAudioThreadNeitherAllocatesNorWaitsWhileTheEditorIsUsed)
{
    UiTestHost host;
    auto& processor = host.processor();
    processor.prepareToPlay(48000.0, blockSize);
    host.showEditor(1.0f);
    host.pump(100);

    juce::MemoryBlock defaults;
    processor.getStateInformation(defaults);

    LockHoldTimer holdTimer(&processor.getCallbackLock());
    CountingAudioThread audio(processor);
    const juce::Point<float> nextChevron{1141.0f, 22.0f};
    const char* const knobs[] = {"macro-1", "macro-2", "space", "out-knob"};

    for (int step = 0; step < 24; ++step)
    {
        switch (step % 6)
        {
        case 0:
        case 1:
        {
            const auto at = host.centreOf(knobs[step % 4]);
            host.drag(at, at.translated(0.0f, step % 2 == 0 ? -40.0f : 30.0f), 6);
            break;
        }
        case 2: host.click(step % 4 == 2 ? "osc-b-table-next" : "osc-a-table-prev"); break;
        case 3: host.click(nextChevron); break;
        case 4:
        {
            juce::MemoryBlock state;
            processor.getStateInformation(state);
            processor.setStateInformation(defaults.getData(), (int) defaults.getSize());
            host.pump(40);
            processor.setStateInformation(state.getData(), (int) state.getSize());
            break;
        }
        case 5: host.click("viren-reset"); break;
        }
        // A few display ticks with audio running behind them.
        const auto before = audio.blocks();
        host.pumpUntil([&] { return audio.blocks() >= before + 4; }, 2000);
        host.pump(40);
    }
    audio.stop();

    EXPECT_GT(audio.blocks(), 50);
    EXPECT_EQ(audio.allocations, 0u);
    EXPECT_EQ(audio.lockWaits, 0);
    std::cout << "longest callback-lock hold by the message thread during editor edits: "
              << holdTimer.longestHoldMilliseconds() << " ms over " << holdTimer.holds() << " holds" << std::endl;
    RecordProperty("longestCallbackLockHoldMs", std::to_string(holdTimer.longestHoldMilliseconds()));
}
} // namespace vf::test
