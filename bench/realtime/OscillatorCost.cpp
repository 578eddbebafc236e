/*
 * Measures oscillator cost in nanoseconds per unison copy per output sample. Each figure is the
 * best of five runs of 20000 chunks, compared against a hand-written two-frame linear read that
 * uses the same mip level, frames and phase increments as a floor. The increments come from the
 * untimed first chunk of the no-warp oscillator run, so that run must happen before the plain
 * read. It also times one mip-table build, best of three, in milliseconds.
 */
#include "bench/realtime/OscillatorCost.h"

#include "synth/MipTable.h"
#include "synth/Oscillator.h"
#include "synth/OscillatorRead.h"
#include "synth/Warp.h"
#include "synth/WavetableBank.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>

namespace vf::bench
{
namespace
{
using namespace vf::synth;
using Clock = std::chrono::steady_clock;

constexpr double rate = 48000.0;
constexpr int copies = 16;
constexpr int chunk = 32;
constexpr int note = 48;
constexpr float position = 0.3f; // between two frames, so both are read
constexpr int rounds = 20000;    // chunks per measurement: 10 million copy-samples

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double perCopySample(double seconds, int copiesRendered)
{
    // Converts to nanoseconds per copy-sample: for example, 0.05 s over 20000 × 32 × 16 =
    // 10,240,000 copy-samples gives about 4.9 ns.
    return seconds * 1.0e9 / ((double) rounds * chunk * copiesRendered);
}

/** The practical limit: each copy reads two frames with linear interpolation, morphs between them
    and adds into the chunk; nothing else. Same level, same frames, same phase steps as the
    oscillator's plain path. */
double plainLinearRead(const MipTable& table, const uint32_t* increments)
{
    // Picks the level for the note's pitch: note 48 is 21 semitones below A440, so 440 ×
    // 2^(-21/12) ≈ 130.8 Hz.
    const auto& level = table.levelFor(440.0 * std::exp2((note - 69) / 12.0));
    const TableReader reader(level, table.frames);
    int f0;
    float t;
    // The position is fixed, so the two frame pointers and the morph fraction t are computed once,
    // outside the timed loop.
    framePosition(table.frames, position, f0, t);
    const float* frameA = reader.data + f0 * reader.stride;
    const float* frameB = frameA + reader.nextFrame;

    uint32_t phases[copies];
    // The starting phases match those given to the oscillator's copies, so both paths step through
    // the same phases.
    for (int c = 0; c < copies; ++c)
        phases[c] = (uint32_t) c * 0x9E3779B9u;
    float out[chunk] = {};
    float gain = 0.25f;

    const auto start = Clock::now();
    for (int r = 0; r < rounds; ++r)
    {
        for (int c = 0; c < copies; ++c)
        {
            uint32_t phase = phases[c];
            const uint32_t step = increments[c];
            for (int i = 0; i < chunk; ++i)
            {
                // The top bits of the 32-bit phase select the sample index. The low bits, scaled
                // by fractionScale, give the interpolation fraction between j and j + 1.
                const uint32_t j = phase >> reader.shift;
                const float fraction = (float) (phase & reader.mask) * reader.fractionScale;
                const float a = frameA[j] + (frameA[j + 1] - frameA[j]) * fraction;
                const float b = frameB[j] + (frameB[j + 1] - frameB[j]) * fraction;
                out[i] += (a + (b - a) * t) * gain;
                phase += step;
            }
            phases[c] = phase;
        }
        gain = -gain; // keeps the sum bounded and the loop honest
    }
    const double seconds = secondsSince(start);
    // Reading one output into a volatile stops the compiler from discarding the timed loop as
    // unused work.
    volatile float sink = out[3];
    (void) sink;
    return perCopySample(seconds, copies);
}

struct WarpSetup
{
    const char* name;
    int type1;
    float amount1;
    int type2;
    float amount2;
};

/** The oscillator A render alone (for FM, A reading B, both with 16 copies, counted together). */
double oscillatorRender(const MipTable& table, const WarpSetup& w, uint32_t* incrementsOut)
{
    const MipTable* tables[3] = {&table, &table, &table};
    EngineParams params;
    for (auto& o : params.osc)
    {
        o.on = false;
        o.unison = copies;
        o.detune = 0.3f;
        o.blend = 0.5f;
        o.level = 0.7f;
        o.pos = position;
    }
    OscParams& a = params.osc[0];
    a.on = true;
    a.warpType[0] = w.type1;
    a.warpAmount[0] = w.amount1;
    a.warpType[1] = w.type2;
    a.warpAmount[1] = w.amount2;
    a.warpSource[0] = a.warpSource[1] = 1;
    // FM and RM read oscillator B, so B is switched on for them. Its 16 copies are then counted
    // too, which doubles the divisor.
    const bool cross = w.type1 == warp::fm || w.type1 == warp::rm;
    params.osc[1].on = cross;

    auto voice = std::make_unique<Voice>();
    voice->note = note;
    // Every oscillator starts at the set position and level, with the same spread of phases as the
    // plain read.
    for (auto& osc : voice->osc)
    {
        osc.curPos = position;
        osc.curLevel = 0.7f;
        for (int c = 0; c < copies; ++c)
            osc.unisonPhase[c] = (uint32_t) c * 0x9E3779B9u;
    }

    float left[chunk], right[chunk];
    float* lefts[3] = {left, left, left};
    float* rights[3] = {right, right, right};
    const OscillatorContext context{tables, rate, 0};
    // The first chunk builds the unison tables and lands the ramps: not timed.
    renderOscillators(context, *voice, params, lefts, rights, chunk, rate, true, 7);
    // Copies the increments that the first chunk computed, so plainLinearRead steps its phases
    // exactly as oscillator A does. Only the no-warp run passes a buffer.
    if (incrementsOut != nullptr)
        std::copy_n(voice->osc[0].unisonInc, copies, incrementsOut);

    const auto start = Clock::now();
    for (int r = 0; r < rounds; ++r)
    {
        std::fill_n(left, chunk, 0.0f);
        std::fill_n(right, chunk, 0.0f);
        // The boolean argument alternates true and false from chunk to chunk, so both of its cases
        // are in the timing.
        renderOscillators(context, *voice, params, lefts, rights, chunk, rate, (r & 1) == 0, 7);
    }
    const double seconds = secondsSince(start);
    volatile float sink = left[5] + right[7];
    (void) sink;
    return perCopySample(seconds, cross ? 2 * copies : copies);
}
} // namespace

std::vector<CopyCost> measureOscillatorCopies()
{
    const auto built = MipTable::build(WavetableBank::tables().at(0), rate);
    const MipTable& table = *built;

    const WarpSetup setups[] = {
        {"oscillator, no warp", warp::off, 0.0f, warp::off, 0.0f},
        {"oscillator, BEND", warp::bend, 0.4f, warp::off, 0.0f},
        {"oscillator, SYNC", warp::sync, 0.5f, warp::off, 0.0f},
        {"oscillator, PWM", warp::pwm, 0.5f, warp::off, 0.0f},
        {"oscillator, MIRROR", warp::mirror, 0.5f, warp::off, 0.0f},
        {"oscillator, SYNC then MIRROR", warp::sync, 0.5f, warp::mirror, 0.3f},
        {"oscillator, FM (cross path)", warp::fm, 0.5f, warp::off, 0.0f},
    };

    uint32_t increments[copies];
    std::vector<CopyCost> costs;
    // Each figure is the best of a few runs: the machine may be shared.
    auto best = [](auto measure)
    {
        double b = measure();
        for (int i = 0; i < 4; ++i)
            b = std::min(b, measure());
        return b;
    };
    // The no-warp render is measured first because its call fills increments, which the plain read
    // on the next line needs. The plain read still appears first in the list.
    const double ownPlain = best([&] { return oscillatorRender(table, setups[0], increments); });
    costs.push_back({"plain two-frame linear read", best([&] { return plainLinearRead(table, increments); })});
    costs.push_back({setups[0].name, ownPlain});
    for (size_t i = 1; i < std::size(setups); ++i)
        costs.push_back({setups[i].name, best([&] { return oscillatorRender(table, setups[i], nullptr); })});
    return costs;
}

double measureMipTableBuild()
{
    const auto& source = WavetableBank::tables().at(0);
    // Starts at 1e9 seconds so the first run always replaces it; the result is returned in
    // milliseconds.
    double bestSeconds = 1.0e9;
    for (int i = 0; i < 3; ++i)
    {
        const auto start = Clock::now();
        auto table = MipTable::build(source, rate);
        bestSeconds = std::min(bestSeconds, secondsSince(start));
    }
    return bestSeconds * 1.0e3;
}
} // namespace vf::bench
