/*
 * Checks the wavetable oscillators against hand-worked values on small synthetic tables: unison
 * pitch and gain laws, frame-position reads and ramps, warp shapes, mip-level choice,
 * cross-modulation order and silent or missing sources. makeTable builds a MipTable from a fill
 * function. OscRig owns one voice with its parameters and output buffers. A test sets parameters,
 * calls start() to copy them into the oscillator state with phases at 0, then calls render() to
 * feed renderOscillators in chunks that never cross a control block. referenceRender is a separate
 * sample-by-sample loop, and the block renderer's output must stay within 2e-5 of it.
 */
#include "support/TestConstants.h"
#include "synth/Oscillator.h"
#include "synth/OscillatorRead.h"
#include "synth/Unison.h"
#include "synth/Warp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

// The wavetable oscillators against the behaviour they must have, on small hand-made tables.

namespace
{
using namespace vf::synth;

using vf::test::fs;
// The span of the 32-bit phase accumulator: an increment divided by this gives cycles per sample,
// and a phase divided by it gives the position in the cycle.
constexpr double twoTo32 = 4294967296.0;

/** A table whose frames are filled by fill(frame, position in the cycle 0..1), every level alike. */
MipTable makeTable(int frames, int size, int levels, const std::function<float(int, double)>& fill)
{
    // Each call takes the next value, so no two tables built here share a serial.
    static uint64_t nextSerial = 1u << 20;
    MipTable t;
    t.frames = frames;
    t.sampleRate = fs;
    t.maxFreq = 0.49 * fs;
    // baseFreq times the harmonic count equals maxFreq, so the size/2 - 1 harmonics of a full
    // table just reach maxFreq at baseFreq; for size 256 that is 0.49 fs / 127.
    t.baseFreq = t.maxFreq / (size / 2 - 1);
    t.serial = nextSerial++;
    for (int l = 0; l < levels; ++l)
    {
        MipTable::Level level;
        level.size = size;
        level.harmonics = size / 2 - 1;
        for (int f = 0; f < frames; ++f)
        {
            for (int j = 0; j < size; ++j)
                level.samples.push_back(fill(f, (double) j / size));
            // Each frame ends with a copy of its first sample, so a frame takes size + 1 slots and
            // interpolation at the last index can read j + 1 without wrapping; the index subtracts
            // size because exactly size samples were just pushed for this frame.
            level.samples.push_back(level.samples[level.samples.size() - (size_t) size]);
        }
        t.levels.push_back(std::move(level));
    }
    return t;
}

// Frame f is a sine of amplitude 1 + 0.5 f, so the frames differ and the frame position changes
// the output.
MipTable sineTable(int frames = 2)
{
    return makeTable(frames, 1024, 1,
                     [](int f, double x)
                     { return (float) ((1.0 + 0.5 * f) * std::sin(2.0 * juce::MathConstants<double>::pi * x)); });
}

/** One voice with its own parameters and buses, playing whatever oscillators are switched on. */
struct OscRig
{
    // All three oscillators start off at level 1 with no detune and blend 1, then only the first
    // is switched on. Note 69 sits at 440 Hz in copyOffsets' conversion, and the tables left out
    // stay null.
    explicit OscRig(const MipTable* a, const MipTable* b = nullptr, const MipTable* c = nullptr) : tables{a, b, c}
    {
        for (auto& o : params.osc)
        {
            o.on = false;
            o.level = 1.0f;
            o.detune = 0.0f;
            o.blend = 1.0f;
        }
        params.osc[0].on = true;
        voice.note = 69;
    }

    /** Starts the oscillators as a voice start does: values in force, phases at 0. */
    void start()
    {
        for (int i = 0; i < 3; ++i)
        {
            auto& s = voice.osc[i];
            // Resetting the whole state puts every phase at 0; the cur* values then take the
            // targets, so nothing ramps at the first block.
            s = OscillatorState{};
            s.curPos = params.osc[i].pos;
            s.curLevel = params.osc[i].level;
            s.curDetune = params.osc[i].detune;
            for (int k = 0; k < 2; ++k)
                s.curWarpAmount[k] = params.osc[i].warpAmount[k];
        }
        // controlPos counts base-rate samples into the 32-sample control block.
        controlPos = 0;
    }

