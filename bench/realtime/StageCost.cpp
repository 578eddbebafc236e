#include "bench/realtime/StageCost.h"

#include "core/VirenFluxProcessor.h"
#include "synth/EngineStageClock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace vf::bench
{
namespace
{
using vf::synth::EngineStage;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numStages = (int) EngineStage::count;

/** Seconds of rendering in all and per stage, for one render of a sound. */
struct StageTimes
{
    double total = 0.0;
    double stage[numStages] = {};
    double samples = 0.0; // output samples rendered
};

StageTimes renderTimed(const StageSound& sound, const SoundSetup& reduce, double seconds)
{
    VirenFluxProcessor processor;
    processor.prepareToPlay(sampleRate, blockSize);
    sound.setup(processor);
    if (reduce)
        reduce(processor);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int n = 0; n < sound.notes; ++n)
        midi.addEvent(juce::MidiMessage::noteOn(1, 36 + (n * 5) % 60, (juce::uint8) 100), 0);
    // A tenth of a second first, untimed: the notes past their attack, the caches warm.
    for (int b = 0; b < (int) (0.1 * sampleRate / blockSize); ++b)
    {
        buffer.clear();
        processor.processBlock(buffer, midi);
        midi.clear();
    }

    // Blocks in turn without and with the stage clock: the whole is timed on the blocks without
    // it, so the clock's own cost stays out of it, and the stages on the others; the notes hold,
    // so both halves render alike, and taking turns block by block lets both see the same load.
    const int blocks = std::max(1, (int) (seconds * sampleRate / blockSize));
    StageTimes t;
    vf::synth::EngineStageClock clock;
    for (int b = 0; b < 2 * blocks; ++b)
    {
        const bool staged = b % 2 == 1;
        processor.engine.stageClock = staged ? &clock : nullptr;
        buffer.clear();
        const auto start = std::chrono::steady_clock::now();
        processor.processBlock(buffer, midi);
        if (!staged)
            t.total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    processor.engine.stageClock = nullptr;
    for (int s = 0; s < numStages; ++s)
        t.stage[s] = clock.seconds[s];
    t.samples = (double) blocks * blockSize;
    return t;
}

/** Keeps the smaller figure of each field. */
void keepBest(StageTimes& best, const StageTimes& t)
{
    best.total = std::min(best.total, t.total);
    for (int s = 0; s < numStages; ++s)
        best.stage[s] = std::min(best.stage[s], t.stage[s]);
}
} // namespace

void printStageBreakdown(const std::vector<StageSound>& sounds, const SoundSetup& filtersOff,
                         const SoundSetup& sourcesOff, double seconds, int rounds)
{
    const SoundSetup bothOff = [&](VirenFluxProcessor& p)
    {
        filtersOff(p);
        sourcesOff(p);
    };
    std::printf("  stage breakdown, ns per voice-sample (per output sample / voices), blocks of 256, best of %d\n",
                rounds);
    for (const auto& sound : sounds)
    {
        // Rounds of the three renders in turn, so that all three see the load of a shared machine
        // alike; the best of each field.
        StageTimes full = renderTimed(sound, nullptr, seconds);
        StageTimes noFilters = renderTimed(sound, filtersOff, seconds);
        StageTimes bare = renderTimed(sound, bothOff, seconds);
        for (int r = 1; r < rounds; ++r)
        {
            keepBest(full, renderTimed(sound, nullptr, seconds));
            keepBest(noFilters, renderTimed(sound, filtersOff, seconds));
            keepBest(bare, renderTimed(sound, bothOff, seconds));
        }

        const double voiceSamples = full.samples * std::max(1, sound.notes);
        const auto ns = [voiceSamples](double secondsSpent) { return secondsSpent * 1.0e9 / voiceSamples; };
        const double voices = full.stage[(int) EngineStage::voices];
        const double noFilterVoices = noFilters.stage[(int) EngineStage::voices];
        const double bareVoices = bare.stage[(int) EngineStage::voices];
        double staged = 0.0;
        for (double s : full.stage)
            staged += s;

        struct Row
        {
            const char* name;
            double seconds;
        };
        const Row rows[] = {
            {"oscillators", noFilterVoices - bareVoices},
            {"filter section", voices - noFilterVoices},
            {"rest of a voice (envelope, pan, sums)", bareVoices},
            {"modulation (envelopes, LFOs, list)", full.stage[(int) EngineStage::modulation]},
            {"VIREN (spatial)", full.stage[(int) EngineStage::spatial]},
            {"effects", full.stage[(int) EngineStage::effects]},
            {"the rest (parameters, output, snapshot)", full.total - staged},
            {"whole render", full.total},
        };
        std::printf("\n  %s, %d voice%s, real time %.1fx\n", sound.name, sound.notes, sound.notes == 1 ? "" : "s",
                    full.samples / sampleRate / full.total);
        for (const auto& row : rows)
            std::printf("    %-42s %8.2f ns  %5.1f%%\n", row.name, ns(row.seconds), 100.0 * row.seconds / full.total);
    }
    std::printf("\n");
}
} // namespace vf::bench
