#include "bench/realtime/PresetStepsUnderPlay.h"

#include "core/VirenFluxProcessor.h"
#include "synth/EngineStageClock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <thread>
#include <vector>

namespace vf::bench
{
namespace
{
using Clock = std::chrono::steady_clock;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double deadlineMs = 1000.0 * blockSize / sampleRate;
constexpr int chord[] = {48, 55, 60, 64, 67, 72, 76, 79};

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

Clock::duration seconds(double s)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

void addChord(juce::MidiBuffer& midi)
{
    for (const int note : chord)
        midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
}

struct Block
{
    Clock::time_point start; // when the audio thread asked for the callback lock
    double waitMs = 0.0;     // until it had it
    double processMs = 0.0;  // processBlock under it

    double totalMs() const noexcept { return waitMs + processMs; }
};

/** The host's audio thread: one block per period, each under the callback lock as the VST3
    wrapper takes it; the chord starts in the first block and is held. Real-time priority where
    the system grants it, as hosts run their audio threads. Records every block into storage
    reserved up front. */
class PacedAudioThread : private juce::Thread
{
public:
    PacedAudioThread(VirenFluxProcessor& p, size_t capacity) :
        juce::Thread("paced audio"), processor(p), buffer(2, blockSize)
    {
        midi.ensureSize(4096);
        blocks.reserve(capacity);
        realtime = startRealtimeThread(juce::Thread::RealtimeOptions{8, 0});
        if (!realtime)
            startThread(juce::Thread::Priority::highest);
    }
    ~PacedAudioThread() override { stop(); }

    void stop() { stopThread(1000); }

    std::vector<Block> blocks; // read after stop()
    bool realtime = false;

private:
    void run() override
    {
        const auto period = seconds(blockSize / sampleRate);
        auto release = Clock::now();
        addChord(midi);
        while (!threadShouldExit() && blocks.size() < blocks.capacity())
        {
            std::this_thread::sleep_until(release);
            release += period;
            buffer.clear();

            Block block;
            block.start = Clock::now();
            const juce::ScopedLock lock(processor.getCallbackLock());
            const auto locked = Clock::now();
            processor.processBlock(buffer, midi);
            block.waitMs = millisecondsBetween(block.start, locked);
            block.processMs = millisecondsBetween(locked, Clock::now());
            blocks.push_back(block);
            midi.clear();
        }
    }

    VirenFluxProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** What the audio thread met while one kind of action ran: the blocks from each action's start to
    the next action's start. */
struct Figures
{
    int actions = 0, blocks = 0, over = 0;
    Block worst;
    double longestWaitMs = 0.0;
    std::vector<double> actionMs; // the message thread's own time per action

    void add(const Block& block)
    {
        ++blocks;
        over += block.totalMs() > deadlineMs ? 1 : 0;
        longestWaitMs = std::max(longestWaitMs, block.waitMs);
        if (block.totalMs() > worst.totalMs())
            worst = block;
    }

