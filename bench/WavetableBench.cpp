#include "synth/MipTable.h"
#include "synth/WavetableBank.h"

#include <benchmark/benchmark.h>

// What a host waits for when an instance builds a table set for a new rate (off the audio thread):
// one 64-frame table's mip levels. Memory per table and rate is reported as a counter.

namespace
{
using vf::synth::MipTable;
using vf::synth::WavetableBank;

void BM_BuildMipTable(benchmark::State& state)
{
    const auto& table = WavetableBank::tables().at(0);
    const double rate = (double) state.range(0);
    size_t bytes = 0;
    for (auto _ : state)
    {
        auto built = MipTable::build(table, rate);
        bytes = built->sampleBytes();
        benchmark::DoNotOptimize(built);
    }
    state.counters["MiB_per_table"] = (double) bytes / (1024.0 * 1024.0);
    state.counters["bytes_per_table"] = (double) bytes;
}
BENCHMARK(BM_BuildMipTable)->Arg(44100)->Arg(48000)->Arg(96000)->Unit(benchmark::kMillisecond);

void BM_DecodeBank(benchmark::State& state)
{
    const auto bytes = WavetableBank::resource();
    for (auto _ : state)
        benchmark::DoNotOptimize(WavetableBank::decode(bytes.data, bytes.size));
}
BENCHMARK(BM_DecodeBank)->Unit(benchmark::kMillisecond);

void BM_LevelIndex(benchmark::State& state)
{
    const auto table = MipTable::build(WavetableBank::tables().at(0), 48000.0);
    double f = 20.0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(table->levelIndex(f));
        f = f < 20000.0 ? f * 1.01 : 20.0;
    }
}
BENCHMARK(BM_LevelIndex);
} // namespace
