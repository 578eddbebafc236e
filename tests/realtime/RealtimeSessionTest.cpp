// A scripted session: the audio thread plays notes and 32-note chords under the callback lock,
// as the VST3 wrapper runs it, while the message thread does everything a user and a host do to
// a playing instance. The audio thread must neither allocate nor wait on a lock.
#include "LockDetector.h"
#include "conformance/AudioAudit.h"
#include "core/VirenFluxProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TestEnvironment.h"
#include "synth/ModulationSources.h"
#include "synth/WavetableBank.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <random>
#include <thread>

namespace
{
constexpr int blockSize = 256;

/** The host's audio thread: renders as fast as it can, each block under the callback lock. */
class AudioThread
{
public:
    explicit AudioThread(VirenFluxProcessor& p) : processor(p), buffer(2, blockSize)
    {
        midi.ensureSize(8192);
        thread = std::thread([this] { run(); }); // last: everything it uses exists now
    }
    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    /** Returns once a few more blocks have been rendered, so each step overlaps audio. */
    void waitForBlocks(int count) const
    {
        const auto target = rendered.load() + count;
        while (running && rendered.load() < target)
            std::this_thread::yield();
    }

    // Read only after stop().
    size_t allocations = 0;
    int64_t lockWaits = 0;
    vf::conformance::AudioAudit audit;

private:
    void run()
    {
        vf::test::LockHoldTimer::exclude();
        for (int64_t block = 0; running; ++block)
        {
            fillMidi(block);
            const juce::ScopedLock callbackLock(processor.getCallbackLock());
            vf::test::ScopedAllocationCounter allocationCounter;
            vf::test::ScopedLockCounter lockCounter;
            buffer.clear();
            processor.processBlock(buffer, midi);
            allocations += allocationCounter.count();
            lockWaits += lockCounter.count();
            audit.add(buffer, 2, blockSize);
            ++rendered;
        }
    }

    // A 32-note chord every 24 blocks, released 12 blocks later; single notes in between.
    void fillMidi(int64_t block)
    {
        midi.clear();
        const int phase = (int) (block % 24);
        for (int n = 0; n < 32 && (phase == 0 || phase == 12); ++n)
            midi.addEvent(phase == 0 ? juce::MidiMessage::noteOn(1, 36 + n, (juce::uint8)(40 + 2 * n))
                                     : juce::MidiMessage::noteOff(1, 36 + n),
                          n * 3);
        const int note = 70 + (int) (block * 7 % 24);
        midi.addEvent(juce::MidiMessage::noteOn(2, note, (juce::uint8) 90), 100);
        midi.addEvent(juce::MidiMessage::noteOff(2, note), 200);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, (int) (block % 128)), 50);
        midi.addEvent(juce::MidiMessage::pitchWheel(1, (int) (block * 512 % 16384)), 60);
    }

    VirenFluxProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::atomic<bool> running{true};
    std::atomic<int64_t> rendered{0};
    std::thread thread;
};

class RealtimeSession : public ::testing::Test
{
protected:
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    VirenFluxProcessor processor;
    std::mt19937 random{2024};

    float unit() { return (float) (random() >> 8) * (1.0f / 16777216.0f); }

    void setNormalised(const juce::String& id, float value)
    {
        if (auto* p = processor.parameters.getParameter(id))
            p->setValueNotifyingHost(value);
    }

    void randomiseParameters()
    {
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost(unit());
    }

    /** Fills every modulation row with a random source and destination and recompiles. */
    void randomiseModulation()
    {
        static const auto sources = vf::synth::modSourceNames();
        const auto& params = processor.getParameters();
        for (auto& row : processor.extraState.mod)
        {
            row.src = sources[(int) (random() % (uint32_t) sources.size())];
            auto* p =
                dynamic_cast<juce::AudioProcessorParameterWithID*>(params[(int) (random() % (uint32_t) params.size())]);
            row.dst = p != nullptr ? p->paramID : juce::String();
            row.bipolar = (random() & 1) != 0;
            row.curve = unit() * 2.0f - 1.0f;
            row.on = (random() % 4) != 0;
        }
        processor.compileModulation();
    }
};

