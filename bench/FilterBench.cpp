#include "dsp/Decimator2x.h"
#include "dsp/FilterState.h"
#include "dsp/HalfBandFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using namespace vf::dsp;

// One channel of one filter over control blocks of 32 samples, its cutoff moving every block.
void FilterModelBlock(benchmark::State& state)
{
    FilterState filter;
    filter.prepareComb(4.0 * 48000.0);
    FilterSettings s;
    s.mode = FilterMode::Lp24;
    s.resonance = 0.6f;
    s.drive = 0.3f;
    std::vector<float> buffer(32);
    int block = 0;
    for (auto _ : state)
    {
        s.cutoff = static_cast<float>(1000.0 + 800.0 * std::sin(0.05 * block));
        filter.configure(static_cast<int32_t>(state.range(0)), s, 32, 48000.0);
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<float>(i % 7) * 0.1f - 0.3f;
        filter.processBlock(buffer.data(), 32);
        benchmark::DoNotOptimize(buffer.data());
        ++block;
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(FilterModelBlock)
    ->Arg(FilterModel::Clean)
    ->Arg(FilterModel::Ladder)
    ->Arg(FilterModel::Comb)
    ->Arg(FilterModel::Formant);

// Up by two with the steep set and back down through the elliptic decimator: a voice filter
// section's rate change for one stereo control block.
void FilterRateChange2x(benchmark::State& state)
{
    HalfBandFilter<8> upLeft, upRight;
    Decimator2x downLeft, downRight;
    std::vector<float> in(32, 0.5f), left(64), right(64), outLeft(32), outRight(32);
    for (auto _ : state)
    {
        for (int i = 0; i < 32; ++i)
        {
            upLeft.upsample(in[static_cast<size_t>(i)], left[2 * static_cast<size_t>(i)],
                            left[2 * static_cast<size_t>(i) + 1]);
            upRight.upsample(in[static_cast<size_t>(i)], right[2 * static_cast<size_t>(i)],
                             right[2 * static_cast<size_t>(i) + 1]);
        }
        Decimator2x::processBlock(downLeft, downRight, left.data(), right.data(), outLeft.data(), outRight.data(), 32);
        benchmark::DoNotOptimize(outLeft.data());
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(FilterRateChange2x);
} // namespace
