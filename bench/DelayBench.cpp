/*
 * Times the delay on one 512-sample stereo block of fixed noise, split into 32-sample slices with
 * the settings applied again before each slice. It runs for every type, once with MOVE off and
 * once with a MOVE choice. The buffers are reused across iterations, so the delay keeps its
 * feedback state from run to run.
 */
#include "fx/VirenDelay.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// The VIREN delay's cost per 512-sample block at 48 kHz, per type, with and without MOVE,
// settings once per 32 samples as the rack gives them.
namespace
{
void delayBlock(benchmark::State& state)
{
    vf::synth::VirenDelay delay;
    delay.prepare(48000.0);
    vf::synth::VirenDelaySettings settings;
    settings.type = static_cast<int32_t>(state.range(0));
    settings.moveMode = vf::dsp::moveModeOfChoice(static_cast<int>(state.range(1)));
    settings.feedback = 0.6f;

    std::mt19937 generator(1);
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c)
    {
        in[c].resize(512);
        out[c].assign(512, 0.0f);
        for (auto& v : in[c])
            v = static_cast<float>(generator() / 4294967296.0 - 0.5);
    }

    for (auto _ : state)
    {
        for (int start = 0; start < 512; start += 32)
        {
            delay.setParameters(settings);
            float* outs[2] = {out[0].data() + start, out[1].data() + start};
            float* ins[2] = {in[0].data() + start, in[1].data() + start};
            // The buffers refer to slices of the vectors without copying them, so each slice's
            // output lands in out at that slice's offset.
            juce::AudioBuffer<float> output(outs, 2, 32);
            const juce::AudioBuffer<float> input(ins, 2, 32);
            delay.process(output, input);
        }
        benchmark::DoNotOptimize(out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
    static const char* const types[] = {"DUAL", "TAPE", "MULTI"};
    // The label uses range(0) as an index into types, which matches the three types registered
    // below.
    state.SetLabel(std::string(types[state.range(0)]) + (state.range(1) != 0 ? " + MOVE" : ""));
}
BENCHMARK(delayBlock)->ArgsProduct({{0, 1, 2}, {0, 2}})->Unit(benchmark::kMicrosecond);
} // namespace
