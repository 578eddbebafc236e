/*
 * Measures the arpeggiator's cost per block with a held chord of 3, 16 or 128 keys, in three
 * setups: the up pattern, the chord pattern, and SEQ mode. Each run sends every note-on in one
 * untimed block first, then times blocks with no input.
 */
#include "arp/ArpEngine.h"

#include <benchmark/benchmark.h>

// The arpeggiator's cost per 512-sample block with a chord held, host stopped, at a fast rate.

namespace
{
void runArp(benchmark::State& state, int pattern, ArpMode mode)
{
    const int keys = (int) state.range(0);
    vf::synth::ArpEngine engine;
    engine.prepare(48000.0);
    engine.tempo = 180.0;

    ArpSettings settings;
    settings.mode = mode;
    settings.pattern = pattern;
    settings.rate = 0;
    settings.octaves = 4;

    std::vector<NoteEvent> in, out;
    std::vector<ArpXyEvent> xy;
    out.reserve(2048);
    xy.reserve(256);
    for (int k = 0; k < keys; ++k)
    {
        NoteEvent e;
        e.noteOn = true;
        // Keys wrap onto the next channel every 80 notes, so each note number stays in 24..103;
        // with 128 keys, k = 127 lands on note 71, channel 2.
        e.note = 24 + k % 80;
        e.channel = 1 + k / 80;
        e.velocity = 0.8f;
        in.push_back(e);
    }
    engine.processBlock(512, settings, in.data(), (int) in.size(), out, xy);

    for (auto _ : state)
    {
        out.clear();
        xy.clear();
        engine.processBlock(512, settings, nullptr, 0, out, xy);
        benchmark::DoNotOptimize(out.data());
    }
}

void arpUp(benchmark::State& state)
{
    runArp(state, vf::synth::arpUp, ArpMode::Arp);
}
void arpChord(benchmark::State& state)
{
    runArp(state, vf::synth::arpChord, ArpMode::Arp);
}
void sequencerChord(benchmark::State& state)
{
    runArp(state, vf::synth::arpUp, ArpMode::Seq);
}
} // namespace

BENCHMARK(arpUp)->Arg(3)->Arg(16)->Arg(128);
BENCHMARK(arpChord)->Arg(3)->Arg(16)->Arg(128);
BENCHMARK(sequencerChord)->Arg(3)->Arg(16)->Arg(128);
