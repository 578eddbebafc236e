/*
 * Drives the effects rack the way the engine does: a parameter tree that holds only the effect
 * parameters, and per 512-sample block, sixteen 32-sample steps. Each step is a control update
 * followed by audio on four buses. It yields three figures: every slot on with VIREN off and on,
 * each slot alone, and an idle rack with only delay and reverb on after a minute of silence.
 */
#include "core/ParameterLayout.h"
#include "fx/FxRack.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

// The effects rack's cost per 512-sample host block at 48 kHz, driven as the engine drives it:
// one control update per 32 samples, then the block's audio.
namespace
{
// The slot words are in slot order: index 7 is the delay and 8 is the reverb, which
// idleDelayAndReverb relies on. Each word forms the id "fx_<word>_on".
const char* const slotWords[] = {"drive", "chorus", "flanger", "phaser", "eq", "comp", "filter", "delay", "reverb"};

struct RackBench
{
    juce::AudioProcessorGraph processor;
    // Members are built in declaration order, so the graph exists before the tree and the tree
    // before the rack that takes it. The lambda limits the layout to the effect parameters.
    juce::AudioProcessorValueTreeState parameters{processor, nullptr, "PARAMS",
                                                  []
                                                  {
                                                      ParameterLayout layout;
                                                      addFxParameters(layout);
                                                      return layout;
                                                  }()};
    vf::synth::FxRack rack{parameters};
    std::vector<float> buses[4];
    // The slots run in their natural order, 0 through 8.
    int32_t order[vf::synth::FxRack::numSlots] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

    RackBench()
    {
        rack.prepare(48000.0);
        std::mt19937 generator(1);
        for (auto& bus : buses)
        {
            bus.resize(512);
            for (auto& v : bus)
                v = static_cast<float>(generator() / 4294967296.0 - 0.5);
        }
    }

    // Sets a parameter by its plain value. The value is converted to the 0..1 range and sent with
    // host notification, so parameter listeners see the change.
    void set(const juce::String& id, float plain)
    {
        auto* p = parameters.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }

    void switchOn(int slot) { set(juce::String("fx_") + slotWords[slot] + "_on", 1.0f); }

    void allOff()
    {
        for (auto* word : slotWords)
            set(juce::String("fx_") + word + "_on", 0.0f);
    }

    void runBlock(bool viren)
    {
        for (int start = 0; start < 512; start += 32)
        {
            // The control update comes before each slice's audio, matching the engine's order. All
            // four buses advance together by the slice offset.
            rack.update(order, viren, 30.0f, 120.0, 0.0, nullptr, 0);
            rack.process(buses[0].data() + start, buses[1].data() + start, buses[2].data() + start,
                         buses[3].data() + start, 32, 0);
        }
    }
};

void everySlotOn(benchmark::State& state)
{
    RackBench bench;
    for (int slot = 0; slot < vf::synth::FxRack::numSlots; ++slot)
        bench.switchOn(slot);
    bench.set("fx_eq_mid_gain", 4.0f);
    bench.set("fx_eq_lowcut", 40.0f);
    bench.set("fx_eq_highcut", 16000.0f);
    // A nonzero argument turns VIREN on, which the label reports as running two rows instead of
    // the main row only.
    const bool viren = state.range(0) != 0;
    for (auto _ : state)
    {
        bench.runBlock(viren);
        benchmark::DoNotOptimize(bench.buses[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
    state.SetLabel(viren ? "VIREN on: two rows" : "VIREN off: main row only");
}
BENCHMARK(everySlotOn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void oneSlotOn(benchmark::State& state)
{
    RackBench bench;
    bench.allOff();
    const int slot = static_cast<int>(state.range(0));
    bench.switchOn(slot);
    bench.set("fx_eq_mid_gain", 4.0f);
    for (auto _ : state)
    {
        bench.runBlock(false);
        benchmark::DoNotOptimize(bench.buses[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
    state.SetLabel(slotWords[slot]);
}
BENCHMARK(oneSlotOn)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

// An idle rack: the VIREN delay and the reverb on at their defaults, fed silence after a burst of
// sound and a minute for every tail to die. What an idle instance pays for its effects.
void idleDelayAndReverb(benchmark::State& state)
{
    RackBench bench;
    bench.allOff();
    bench.switchOn(7);
    bench.switchOn(8);
    const bool viren = state.range(0) != 0;
    const auto silence = [&bench]
    {
        for (auto& bus : bench.buses)
            std::fill(bus.begin(), bus.end(), 0.0f);
    };
    bench.runBlock(viren);
    // 60 × 48000 / 512 is exactly 5625 blocks, one minute of silence at 48 kHz, so every tail has
    // decayed before timing starts.
    for (int block = 0; block < 60 * 48000 / 512; ++block)
    {
        silence();
        bench.runBlock(viren);
    }
    for (auto _ : state)
    {
        // The buses still hold the last block's result, so they are zeroed on every iteration;
        // without this, the timed blocks would be fed sound instead of silence.
        silence();
        bench.runBlock(viren);
        benchmark::DoNotOptimize(bench.buses[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
    state.SetLabel(viren ? "VIREN on" : "VIREN off");
}
BENCHMARK(idleDelayAndReverb)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