    /** Renders n samples in control-block chunks; returns each oscillator's left and right. */
    void render(int n, int factor = 1)
    {
        for (auto& b : out)
            b.assign((size_t) n, 0.0f);
        for (int done = 0; done < n;)
        {
            // A control block is 32 base-rate samples, which is 32 * factor at the rendering rate.
            // With factor 2 and controlPos 0, a chunk is at most 64 samples long, so no chunk
            // crosses a block boundary.
            const int len = std::min(n - done, 32 * factor - controlPos * factor);
            float* left[3];
            float* right[3];
            for (int i = 0; i < 3; ++i)
            {
                left[i] = out[(size_t) (2 * i)].data() + done;
                right[i] = out[(size_t) (2 * i + 1)].data() + done;
            }
            const OscillatorContext context{tables, fs, controlPos};
            // The rate passed is the oversampled one. The flag is true only when the chunk starts
            // a control block, which is where new targets are taken up.
            renderOscillators(context, voice, params, left, right, len, fs * factor, controlPos == 0, 7);
            done += len;
            // Converts back to base-rate samples and wraps at the block end; render(40) at factor
            // 1 gives a chunk of 32 (controlPos 0) and then one of 8 (controlPos 8).
            controlPos = (controlPos + len / factor) % 32;
        }
    }

    // Sums left and right, so one centred copy split evenly between the channels reads at its full
    // value.
    std::vector<float> mono(int osc) const
    {
        std::vector<float> m(out[0].size());
        for (size_t s = 0; s < m.size(); ++s)
            m[s] = out[(size_t) (2 * osc)][s] + out[(size_t) (2 * osc + 1)][s];
        return m;
    }

