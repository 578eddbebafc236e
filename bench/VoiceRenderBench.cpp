#include "synth/MipTableSelection.h"
#include "tests/synth/EngineProbe.h"

#include <benchmark/benchmark.h>

// The engine's cost with 32 held voices at 48 kHz, per host block of 64, 256 and 1024 samples.
// The "rtf" counter is the real-time factor on one core: seconds of audio per second of CPU.
namespace
{
constexpr double fs = 48000.0;

struct VoicesBench
{
    vf::test::EngineRig rig;
    vf::synth::MipTableSet tables;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer none;

    explicit VoicesBench(bool wide)
    {
        if (wide)
            for (const char* osc : {"osca_", "oscb_", "oscc_"})
            {
                rig.set(juce::String(osc) + "on", 1.0f);
                rig.set(juce::String(osc) + "unison", 16.0f);
            }
        tables = vf::synth::selectMipTables(rig.extra.oscTable, {}, 0.0, fs);
        rig.engine->setMipTables(tables[0].get(), tables[1].get(), tables[2].get());

        // 32 notes held for good, then a second of sound so every voice is past its attack.
        juce::MidiBuffer notes;
        for (int v = 0; v < 32; ++v)
            notes.addEvent(juce::MidiMessage::noteOn(1, 36 + v, (juce::uint8) 100), v);
        buffer.setSize(2, 48000);
        rig.engine->render(buffer, notes);
    }

    void run(benchmark::State& state)
    {
        const int block = (int) state.range(0);
        buffer.setSize(2, block, false, false, true);
        for (auto _ : state)
        {
            rig.engine->render(buffer, none);
            benchmark::DoNotOptimize(buffer.getReadPointer(0));
        }
        state.counters["rtf"] =
            benchmark::Counter(block / fs * (double) state.iterations(), benchmark::Counter::kIsRate);
    }
};

void defaultSound32Voices(benchmark::State& state)
{
    VoicesBench bench(false);
    bench.run(state);
}

void threeOscillatorsSixteenUnison32Voices(benchmark::State& state)
{
    VoicesBench bench(true);
    bench.run(state);
}
} // namespace

BENCHMARK(defaultSound32Voices)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(threeOscillatorsSixteenUnison32Voices)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
