#include "synth/MipTable.h"
#include "synth/Oscillator.h"
#include "synth/OscillatorRead.h"
#include "synth/WavetableBank.h"

#include <benchmark/benchmark.h>

#include <vector>

// The oscillator's hot loop, in nanoseconds per unison copy per output sample, beside a plain
// two-frame linear read with frame morph measured the same way on the same table.

namespace
{
using namespace vf::synth;

constexpr double rate = 48000.0;
constexpr int chunk = 32;

const MipTable& table()
{
    static const auto built = MipTable::build(WavetableBank::tables().at(0), rate);
    return *built;
}

void reportPerCopySample(benchmark::State& state, int copies)
{
    const double copySamples = (double) copies * chunk;
    state.counters["ns_per_copy_sample"] = benchmark::Counter(
        copySamples * (double) state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Baseline: each copy reads two frames at its phase and morphs between them, nothing else. */
void BM_PlainTwoFrameRead(benchmark::State& state)
{
    const int copies = (int) state.range(0);
    const MipTable& t = table();
    const TableReader reader(t.levels[2], t.frames);
    std::vector<uint32_t> phase((size_t) copies), inc((size_t) copies);
    for (int i = 0; i < copies; ++i)
    {
        phase[(size_t) i] = (uint32_t) i * 0x9E3779B9u;
        inc[(size_t) i] = 4000000u + (uint32_t) i * 1000u;
    }
    float out[chunk];
    float pos = 0.0f;
    for (auto _ : state)
    {
        std::fill_n(out, chunk, 0.0f);
        for (int i = 0; i < copies; ++i)
        {
            uint32_t ph = phase[(size_t) i];
            float p = pos;
            for (int s = 0; s < chunk; ++s)
            {
                int f0;
                float frac;
                framePosition(t.frames, p, f0, frac);
                out[s] += reader.read(f0, frac, ph);
                ph += inc[(size_t) i];
                p += 1.0e-5f;
            }
            phase[(size_t) i] = ph;
        }
        pos = pos < 1.0f ? pos + 1.0e-3f : 0.0f;
        benchmark::DoNotOptimize(out);
    }
    reportPerCopySample(state, copies);
}
BENCHMARK(BM_PlainTwoFrameRead)->Arg(1)->Arg(8)->Arg(16);

/** The full oscillator path of one oscillator at the base rate, the position moving each block;
    warp 0 none, 1 SYNC + MIRROR (shaped path), 2 BEND, 3 FM from a second oscillator (cross path,
    whose own cost is included). */
void BM_Oscillator(benchmark::State& state)
{
    const int copies = (int) state.range(0);
    const int warps = (int) state.range(1);
    const MipTable* tables[3] = {&table(), &table(), nullptr};
    EngineParams params;
    for (auto& o : params.osc)
        o.on = false;
    OscParams& o = params.osc[0];
    o.on = true;
    o.unison = copies;
    o.detune = 0.3f;
    o.level = 0.7f;
    if (warps == 1)
    {
        o.warpType[0] = 2;
        o.warpAmount[0] = 0.3f;
        o.warpType[1] = 4;
        o.warpAmount[1] = 0.5f;
    }
    else if (warps == 2)
    {
        o.warpType[0] = 1;
        o.warpAmount[0] = 0.4f;
    }
    else if (warps == 3)
    {
        o.warpType[0] = 5;
        o.warpAmount[0] = 0.2f;
        o.warpSource[0] = 1;
        params.osc[1].on = true;
        params.osc[1].unison = 1;
    }
    auto voice = std::make_unique<Voice>();
    voice->note = 48;
    for (int i = 0; i < 16; ++i)
        voice->osc[0].unisonPhase[i] = (uint32_t) i * 0x9E3779B9u;

    float left[chunk], right[chunk];
    float* lefts[3] = {left, left, left};
    float* rights[3] = {right, right, right};
    const OscillatorContext context{tables, rate, 0};
    for (auto _ : state)
    {
        o.pos = o.pos < 0.99f ? o.pos + 0.01f : 0.0f;
        std::fill_n(left, chunk, 0.0f);
        std::fill_n(right, chunk, 0.0f);
        renderOscillators(context, *voice, params, lefts, rights, chunk, rate, true, 7);
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }
    reportPerCopySample(state, copies);
}
BENCHMARK(BM_Oscillator)->ArgsProduct({{1, 8, 16}, {0, 1, 2, 3}})->ArgNames({"copies", "warps"});
} // namespace