    void print(const char* name)
    {
        std::sort(actionMs.begin(), actionMs.end());
        std::printf("  %-30s %5.1f blocks over per 100  worst %6.2f ms (lock wait %5.2f + processBlock %5.2f)  "
                    "longest lock wait %5.2f ms  the action itself: median %6.1f ms, worst %6.1f ms\n",
                    name, 100.0 * over / std::max(1, actions), worst.totalMs(), worst.waitMs, worst.processMs,
                    longestWaitMs, actionMs.empty() ? 0.0 : actionMs[actionMs.size() / 2],
                    actionMs.empty() ? 0.0 : actionMs.back());
    }
};

/** The chord plays on its own thread while this thread steps to the next factory preset, waits,
    reloads that same preset, waits, and so on: each step beside a reload of the sound it brought. */
void stepsBesideReloads(int steps, double secondsBetween)
{
    VirenFluxProcessor processor;
    processor.prepareToPlay(sampleRate, blockSize);
    const double settle = 0.5;
    PacedAudioThread audio(processor,
                           (size_t) ((2 * steps * secondsBetween + 2 * settle + 5.0) * sampleRate / blockSize));
    std::this_thread::sleep_for(seconds(settle)); // the chord's start is not counted

    struct Action
    {
        Clock::time_point start, end;
    };
    std::vector<Action> actions;
    actions.reserve((size_t) (2 * steps));
    const auto first = Clock::now();
    for (int i = 0; i < 2 * steps; ++i)
    {
        std::this_thread::sleep_until(first + seconds(i * secondsBetween));
        Action action;
        action.start = Clock::now();
        if (i % 2 == 0)
            processor.presets.loadNext();
        else
            processor.presets.loadPreset(processor.presets.getCurrentIndex());
        action.end = Clock::now();
        actions.push_back(action);
    }
    std::this_thread::sleep_for(seconds(settle));
    audio.stop();

    Figures figures[2]; // steps, reloads
    for (size_t i = 0; i < actions.size(); ++i)
    {
        figures[i % 2].actions++;
        figures[i % 2].actionMs.push_back(millisecondsBetween(actions[i].start, actions[i].end));
    }
    size_t current = 0;
    for (const auto& block : audio.blocks)
    {
        if (block.start < first)
            continue;
        while (current + 1 < actions.size() && actions[current + 1].start <= block.start)
            ++current;
        figures[current % 2].add(block);
    }
    std::printf("  the audio thread at %s priority\n", audio.realtime ? "real-time" : "normal (real-time refused)");
    figures[0].print("step (next chevron)");
    figures[1].print("reload of the same preset");
}

/** One thread, nothing beside it: the first block after each step and after a reload of the
    sound it brought, against the deadline. The audio thread's own work on a new sound. */
void firstBlocks(int steps)
{
    VirenFluxProcessor processor;
    processor.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    addChord(midi);
    auto render = [&](int count)
    {
        double worst = 0.0;
        for (int b = 0; b < count; ++b)
        {
            buffer.clear();
            const auto start = Clock::now();
            processor.processBlock(buffer, midi);
            worst = std::max(worst, millisecondsBetween(start, Clock::now()));
            midi.clear();
        }
        return worst;
    };
    render(100);

    struct Pass
    {
        double stepSum = 0.0, stepWorst = 0.0, reloadSum = 0.0, reloadWorst = 0.0, steadySum = 0.0;
    };
    // `steps` steps, each followed by a reload; the first block after each timed, and its stages
    // when a clock is given.
    auto pass = [&](vf::synth::EngineStageClock* stepClock, vf::synth::EngineStageClock* reloadClock)
    {
        auto firstBlock = [&](vf::synth::EngineStageClock* clock)
        {
            processor.engine.stageClock = clock;
            const double ms = render(1);
            processor.engine.stageClock = nullptr;
            return ms;
        };
        Pass p;
        for (int i = 0; i < steps; ++i)
        {
            processor.presets.loadNext();
            const double afterStep = firstBlock(stepClock);
            p.steadySum += render(40);
            processor.presets.loadPreset(processor.presets.getCurrentIndex());
            const double afterReload = firstBlock(reloadClock);
            render(40);
            p.stepSum += afterStep;
            p.stepWorst = std::max(p.stepWorst, afterStep);
            p.reloadSum += afterReload;
            p.reloadWorst = std::max(p.reloadWorst, afterReload);
        }
        return p;
    };
    // The whole blocks without the stage clock, then its stages on a second pass of as many steps,
    // so that the clock's own reads stay out of the first figures.
    const Pass whole = pass(nullptr, nullptr);
    vf::synth::EngineStageClock stepStages, reloadStages;
    const Pass staged = pass(&stepStages, &reloadStages);
    std::printf("  one thread: first block after a step  mean %.2f ms, worst %.2f ms; after a reload of the same "
                "preset  mean %.2f ms, worst %.2f ms; the sound's worst steady block, mean %.2f ms\n",
                whole.stepSum / steps, whole.stepWorst, whole.reloadSum / steps, whole.reloadWorst,
                whole.steadySum / steps);

    const char* names[] = {"voices", "modulation", "spatial", "effects"};
    static_assert(std::size(names) == (size_t) vf::synth::EngineStage::count);
    double stepRest = staged.stepSum, reloadRest = staged.reloadSum;
    std::printf("  one thread, the first block by stage, mean ms after a step / after a reload:");
    for (int s = 0; s < (int) vf::synth::EngineStage::count; ++s)
    {
        std::printf("  %s %.3f / %.3f", names[s], 1000.0 * stepStages.seconds[s] / steps,
                    1000.0 * reloadStages.seconds[s] / steps);
        stepRest -= 1000.0 * stepStages.seconds[s];
        reloadRest -= 1000.0 * reloadStages.seconds[s];
    }
    std::printf("  outside the stages %.3f / %.3f\n", stepRest / steps, reloadRest / steps);
}
} // namespace

void printPresetStepsUnderPlay(int steps, double secondsBetweenSteps)
{
    std::printf("  preset steps under a held chord of %d notes: 48 kHz, blocks of %d (deadline %.2f ms), %d steps, "
                "each followed by a reload of the sound it brought, %.0f ms apart\n",
                (int) std::size(chord), blockSize, deadlineMs, steps, 1000.0 * secondsBetweenSteps);
    stepsBesideReloads(steps, secondsBetweenSteps);
    firstBlocks(steps);
}
} // namespace vf::bench