    const MipTable* tables[3];
    EngineParams params;
    Voice voice;
    int controlPos = 0;
    // Left of oscillator i is at 2 i and right at 2 i + 1.
    std::vector<float> out[6];
};

/** Each copy's offset from the note in semitones, from its phase increment. */
std::vector<double> copyOffsets(const OscillatorState& s, int note)
{
    std::vector<double> offsets;
    for (int i = 0; i < s.unisonCount; ++i)
    {
        const double f = s.unisonInc[i] / twoTo32 * fs;
        offsets.push_back(12.0 * std::log2(f / 440.0) + 69.0 - note);
    }
    return offsets;
}

TEST(OscillatorTest, UnisonCopiesSpreadByTheDetuneLawAndTheStack)
{
    struct Case
    {
        int unison;
        float detune;
        int stack;
        std::vector<double> offsets;
    };
    // Copies spread linearly between minus and plus detune^1.5 semitones. A nonzero stack adds
    // intervals copy by copy: stack 1 puts an octave on every odd copy, stack 2 a fifth, and stack
    // 3 cycles 0, 4, 7, 12. A single copy gets no spread and no interval.
    const Case cases[] = {
        {1, 1.0f, 3, {0.0}},
        {2, 1.0f, 0, {-1.0, 1.0}},
        {3, 0.25f, 0, {-0.125, 0.0, 0.125}}, // 0.25^1.5 semitones at the edges
        {4, 0.0f, 1, {0, 12, 0, 12}},
        {2, 0.0f, 2, {0, 7}},
        {8, 0.0f, 3, {0, 4, 7, 12, 0, 4, 7, 12}},
        {5, 1.0f, 1, {-1.0, -0.5 + 12, 0.0, 0.5 + 12, 1.0}},
    };
    const MipTable table = sineTable();
    for (const Case& c : cases)
    {
        OscRig rig(&table);
        rig.params.osc[0].unison = c.unison;
        rig.params.osc[0].detune = c.detune;
        rig.params.osc[0].stack = c.stack;
        // Half a semitone on every copy, checked by the + 0.5 on each expected offset.
        rig.params.osc[0].pitch = 0.5f;
        rig.start();
        rig.render(32);
        const auto offsets = copyOffsets(rig.voice.osc[0], 69);
        ASSERT_EQ(offsets.size(), c.offsets.size());
        for (size_t i = 0; i < offsets.size(); ++i)
        {
            EXPECT_NEAR(offsets[i], c.offsets[i] + 0.5, 1.0e-6) << c.unison << " " << c.stack << " copy " << i;
            // A lone copy has side -1, while copies of a wider unison alternate sides 0 and 1 by
            // index.
            EXPECT_EQ(rig.voice.osc[0].unisonSide[i], c.unison == 1 ? -1 : (int) i % 2);
        }
    }
}

TEST(OscillatorTest, UnisonGainsKeepThePowerAndNeverDivideByZero)
{
    struct Case
    {
        int unison;
        float blend;
        std::vector<float> gains;
    };
    // Two equal gains whose squares sum to 1.
    const float h = (float) std::sqrt(0.5);
    // Raw gain is 1 - |u| (1 - blend) with u from -1 to 1 across the copies, then normalised to
    // unit power. With 3 copies and blend 0 the raw gains are 0, 1, 0, and these already have unit
    // power.
    const Case cases[] = {
        {1, 0.0f, {1.0f}},
        {2, 1.0f, {h, h}},
        {2, 0.0f, {h, h}}, // both copies sit at the edge: blend 0 must not silence them
        {3, 0.0f, {0.0f, 1.0f, 0.0f}},
        {3, 1.0f, {1.0f / std::sqrt(3.0f), 1.0f / std::sqrt(3.0f), 1.0f / std::sqrt(3.0f)}},
    };
    const MipTable table = sineTable();
    for (const Case& c : cases)
    {
        OscRig rig(&table);
        rig.params.osc[0].unison = c.unison;
        rig.params.osc[0].blend = c.blend;
        rig.params.osc[0].detune = 0.5f;
        rig.start();
        rig.render(64);
        for (size_t i = 0; i < c.gains.size(); ++i)
            EXPECT_NEAR(rig.voice.osc[0].unisonGain[i], c.gains[i], 1.0e-6f) << c.unison << " " << c.blend;
        for (float x : rig.mono(0))
            ASSERT_TRUE(std::isfinite(x));
    }

    // With 7 copies at blend 0.3, the raw edge gains are 0.3, and the normalised gains must still
    // square-sum to 1.
    OscRig rig(&table);
    rig.params.osc[0].unison = 7;
    rig.params.osc[0].blend = 0.3f;
    rig.start();
    rig.render(32);
    double power = 0.0;
    for (int i = 0; i < 7; ++i)
        power += rig.voice.osc[0].unisonGain[i] * rig.voice.osc[0].unisonGain[i];
    EXPECT_NEAR(power, 1.0, 1.0e-6);
}

TEST(OscillatorTest, PositionReadsTheTwoFramesAroundIt)
{
    // Frame k holds the constant k, so the output is the frame position itself.
    const MipTable table = makeTable(64, 256, 1, [](int f, double) { return (float) f; });
    struct Case
    {
        float pos, expected;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{0.5f, 31.5f}, Case{1.0f, 63.0f}, Case{-0.2f, 0.0f}, Case{1.5f, 63.0f},
                         Case{0.25f, 15.75f}})
    {
        OscRig rig(&table);
        rig.params.osc[0].pos = c.pos;
        rig.start();
        rig.render(40);
        for (float x : rig.mono(0))
            ASSERT_NEAR(x, c.expected, 1.0e-4f) << c.pos;
        // The left channel holds half the summed output.
        EXPECT_NEAR(rig.out[0][5], 0.5f * c.expected, 1.0e-4f); // one copy plays in the middle
    }
}

TEST(OscillatorTest, PositionChangesRampOverOneControlBlockAndLandExactly)
{
    // Nine frames, so position 0.5 lands exactly on frame 4.
    const MipTable table = makeTable(9, 256, 1, [](int f, double) { return (float) f; });
    for (int factor : {1, 2, 4})
    {
        OscRig rig(&table);
        // start() runs before the new position is set, so curPos begins at the old value 0 and
        // must ramp to 0.5.
        rig.start();
        rig.params.osc[0].pos = 0.5f; // frame 4 after the ramp
        rig.render(64 * factor, factor);
        const auto m = rig.mono(0);
        // The ramp spans one control block at the rendering rate, so it gets longer with the
        // factor; m rises by 4 / ramp per sample.
        const int ramp = 32 * factor;
        for (int s = 0; s < ramp; ++s)
            EXPECT_NEAR(m[(size_t) s], 4.0f * s / ramp, 1.0e-4f) << factor << " " << s;
        for (int s = ramp; s < 2 * ramp; ++s)
            EXPECT_FLOAT_EQ(m[(size_t) s], 4.0f);
        // The exact equality shows the ramp ends on the target itself, with no rounding residue.
        EXPECT_EQ(rig.voice.osc[0].curPos, 0.5f);
    }
}