TEST_F(RealtimeSession, AudioThreadNeverAllocatesOrWaits)
{
    processor.prepareToPlay(48000.0, blockSize);
    juce::MemoryBlock savedDefault;
    processor.getStateInformation(savedDefault);

    // Two more instances hold the tables the session switches between, so that the shared
    // cache keeps them and a switch costs no build (the builds are not what is measured here).
    VirenFluxProcessor keepDefaults, keepAlternative;
    if (const auto& bank = vf::synth::WavetableBank::tables(); bank.size() > 1)
    {
        keepAlternative.extraState.oscTable[1] = bank[1].name;
        keepAlternative.updateWavetables(48000.0);
    }

    vf::test::LockHoldTimer holdTimer(&processor.getCallbackLock());
    AudioThread audio(processor);
    int bankLoads = 0;

    const char* filterTypes[] = {"flt1_type", "flt2_type"};
    for (int step = 0; step < 48; ++step)
    {
        const int round = step / 8;
        switch (step % 8)
        {
        case 0:
            randomiseParameters();
            break;
        case 1:
            // Every filter type in turn, COMB among them, on both filters.
            for (const auto* id : filterTypes)
                setNormalised(id, (float) (round % 4) / 3.0f);
            break;
        case 2:
            setNormalised("viren_on", round % 2 == 0 ? 1.0f : 0.0f);
            break;
        case 3:
            setNormalised("quality", (float) (round % 3) / 2.0f);
            break;
        case 4:
        {
            // Table changes: the defaults, a table of the bank on one oscillator, then a name the
            // bank lacks, which silences the instrument until the next change.
            const auto& bank = vf::synth::WavetableBank::tables();
            auto& tables = processor.extraState.oscTable;
            tables = {};
            if (round % 3 == 1 && bank.size() > 1)
                tables[1] = bank[1].name;
            if (round % 3 == 2)
                tables[0] = "NO SUCH TABLE";
            processor.updateWavetables(48000.0);
            processor.compileModulation();
            break;
        }
        case 5:
            randomiseModulation();
            break;
        case 6:
        {
            // A host restoring a project: the sound as it is, and once the defaults in between.
            juce::MemoryBlock state;
            processor.getStateInformation(state);
            if (round == 0)
                processor.setStateInformation(savedDefault.getData(), (int) savedDefault.getSize());
            processor.setStateInformation(state.getData(), (int) state.getSize());
            break;
        }
        case 7:
        {
            // Preset loads: a factory preset through the bank (decipher, parse, apply) on even
            // rounds, plain values for everything straight into the apply hook on odd ones.
            if (const int count = processor.presets.getNumFactoryPresets(); round % 2 == 0 && count > 0)
            {
                processor.presets.loadPreset(round * 7 % count);
                ++bankLoads;
                break;
            }
            ParamValueMap values;
            for (auto* p : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
                    values[ranged->paramID] = ranged->convertFrom0to1(unit());
            processor.applyPresetValues(values, processor.extraStateAsXml());
            break;
        }
        }
        audio.waitForBlocks(2);
    }
    audio.stop();

    EXPECT_GT(bankLoads, 0);
    EXPECT_EQ(audio.allocations, 0u);
    EXPECT_EQ(audio.lockWaits, 0);
    EXPECT_TRUE(audio.audit.clean()) << audio.audit.describe();

    // Reported, never asserted: how long the message thread kept the audio thread out.
    std::cout << "longest callback-lock hold by the message thread: " << holdTimer.longestHoldMilliseconds()
              << " ms over " << holdTimer.holds() << " holds; audio rendered " << audio.audit.samples << " samples"
              << std::endl;
    RecordProperty("longestCallbackLockHoldMs", std::to_string(holdTimer.longestHoldMilliseconds()));
}
} // namespace
