// The threads of a Linux VST3 host without a run loop: the plug-in's own message thread runs the
// parameter tree's timer, while the host builds, restores and deletes instances from its thread.
// Nothing the message thread runs may overlap a restore or a teardown.
#include "core/VirenFluxProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace juce
{
// JUCE's own step of a message loop (what the VST3 wrapper's message thread calls).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
/** A message thread of its own, as the VST3 wrapper starts one; the test's thread plays the host.
    The test's thread is the message thread again afterwards. */
class PluginMessageThread : public juce::Thread
{
public:
    PluginMessageThread() : juce::Thread("plug-in message thread")
    {
        startThread();
        started.wait(5000);
    }

    ~PluginMessageThread() override
    {
        stopThread(5000);
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.signal();
        while (!threadShouldExit())
            if (!juce::dispatchNextMessageOnSystemQueue(true))
                juce::Thread::sleep(1);
    }

private:
    juce::WaitableEvent started;
};

/** Hears the parameter tree's changes. Inside a restore, where the host's thread sets the preset
    fields, it lingers a moment, marked busy; on any other thread it counts what it hears while the
    host's thread is marked busy. */
struct OverlapProbe : juce::ValueTree::Listener
{
    std::atomic<bool> hostInside{false};
    std::atomic<int> heardOnMessageThread{0};
    std::atomic<int> overlaps{0};
    juce::Thread::ThreadID hostThread = juce::Thread::getCurrentThreadId();

    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override
    {
        if (juce::Thread::getCurrentThreadId() == hostThread)
        {
            hostInside = true;
            juce::Thread::sleep(3);
            hostInside = false;
            return;
        }
        ++heardOnMessageThread;
        if (hostInside.load())
            ++overlaps;
    }
};

juce::MemoryBlock stateWithPreset(VirenFluxProcessor& p, const juce::String& ref, float cutoff)
{
    p.parameters.getParameter("flt1_cutoff")->setValueNotifyingHost(cutoff);
    p.presets.setCurrentPresetRef(ref, "Preset " + ref);
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}
} // namespace

TEST(ProcessorThreads, RestoresAndTeardownsOnTheHostThreadNeverOverlapTheMessageThread)
{
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    // Two states that differ in every restore's work: parameter values and the preset fields.
    juce::MemoryBlock states[2];
    {
        VirenFluxProcessor source;
        states[0] = stateWithPreset(source, "F:1", 0.2f);
        states[1] = stateWithPreset(source, "F:2", 0.8f);
    }

    PluginMessageThread messageThread;
    OverlapProbe probe;

    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    int restores = 0;
    while (std::chrono::steady_clock::now() < until)
    {
        auto processor = std::make_unique<VirenFluxProcessor>();
        {
            const juce::MessageManagerLock lock;
            processor->parameters.state.addListener(&probe);
        }
        for (int i = 0; i < 40; ++i, ++restores)
        {
            // Values change between restores too, so the tree's timer always has values to write.
            processor->parameters.getParameter("flt1_reso")->setValueNotifyingHost((float) (restores % 10) / 10.0f);
            processor->setStateInformation(states[restores % 2].getData(), (int) states[restores % 2].getSize());
            juce::Thread::sleep(2);
        }
        {
            const juce::MessageManagerLock lock;
            processor->parameters.state.removeListener(&probe);
        }
        processor.reset();
    }

    EXPECT_GT(probe.heardOnMessageThread.load(), 0) << "the tree's timer never ran on the message thread";
    EXPECT_EQ(probe.overlaps.load(), 0) << "of " << restores << " restores";
}
