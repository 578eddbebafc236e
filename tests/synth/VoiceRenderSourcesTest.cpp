/*
 * These tests call the sub-oscillator and noise render functions directly, in chunks of up to 32
 * samples, with the phase or generator state carried by reference from one call to the next.
 * crossingsPerSecond and rms measure pitch and level. The tests check the sub's octave-down pitch,
 * its 0.35 peak, and its phase wrap on steps larger than one cycle. For the noise, they check each
 * colour's level and spectral tilt, and that white noise takes one generator step per sample.
 */
#include "dsp/Random48.h"
#include "support/TestConstants.h"
#include "synth/NoiseSource.h"
#include "synth/SubOscillator.h"

#include "FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace vf::synth;
using namespace vf::dsp;

using vf::test::fs;

std::vector<float> renderSub(int note, float pitchOffset, SubShape shape, float level, int samples)
{
    std::vector<float> out((size_t) samples);
    float phase = 0.0f;
    const float inc = SubOscillator::increment(note, pitchOffset, fs);
    for (int start = 0; start < samples; start += 32)
        SubOscillator::render(phase, inc, shape, level, out.data() + start, std::min(32, samples - start));
    return out;
}

/** Cycles per second from the upward zero crossings of one second of signal. */
double crossingsPerSecond(const std::vector<float>& y)
{
    int crossings = 0;
    for (size_t n = 1; n < y.size(); ++n)
        if (y[n - 1] < 0.0f && y[n] >= 0.0f)
            ++crossings;
    // Over one second of signal, the crossing count is already the frequency in Hz; this scales it
    // for other lengths.
    return crossings * fs / (double) y.size();
}

TEST(SubOscillator, SoundsAnOctaveBelowTheNotePlusGlideAndBend)
{
    struct Case
    {
        int note;
        float pitchOffset;
        double hz;
    };
    // Each expected pitch is an octave below the note plus the offset: note 69 gives 220 Hz, 69 +
    // 12 gives 440 Hz, and 81 - 2 = 79 gives half of 783.99, or 391.9954 Hz.
    const Case cases[] = {{69, 0.0f, 220.0}, {60, 0.0f, 130.8128}, {69, 12.0f, 440.0}, {81, -2.0f, 391.9954}};
    for (SubShape shape : {SubShape::Sine, SubShape::Triangle})
        for (const auto& c : cases)
            EXPECT_NEAR(crossingsPerSecond(renderSub(c.note, c.pitchOffset, shape, 1.0f, (int) fs)), c.hz, 1.5)
                << "note " << c.note << " offset " << c.pitchOffset << " shape " << (int) shape;
}

TEST(SubOscillator, PeaksAtItsLevelTimesPointThreeFive)
{
    for (SubShape shape : {SubShape::Sine, SubShape::Triangle})
        for (float level : {1.0f, 0.5f})
        {
            const auto y = renderSub(45, 0.0f, shape, level, 4800);
            float peak = 0.0f, trough = 0.0f;
            for (float v : y)
            {
                peak = std::max(peak, v);
                trough = std::min(trough, v);
            }
            EXPECT_NEAR(peak, 0.35f * level, 1e-3f) << (int) shape;
            EXPECT_NEAR(trough, -0.35f * level, 1e-3f) << (int) shape;
        }
}

TEST(SubOscillator, PhaseStaysInsideOneCycleWhenTheStepPassesAWholeCycle)
{
    // High notes bent far up: the step exceeds one cycle per sample.
    for (float inc : {1.25f, 2.75f, 7.5f})
    {
        float phase = 0.0f;
        std::vector<float> out(256);
        SubOscillator::render(phase, inc, SubShape::Triangle, 1.0f, out.data(), 256);
        EXPECT_GE(phase, 0.0f);
        EXPECT_LT(phase, 1.0f);
        for (size_t n = 0; n < out.size(); ++n)
        {
            // The expected phase is wrapped in double precision, so it stays exact over 256 steps;
            // for example, step 3 at an increment of 2.75 gives 8.25, which wraps to 0.25.
            const float expectedPhase = (float) std::fmod((double) n * inc, 1.0);
            ASSERT_NEAR(out[n], SubOscillator::value(SubShape::Triangle, expectedPhase) * 0.35f, 1e-3f) << n;
        }
    }
}