TEST(OscillatorTest, WarpShapesBendThePhase)
{
    using namespace warp;
    struct Case
    {
        int type;
        double y;
        float a;
        double expected;
    };
    // BEND raises y to 1 + 7a, so a = 1/7 squares it. SYNC takes the fraction of y (1 + 7a): 0.3 *
    // 8 = 2.4 gives 0.4. PWM splits the cycle at w = 0.5 - 0.49a: at a = 1, w = 0.01, so 0.005
    // maps to 0.25 and 0.505 maps to 0.5 + 0.495 * 0.5 / 0.99 = 0.75. FM, RM and off leave the
    // phase as it is here.
    const Case cases[] = {
        {bend, 0.5, 1.0f / 7.0f, 0.25}, {bend, 0.9, 1.0f, std::pow(0.9, 8.0)},
        {warp::sync, 0.3, 1.0f, 0.4},   {warp::sync, 0.5, 3.0f / 7.0f, 0.0},
        {pwm, 0.005, 1.0f, 0.25},       {pwm, 0.01, 1.0f, 0.5},
        {pwm, 0.505, 1.0f, 0.75},       {pwm, 0.125, 0.5f, 0.125 / 0.51},
        {mirror, 0.25, 1.0f, 0.25},     {mirror, 0.75, 1.0f, 0.25},
        {mirror, 0.75, 0.5f, 0.5},      {fm, 0.3, 1.0f, 0.3},
        {rm, 0.3, 1.0f, 0.3},           {off, 0.7, 1.0f, 0.7},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(warpShape(c.type, c.y, c.a), c.expected, 1.0e-7) << c.type << " " << c.y;
    for (int type = 0; type <= 6; ++type)
        for (double y : {0.0, 0.3, 0.5, 0.99})
            EXPECT_EQ(warpShape(type, y, 0.0f), y) << type; // amount 0 leaves every phase as it is

    // The oscillator's BEND takes its power from a polynomial: within a few millionths of a cycle.
    double worst = 0.0;
    for (float a : {0.0f, 0.13f, 0.5f, 1.0f})
        for (int i = 0; i <= 4096; ++i)
        {
            const float y = (float) i / 4096.0f;
            // The exponent 1 + 7a runs from 1 to 8, the range BEND uses; the error is measured
            // against pow in double precision over 4097 evenly spaced phases.
            worst = std::max(worst, std::abs(bendPower(y, 1.0f + 7.0f * a) - std::pow((double) y, 1.0 + 7.0 * a)));
        }
    EXPECT_LT(worst, 2.0e-6);
    EXPECT_EQ(bendPower(0.0f, 8.0f), 0.0f);
}

/** A straightforward sample-by-sample rendering of one oscillator, written from the oscillator's
    rules without any of its structure. */
std::vector<float> referenceRender(const MipTable& table, const OscParams& o, int note, int n)
{
    // The copy count is clamped to 1..16; this loop models no stack.
    const int count = std::clamp(o.unison, 1, 16);
    const float spread = std::pow(o.detune, 1.5f); // semitones, as the parameters store them
    // b is how many times faster than the note a SYNC warp runs through the wave, and it raises
    // the frequency used to pick the mip level.
    double b = 1.0;
    for (int k = 0; k < 2; ++k)
        if (o.warpType[k] == warp::sync && o.warpAmount[k] > 0.0f)
            b *= 1.0 + 7.0 * o.warpAmount[k];
    std::vector<double> phase((size_t) count, 0.0), inc((size_t) count), gain((size_t) count, 1.0);
    std::vector<const MipTable::Level*> level((size_t) count);
    double sumSquares = 0.0;
    for (int i = 0; i < count; ++i)
    {
        // u runs from -1 for the first copy to +1 for the last, and is 0 for a lone copy.
        const float u = count == 1 ? 0.0f : 2.0f * (float) i / (float) (count - 1) - 1.0f;
        const float offset = o.pitch + u * spread;
        const double f = 440.0 * std::pow(2.0, (note + (double) offset - 69.0) / 12.0);
        // The increment is rounded to a whole phase step, so every copy advances exactly as a
        // 32-bit accumulator would.
        inc[(size_t) i] = std::round(f / fs * twoTo32);
        level[(size_t) i] = &table.levels[(size_t) table.levelIndex(f * b)];
        if (count > 1)
            gain[(size_t) i] = 1.0 - std::abs(u) * (1.0 - o.blend);
        sumSquares += gain[(size_t) i] * gain[(size_t) i];
    }
    for (auto& g : gain)
        g /= count > 1 ? std::sqrt(sumSquares) : 1.0;

    // Active warps apply in slot order, and an amount of 0 skips its slot.
    auto warped = [&](double y)
    {
        for (int k = 0; k < 2; ++k)
            if (o.warpAmount[k] > 0.0f)
                y = warpShape(o.warpType[k], y, o.warpAmount[k]);
        return y;
    };
    const double position = std::clamp(o.pos, 0.0f, 1.0f) * (table.frames - 1);
    // Capping at frames - 2 keeps f0 + 1 inside the table; at position 1, f0 = frames - 2 and t =
    // 1, which reads the last frame.
    const int f0 = std::min(table.frames - 2, (int) position);
    const double t = position - f0;
    auto read = [&](const MipTable::Level& l, double y)
    {
        // Going through a 32-bit phase wraps y = 1 back to 0, matching the accumulator. Each
        // lookup is then linear within a frame and linear again between f0 and f0 + 1.
        const auto ph = (uint32_t) (uint64_t) (y * twoTo32);
        const double x = ph / twoTo32 * l.size;
        const int j = (int) x;
        const double r = x - j;
        const float* a = l.frame(f0);
        const float* c = l.frame(f0 + 1);
        const double va = a[j] + (a[j + 1] - a[j]) * r;
        const double vc = c[j] + (c[j + 1] - c[j]) * r;
        return va + (vc - va) * t;
    };
    const bool shaping = (warp::shapesPhase(o.warpType[0]) && o.warpAmount[0] > 0.0f) ||
                         (warp::shapesPhase(o.warpType[1]) && o.warpAmount[1] > 0.0f);

    std::vector<float> out((size_t) n, 0.0f);
    // owed carries the part of a correction that belongs to the following sample.
    std::vector<double> owed((size_t) count, 0.0);
    for (int s = 0; s < n; ++s)
        for (int i = 0; i < count; ++i)
        {
            const auto& l = *level[(size_t) i];
            double value = read(l, warped(phase[(size_t) i] / twoTo32)) + owed[(size_t) i];
            owed[(size_t) i] = 0.0;
            const double next = phase[(size_t) i] + inc[(size_t) i];
            // When a shaping warp wraps, the warped read jumps by 2q. The step is spread as (1 -
            // d)^2 q on this sample and -d^2 q on the next, where d is the fraction of this
            // sample's step taken before the wrap.
            if (shaping && next >= twoTo32)
            {
                const double d = (twoTo32 - phase[(size_t) i]) / inc[(size_t) i];
                // The cap below 1 keeps the read at the end of the cycle, since read would wrap
                // 1.0 to the start.
                const double q = (read(l, warped(0.0)) - read(l, std::min(warped(1.0), 0.999999999))) / 2.0;
                value += (1.0 - d) * (1.0 - d) * q;
                owed[(size_t) i] = -d * d * q;
            }
            // A lone shaping warp smooths the corners where the phase changes speed at once:
            // delta (1 - d)^3 / 6 now and delta d^3 / 6 next, delta the change of slope per sample.
            const int lone = (o.warpType[1] == warp::off || o.warpAmount[1] <= 0.0f)   ? 0
                             : (o.warpType[0] == warp::off || o.warpAmount[0] <= 0.0f) ? 1
                                                                                       : -1;
            const double a = lone >= 0 ? o.warpAmount[lone] : 0.0;
            const int type = lone >= 0 ? o.warpType[lone] : warp::off;
            if (a > 0.0 && warp::shapesPhase(type))
            {
                auto slope = [&](double y)
                {
                    const double x = (double) (uint32_t) (uint64_t) (y * twoTo32) / twoTo32 * l.size;
                    const int j = (int) x;
                    const float* fa = l.frame(f0);
                    const float* fc = l.frame(f0 + 1);
                    // The frame-interpolated slope in wave units per cycle, taken from the segment
                    // that holds y.
                    return ((fa[j + 1] - fa[j]) * (1.0 - t) + (fc[j + 1] - fc[j]) * t) * l.size;
                };
                const double c = inc[(size_t) i] / twoTo32; // cycles per sample
                const double y = phase[(size_t) i] / twoTo32;
                const bool restarts = next >= twoTo32;
                const double dWrap = (twoTo32 - phase[(size_t) i]) / inc[(size_t) i];
                double d = -1.0, delta = 0.0;
                if (type == warp::bend && restarts)
                {
                    const double p = 1.0 + 7.0 * a;
                    d = dWrap;
                    delta = slope(0.0) * (std::pow(c, p - 1.0) - (1.0 - std::pow(1.0 - c, p)) / c) * c;
                }
                else if (type == warp::pwm && 0.5 - 0.49 * a >= c)
                {
                    const double w = 0.5 - 0.49 * a;
                    if (restarts)
                        d = dWrap, delta = slope(0.0) * (0.5 / w - 0.5 / (1.0 - w)) * c;
                    else if (y < w && y + c >= w)
                        d = (w - y) / c, delta = slope(0.5) * (0.5 / (1.0 - w) - 0.5 / w) * c;
                }
                else if (type == warp::sync && restarts)
                {
                    // The slave's read turns from its slope at p (modulo one cycle) back to that at 0.
                    const double p = 1.0 + 7.0 * a;
                    d = dWrap;
                    delta = (slope(0.0) - slope(std::min(p - std::floor(p), 0.999999999))) * p * c;
                }
                else if (type == warp::mirror)
                {
                    if (restarts)
                        d = dWrap, delta = (slope(0.0) - slope(1.0 - a) * (1.0 - 2.0 * a)) * c;
                    else if (y < 0.5 && y + c >= 0.5)
                        d = (0.5 - y) / c, delta = slope(0.5) * (-2.0 * a) * c;
                }
                // A negative d means no corner fell inside this sample's step.
                if (d >= 0.0)
                {
                    value += delta * (1.0 - d) * (1.0 - d) * (1.0 - d) / 6.0;
                    owed[(size_t) i] += delta * d * d * d / 6.0;
                }
            }
            out[(size_t) s] += (float) (value * gain[(size_t) i] * o.level);
            // fmod keeps the phase within one 32-bit cycle.
            phase[(size_t) i] = std::fmod(next, twoTo32);
        }
    return out;
}

TEST(OscillatorTest, BlockPathsMatchAPlainReferenceLoop)
{
    // Four frames alternate a saw and a third-harmonic sine over 12 identical levels.
    const MipTable table = makeTable(4, 512, 12,
                                     [](int f, double x)
                                     {
                                         const double saw = 2.0 * x - 1.0;
                                         return (float) (f % 2 == 0 ? saw : std::sin(6.283185307179586 * x * 3.0));
                                     });
    using namespace warp;
    struct Case
    {
        int unison;
        int w1, w2;
        float a1, a2;
    };
    // Unison counts from 1 to 16 are paired with off and the phase-shaping warps, none of them
    // using a stack.
    const Case cases[] = {
        {1, off, off, 0.0f, 0.0f},        {6, off, off, 0.0f, 0.0f},         {5, bend, mirror, 0.4f, 0.3f},
        {3, warp::sync, off, 0.6f, 0.0f}, {16, pwm, warp::sync, 0.7f, 0.2f}, {2, mirror, off, 1.0f, 0.0f},
        {4, off, bend, 0.0f, 0.9f},       {1, warp::sync, off, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        OscRig rig(&table);
        OscParams& o = rig.params.osc[0];
        o.unison = c.unison;
        o.detune = 0.6f;
        o.blend = 0.3f;
        o.pos = 0.4f;
        o.level = 0.7f;
        o.pitch = 7.25f; // not a whole number of samples per cycle
        o.warpType[0] = c.w1;
        o.warpType[1] = c.w2;
        o.warpAmount[0] = c.a1;
        o.warpAmount[1] = c.a2;
        rig.voice.note = 57;
        rig.start();
        // Forty control blocks, long enough for many wraps and corners at every copy's pitch.
        const int n = 32 * 40;
        rig.render(n);
        const auto expected = referenceRender(table, o, 57, n);
        const auto got = rig.mono(0);
        double worst = 0.0;
        for (int s = 0; s < n; ++s)
            worst = std::max(worst, (double) std::abs(got[(size_t) s] - expected[(size_t) s]));
        EXPECT_LT(worst, 2.0e-5) << c.unison << " " << c.w1 << "/" << c.w2;
    }
}

TEST(OscillatorTest, SyncReadsTheWaveSeveralTimesPerCycleFromALevelWithFewerHarmonics)
{
    // A ramp rising from 0 to 1, so each restart of the read shows up as a drop of almost 1.
    const MipTable table = makeTable(2, 256, 20, [](int, double x) { return (float) x; }); // a rising ramp
    OscRig rig(&table);
    OscParams& o = rig.params.osc[0];
    o.warpType[0] = warp::sync;
    o.warpAmount[0] = 1.0f;
    rig.voice.note = 45; // 110 Hz
    rig.start();
    rig.render(436); // one master cycle is 436.36 samples
    const auto m = rig.mono(0);
    int restarts = 0;
    for (size_t s = 1; s < m.size(); ++s)
        restarts += m[s] < m[s - 1] - 0.5f ? 1 : 0;
    EXPECT_EQ(restarts, 7); // eight passes through the ramp in one cycle
    EXPECT_EQ(rig.voice.osc[0].unisonMip[0], &table.levels[(size_t) table.levelIndex(110.0 * 8.0)]);
    // Eight times the note must select a later level than the note alone.
    EXPECT_GT(table.levelIndex(110.0 * 8.0), table.levelIndex(110.0));
}

TEST(OscillatorTest, WarpedCopiesReadTheLevelForTheirFastestPhase)
{
    // Each level keeps the harmonics that stay below the Nyquist frequency at the pitches it serves:
    // a copy whose warp runs through the wave k times faster than the note at its fastest reads the
    // level for k times the note.
    const MipTable table = makeTable(2, 256, 37, [](int, double x) { return (float) x; });
    struct Case
    {
        int type;
        float amount;
        double speed;
    };
    // The fastest phase speed is the warp's steepest slope. BEND peaks at 1 + 7a (8 and 4.5), and
    // SYNC gives 8 at amount 1. PWM reaches 0.5 / w, with w = 0.01 at amount 1 and 0.255 at amount
    // 0.5.
    const Case cases[] = {
        {warp::bend, 1.0f, 8.0},        {warp::bend, 0.5f, 4.5},   {warp::sync, 1.0f, 8.0}, {warp::pwm, 1.0f, 50.0},
        {warp::pwm, 0.5f, 0.5 / 0.255}, {warp::mirror, 1.0f, 1.0}, {warp::fm, 0.5f, 6.0},   {warp::rm, 1.0f, 1.0},
    };
    for (const Case& c : cases)
    {
        OscRig rig(&table, &table);
        rig.params.osc[0].warpType[0] = c.type;
        rig.params.osc[0].warpAmount[0] = c.amount;
        // The modulation source is oscillator 1, which is left off.
        rig.params.osc[0].warpSource[0] = 1;
        rig.voice.note = 45; // 110 Hz
        rig.start();
        rig.render(32);
        EXPECT_EQ(rig.voice.osc[0].unisonMip[0], &table.levels[(size_t) table.levelIndex(110.0 * c.speed)])
            << c.type << " " << c.amount;
    }
}

TEST(OscillatorTest, CrossModulationReadsEarlierOscillatorsNowAndLaterOnesASampleLate)
{
    const MipTable half = makeTable(2, 256, 1, [](int, double) { return 0.5f; });
    const MipTable one = makeTable(2, 256, 1, [](int, double) { return 1.0f; });
    // A and C ring-modulated by B at amount 1: each gives 4 x B's latest output.
    OscRig rig(&one, &half, &one);
    // A and C each take B as the ring-modulation source at full amount, and B plays too.
    for (int i : {0, 2})
    {
        rig.params.osc[i].on = true;
        rig.params.osc[i].warpType[0] = warp::rm;
        rig.params.osc[i].warpAmount[0] = 1.0f;
        rig.params.osc[i].warpSource[0] = 1;
    }
    rig.params.osc[1].on = true;
    rig.start();
    rig.render(4);
    const auto a = rig.mono(0);
    const auto c = rig.mono(2);
    // Oscillators render in index order, so A reads B's output from the sample before, which is 0
    // right after start().
    EXPECT_FLOAT_EQ(a[0], 0.0f); // B has not played yet
    EXPECT_FLOAT_EQ(a[1], 2.0f);
    EXPECT_FLOAT_EQ(c[0], 2.0f); // B already played this sample
    EXPECT_FLOAT_EQ(c[3], 2.0f);
}

TEST(OscillatorTest, SilentSourcesLeaveFmAloneAndSilenceRm)
{
    const MipTable table = sineTable();
    auto play = [&](int type, float amount, bool sourceOn)
    {
        OscRig rig(&table, &table);
        rig.params.osc[0].warpType[1] = type;
        rig.params.osc[0].warpAmount[1] = amount;
        rig.params.osc[0].warpSource[1] = 1;
        rig.params.osc[1].on = sourceOn;
        rig.params.osc[1].level = 0.0f; // heard or not, its output still modulates
        rig.start();
        // 300 samples is several cycles of the sine at 440 Hz.
        rig.render(300);
        return rig.mono(0);
    };
    const auto plain = play(warp::off, 0.0f, false);
    const auto fmSilent = play(warp::fm, 1.0f, false);
    const auto rmSilent = play(warp::rm, 1.0f, false);
    const auto fmLive = play(warp::fm, 0.5f, true);
    double fmSilentDiff = 0.0, rmPeak = 0.0, fmLiveDiff = 0.0;
    for (size_t s = 0; s < plain.size(); ++s)
    {
        fmSilentDiff = std::max(fmSilentDiff, (double) std::abs(fmSilent[s] - plain[s]));
        rmPeak = std::max(rmPeak, (double) std::abs(rmSilent[s]));
        fmLiveDiff = std::max(fmLiveDiff, (double) std::abs(fmLive[s] - plain[s]));
    }
    EXPECT_LT(fmSilentDiff, 1.0e-6);
    // Exact zero: RM by a source that is off multiplies everything away.
    EXPECT_EQ(rmPeak, 0.0);
    EXPECT_GT(fmLiveDiff, 0.1);
}

TEST(OscillatorTest, WarpedPhasesWrapIntoOneCycle)
{
    // A warp driven past its range can land a phase just below 0 or at 1: both wrap.
    EXPECT_EQ(phaseFromCycles(0.5), 0x80000000u);
    // One whole cycle wraps to phase 0, and -0.25 cycles wraps to three quarters of a cycle.
    EXPECT_EQ(phaseFromCycles(1.0), 0u);
    EXPECT_EQ(phaseFromCycles(-0.25), 0xC0000000u);
}

TEST(OscillatorTest, ASourceSwitchedOffReadsAsSilence)
{
    // A at RM amount 1 from B: silent as soon as B is off, not held at B's last sample.
    const MipTable table = sineTable();
    OscRig rig(&table, &table);
    rig.params.osc[0].warpType[0] = warp::rm;
    rig.params.osc[0].warpAmount[0] = 1.0f;
    rig.params.osc[0].warpSource[0] = 1;
    rig.params.osc[1].on = true;
    rig.start();
    rig.render(77); // B stops part-way through a cycle
    // render() clears the buffers first, so only the samples after B is switched off are checked.
    rig.params.osc[1].on = false;
    rig.render(64);
    for (float x : rig.mono(0))
        ASSERT_EQ(x, 0.0f);
}

TEST(OscillatorTest, OscillatorsRingModulatingEachOtherStayBounded)
{
    // Each multiplies the other's output: unbounded, the loop overflows within a few samples.
    const MipTable table = makeTable(2, 256, 1, [](int, double) { return 1.0f; });
    OscRig rig(&table, &table);
    for (int i : {0, 1})
    {
        rig.params.osc[i].on = true;
        rig.params.osc[i].unison = 4;
        rig.params.osc[i].warpType[0] = warp::rm;
        rig.params.osc[i].warpAmount[0] = 1.0f;
        // Each oscillator takes the other as its source, with four copies each.
        rig.params.osc[i].warpSource[0] = 1 - i;
    }
    rig.start();
    // Without a nonzero seed, the two outputs would multiply from silence and stay at 0.
    rig.voice.osc[1].lastOut = 1.0f;
    rig.render(256);
    for (int i : {0, 1})
        for (float x : rig.mono(i))
            ASSERT_TRUE(std::isfinite(x) && std::abs(x) < 100.0f) << x;
}

TEST(OscillatorTest, AMissingTableLeavesTheOscillatorSilentAndFrozen)
{
    const MipTable table = sineTable();
    OscRig rig(nullptr, &table);
    rig.params.osc[1].on = true;
    rig.start();
    // An arbitrary phase set after start(); seeing it unchanged shows that a null table neither
    // renders nor advances the phase.
    rig.voice.osc[0].unisonPhase[0] = 99u;
    rig.render(64);
    for (float x : rig.mono(0))
        ASSERT_EQ(x, 0.0f);
    EXPECT_EQ(rig.voice.osc[0].unisonPhase[0], 99u);
    // Oscillator 1 has a table and must still sound beside the silent one.
    EXPECT_GT(std::abs(rig.mono(1)[10]), 0.0f);
}
} // namespace
