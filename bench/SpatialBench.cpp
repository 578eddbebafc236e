#include "synth/SpatialPoint.h"
#include "synth/SpatialRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using namespace vf::synth;

// One control block of the VIREN path with no voice sounding: both sides placed and rendered
// into the main and send pairs, the point sweeping so the filters are remade every block.
void SpatialRendererBlock(benchmark::State& state)
{
    SpatialRenderer sides[2];
    for (auto& side : sides)
        side.prepare(48000.0);
    std::vector<float> silence(32, 0.0f), buses(4 * 32, 0.0f);
    int block = 0;
    for (auto _ : state)
    {
        const double x = std::sin(0.01 * block), y = 0.5 + 0.5 * std::cos(0.013 * block);
        placeVirenSides(sides[0], sides[1], {x, y}, 0.2);
        for (auto& side : sides)
            side.process(silence.data(), 32, 0, &buses[0], &buses[32], &buses[64], &buses[96]);
        benchmark::DoNotOptimize(buses.data());
        ++block;
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(SpatialRendererBlock);

// The same with the point held still, as it is most of the time.
void SpatialRendererBlockStill(benchmark::State& state)
{
    SpatialRenderer sides[2];
    for (auto& side : sides)
        side.prepare(48000.0);
    std::vector<float> input(32, 0.25f), buses(4 * 32, 0.0f);
    for (auto _ : state)
    {
        placeVirenSides(sides[0], sides[1], {0.4, 0.3}, 0.0);
        for (auto& side : sides)
            side.process(input.data(), 32, 0, &buses[0], &buses[32], &buses[64], &buses[96]);
        benchmark::DoNotOptimize(buses.data());
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(SpatialRendererBlockStill);
} // namespace
