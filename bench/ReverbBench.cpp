/*
 * Times the reverb network alone, sample by sample, over 512 samples of fixed noise at 48 and 96
 * kHz. It uses size 1 and an 8-second decay, and applies the settings again every 32 samples.
 */
#include "fx/FdnReverb.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// The reverb network's cost per 512-sample block at 48 kHz (the rack's input path excluded).
namespace
{
void reverbBlock(benchmark::State& state)
{
    vf::synth::FdnReverb reverb;
    const double rate = static_cast<double>(state.range(0));
    reverb.prepare(rate);
    reverb.sampleRate = rate;
    vf::synth::ReverbSettings settings;
    settings.size = 1.0f;
    settings.decay = 8.0f;
    reverb.setParameters(settings);
    reverb.reset();

    std::mt19937 generator(1);
    std::vector<double> in(512);
    for (auto& v : in)
        v = generator() / 4294967296.0 - 0.5;
    // The output interleaves left and right channels, so 512 frames need 1024 floats: sample i
    // goes to 2i and 2i + 1.
    std::vector<float> out(1024);

    for (auto _ : state)
    {
        for (size_t i = 0; i < 512; ++i)
        {
            if (i % 32 == 0)
                reverb.setParameters(settings);
            const auto s = reverb.processSample(in[i]);
            out[2 * i] = static_cast<float>(s.left);
            out[2 * i + 1] = static_cast<float>(s.right);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(reverbBlock)->Arg(48000)->Arg(96000)->Unit(benchmark::kMicrosecond);
} // namespace