std::vector<float> renderNoise(NoiseType type, float tone, float level, int samples, uint64_t seed = 1)
{
    std::vector<float> out((size_t) samples);
    uint64_t state = seed;
    // The pink memories and the coloured one-pole state start at zero and carry across chunks, as
    // phase does for the sub.
    float pink[3] = {};
    float colored = 0.0f;
    for (int start = 0; start < samples; start += 32)
        NoiseSource::render(state, pink, colored, type, tone, level, out.data() + start, std::min(32, samples - start));
    return out;
}

double rms(const std::vector<float>& y)
{
    double sum = 0.0;
    for (float v : y)
        sum += (double) v * v;
    return std::sqrt(sum / (double) y.size());
}

TEST(NoiseSource, LevelsAndSpectraOfTheThreeColours)
{
    const int samples = 1 << 17;
    // Uniform noise in ±0.25 has an RMS of 0.25 / sqrt(3), about 0.1443.
    const double whiteRms = 0.25 / std::sqrt(3.0); // uniform in +-0.25 at full level

    const auto white = renderNoise(NoiseType::White, 0.5f, 1.0f, samples);
    EXPECT_NEAR(rms(white), whiteRms, 0.01 * whiteRms);
    for (float v : white)
        ASSERT_LE(std::abs(v), 0.25f);
    EXPECT_NEAR(rms(renderNoise(NoiseType::White, 0.5f, 0.5f, samples)), 0.5 * whiteRms, 0.01 * whiteRms);

    // A one-pole low-pass y += a (w - y) keeps a / (2 - a) of white noise's power.
    for (float tone : {0.0f, 1.0f})
    {
        const double a = NoiseSource::coloredCoefficient(tone);
        // For example, a = 0.5 keeps a third of the power, so the expected RMS is whiteRms times
        // about 0.577, within 3%.
        EXPECT_NEAR(rms(renderNoise(NoiseType::Colored, tone, 1.0f, samples)), whiteRms * std::sqrt(a / (2.0 - a)),
                    0.03 * whiteRms * std::sqrt(a / (2.0 - a)))
            << tone;
    }

    // Four octaves apart: white stays flat, pink falls about 3 dB per octave.
    const double low = 150.0 / fs, high = 2400.0 / fs;
    const double whiteTilt = 10.0 * std::log10(vf::test::bandPower(white, low) / vf::test::bandPower(white, high));
    EXPECT_NEAR(whiteTilt, 0.0, 1.5);
    const auto pink = renderNoise(NoiseType::Pink, 0.5f, 1.0f, samples);
    const double pinkTilt = 10.0 * std::log10(vf::test::bandPower(pink, low) / vf::test::bandPower(pink, high));
    EXPECT_NEAR(pinkTilt, 12.0, 2.0);
}

TEST(NoiseSource, DrawsOneGeneratorStepPerSampleFromTheSharedState)
{
    uint64_t state = 1;
    float pink[3] = {}, colored = 0.0f;
    std::vector<float> out(100);
    NoiseSource::render(state, pink, colored, NoiseType::White, 0.5f, 1.0f, out.data(), 100);

    // Random48 seeded 1 replays the generator. Each output must equal (2u - 1) * 0.25, where u is
    // the next draw, and the final states must match, which shows exactly one draw per sample.
    Random48 reference{1};
    for (int n = 0; n < 100; ++n)
        EXPECT_FLOAT_EQ(out[(size_t) n], (float) (2.0 * reference.next() - 1.0) * 0.25f);
    EXPECT_EQ(state, reference.state);
}
} // namespace
