/*
 * Builds band-limited mip tables from a three-frame test wavetable and checks the number and size
 * of the levels and their harmonic limits at several rates. It also checks which level a frequency
 * picks, and, through an FFT, that each level keeps exactly the harmonics below its limit with
 * their amplitude and phase. The cache tests check that acquireMipTable shares one table per name
 * and rate and keeps a bounded number of recent tables alive. They also check that other rates are
 * built on the levels of a live table, and that concurrent requests cause one build.
 */
#include "support/TestConstants.h"
#include "synth/MipTable.h"
#include "synth/MipTableCache.h"
#include "synth/WavetableBank.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <thread>

namespace
{
using vf::synth::MipTable;
using vf::synth::WavetableData;

constexpr int frameSize = 2048;
using vf::test::twoPi;
// One limit per level, 37 in all: 1023 scaled down a quarter octave per level and rounded down. So
// 1023 / 2^(1/4) ≈ 860.2 gives 860, and 1023 / 2^9 ≈ 1.998 gives 1 at level 36; the same list
// holds at every rate.
const std::vector<int32_t> expectedLimits{1023, 860, 723, 608, 511, 430, 361, 304, 255, 215, 180, 152, 127,
                                          107,  90,  76,  63,  53,  45,  38,  31,  26,  22,  19,  15,  13,
                                          11,   9,   7,   6,   5,   4,   3,   3,   2,   2,   1};

constexpr double sineAmplitude = 0.8, sinePhase = 0.6, offset = 0.3;

/** Frame 0 is broadband noise over a DC offset, frame 1 a pure first harmonic over a DC offset,
    frame 2 a pure third harmonic (an odd frame count on purpose). */
WavetableData testTable(const juce::String& name)
{
    WavetableData t;
    t.name = name;
    t.frames = 3;
    t.frameSize = frameSize;
    t.samples.resize(3 * frameSize);
    juce::Random random(42);
    for (int i = 0; i < frameSize; ++i)
    {
        // A fixed seed keeps the noise and its 0.2 offset the same from run to run.
        t.samples[(size_t) i] = random.nextFloat() * 2.0f - 1.0f + 0.2f;
        t.samples[(size_t) (frameSize + i)] =
            (float) (offset + sineAmplitude * std::sin(twoPi * i / frameSize + sinePhase));
        t.samples[(size_t) (2 * frameSize + i)] = (float) (sineAmplitude * std::sin(3.0 * twoPi * i / frameSize));
    }
    return t;
}

/** Harmonic amplitudes and phases (bins 0..size/2) of size samples. */
std::vector<std::complex<double>> spectrum(const float* x, int size)
{
    // The FFT order is log2 of the size, so size must be a power of two.
    juce::dsp::FFT fft(juce::roundToInt(std::log2((double) size)));
    // The real-only transform works in place in a buffer twice the size.
    std::vector<float> work((size_t) (2 * size), 0.0f);
    std::copy_n(x, size, work.begin());
    fft.performRealOnlyForwardTransform(work.data(), true);
    std::vector<std::complex<double>> bins((size_t) (size / 2 + 1));
    for (size_t k = 0; k < bins.size(); ++k)
        bins[k] = std::complex<double>(work[2 * k], work[2 * k + 1]) * (2.0 / size);
    return bins;
}
} // namespace

TEST(MipTable, LevelsFollowTheHarmonicLimitsAtEveryRate)
{
    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        const auto table = MipTable::build(testTable("LIMITS"), rate);
        EXPECT_EQ(table->name, "LIMITS");
        EXPECT_EQ(table->frames, 3);
        EXPECT_EQ(table->sampleRate, rate);
        // The limit is 0.49 of the rate, capped at 24 kHz: 21609 Hz at 44.1 kHz, 23520 at 48 kHz
        // and 24000 from 96 kHz up. baseFreq × 1023 gives back maxFreq.
        EXPECT_DOUBLE_EQ(table->maxFreq, std::min(0.49 * rate, 24000.0)) << rate;
        EXPECT_DOUBLE_EQ(table->baseFreq, table->maxFreq / 1023.0) << rate;
        EXPECT_EQ(MipTable::harmonicLimits(frameSize, table->maxFreq), expectedLimits) << rate;

        ASSERT_EQ(table->levels.size(), expectedLimits.size()) << rate;
        for (size_t l = 0; l < table->levels.size(); ++l)
        {
            const auto& level = table->levels[l];
            // Sizes halve as the harmonics fall: 4096 samples through level 19, then 2048, 1024
            // and 512, and 256 from level 31; each of the three frames is one sample longer than
            // its size.
            const int size = l <= 19 ? 4096 : l <= 23 ? 2048 : l <= 27 ? 1024 : l <= 30 ? 512 : 256;
            EXPECT_EQ(level.harmonics, expectedLimits[l]) << rate << " level " << l;
            EXPECT_EQ(level.size, size) << rate << " level " << l;
            EXPECT_EQ(level.samples.size(), 3u * (size_t) (size + 1)) << rate << " level " << l;
        }
    }
}

TEST(MipTable, LevelIndexPicksTheQuarterOctave)
{
    const auto table = MipTable::build(testTable("INDEX"), 48000.0);
    EXPECT_DOUBLE_EQ(table->maxFreq, 23520.0);
    const double base = 23520.0 / 1023.0;
    // The expectations fit floor(4·log2(f / base)) + 1 from base up, limited to 0..36. For 440 Hz
    // that is 19.14 bases, log2 4.26, ×4 = 17.03, so level 18; 2·base gives 4 + 1 = 5. Anything
    // below base, negatives and NaN give 0, and infinity gives 36.
    const std::pair<double, int> cases[] = {
        {0.0, 0},     {20.0, 0},         {std::nextafter(base, 0.0), 0},
        {base, 1},    {2.0 * base, 5},   {440.0, 18},
        {1000.0, 22}, {20000.0, 36},     {1.0e9, 36},
        {-5.0, 0},    {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), 36},
    };
    for (const auto& [f, level] : cases)
    {
        EXPECT_EQ(table->levelIndex(f), level) << f;
        EXPECT_EQ(&table->levelFor(f), &table->levels[(size_t) level]) << f;
    }
}

TEST(MipTable, EachLevelKeepsExactlyTheHarmonicsBelowItsLimit)
{
    const auto source = testTable("BAND");
    const auto table = MipTable::build(source, 48000.0);
    // These are the reference bins of the noise frame at its own size, 2048. Since each frame
    // holds one cycle, a level's bin k is the same harmonic k whatever the level's size.
    const auto original = spectrum(source.samples.data(), frameSize);

    for (const auto& level : table->levels)
    {
        const float* noise = level.frame(0);
        const auto bins = spectrum(noise, level.size);
        EXPECT_LT(std::abs(bins[0]), 1.0e-6) << "DC at " << level.harmonics;
        for (int k = 1; k < (int) bins.size(); ++k)
        {
            if (k <= level.harmonics)
                EXPECT_LT(std::abs(bins[(size_t) k] - original[(size_t) k]), 2.0e-5) << level.harmonics << ": " << k;
            else
                EXPECT_LT(std::abs(bins[(size_t) k]), 1.0e-5) << level.harmonics << ": " << k;
        }

        // A pure harmonic keeps its amplitude and phase at every size while the level holds it,
        // and is gone where it does not; offsets are gone everywhere.
        const float* sine = level.frame(1);
        const float* third = level.frame(2);
        // The third harmonic survives only in levels that hold at least three harmonics.
        const double thirdKept = level.harmonics >= 3 ? sineAmplitude : 0.0;
        double worst = 0.0, worstThird = 0.0;
        for (int n = 0; n < level.size; ++n)
        {
            // Comparing sample by sample at each level's size checks amplitude and phase together.
            worst = std::max(worst, std::abs(sine[n] - sineAmplitude * std::sin(twoPi * n / level.size + sinePhase)));
            worstThird = std::max(worstThird, std::abs(third[n] - thirdKept * std::sin(3.0 * twoPi * n / level.size)));
        }
        EXPECT_LT(worst, 1.0e-5) << "first harmonic at " << level.harmonics;
        EXPECT_LT(worstThird, 1.0e-5) << "third harmonic at " << level.harmonics;

        // Each frame ends with its first sample, so a reader never wraps inside a frame.
        EXPECT_EQ(noise[level.size], noise[0]);
        EXPECT_EQ(sine[level.size], sine[0]);
        EXPECT_EQ(third[level.size], third[0]);
    }
}

TEST(MipTableCache, SharesTablesAndKeepsTheMostRecentAliveUpToItsBound)
{
    vf::synth::releaseRetainedMipTables();
    const auto source = testTable("CACHED");
    const auto builds = MipTable::buildCount();

    auto a = vf::synth::acquireMipTable(source, 48000.0);
    auto b = vf::synth::acquireMipTable(source, 48000.0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(MipTable::buildCount(), builds + 1);

    // Another rate is another table, on the levels of the one that lives (no build); another
    // name is a build.
    const auto otherRate = vf::synth::acquireMipTable(source, 44100.0);
    const auto otherName = vf::synth::acquireMipTable(testTable("CACHED 2"), 48000.0);
    EXPECT_NE(otherRate, a);
    EXPECT_EQ(otherRate->sampleRate, 44100.0);
    // The other rate's first level has the same address: the levels are shared, not copied.
    EXPECT_EQ(&otherRate->levels[0], &a->levels[0]);
    EXPECT_NE(otherName, a);
    EXPECT_EQ(MipTable::buildCount(), builds + 2);

    // Once its holders let go the cache still keeps the table: the next request is served by it.
    const std::weak_ptr<const MipTable> watched = a;
    const auto oldSerial = a->serial;
    a.reset();
    b.reset();
    EXPECT_FALSE(watched.expired());
    // The matching serial shows the request was served by the table kept before, not by a new one.
    EXPECT_EQ(vf::synth::acquireMipTable(source, 48000.0)->serial, oldSerial);
    EXPECT_EQ(MipTable::buildCount(), builds + 2);

    // It keeps only the most recently asked for: enough newer tables push this one out, and the
    // next request makes a new table, under a serial that no earlier table had (on the levels of
    // the tables that still live: no build).
    for (int i = 0; i < vf::synth::retainedMipTables; ++i)
        vf::synth::acquireMipTable(source, 1000.0 + i);
    // The retainedMipTables requests at new rates, from 1000 Hz up, fill the bound and push the 48
    // kHz table out.
    EXPECT_TRUE(watched.expired());
    const auto rebuilt = MipTable::buildCount();
    const auto fresh = vf::synth::acquireMipTable(source, 48000.0);
    // No build happens, because otherRate still holds the levels of this name.
    EXPECT_EQ(MipTable::buildCount(), rebuilt);
    EXPECT_GT(fresh->serial, oldSerial);
    EXPECT_NE(fresh->serial, otherRate->serial);

    // Released, a table lives only while someone holds it.
    const std::weak_ptr<const MipTable> newest =
        vf::synth::acquireMipTable(source, 1000.0 + vf::synth::retainedMipTables - 1);
    EXPECT_FALSE(newest.expired());
    vf::synth::releaseRetainedMipTables();
    EXPECT_TRUE(newest.expired());
    // After the release only this test still holds fresh.
    EXPECT_EQ(fresh.use_count(), 1);
}

TEST(MipTableCache, ATableAtAnotherRateIsTheBuildAtThatRateOnSharedLevels)
{
    vf::synth::releaseRetainedMipTables();
    const auto source = testTable("RATES");
    auto at48 = vf::synth::acquireMipTable(source, 48000.0);

    for (const double rate : {44100.0, 96000.0, 192000.0, 8000.0})
    {
        const auto before = MipTable::buildCount();
        const auto shared = vf::synth::acquireMipTable(source, rate);
        EXPECT_EQ(MipTable::buildCount(), before) << rate;
        const auto built = MipTable::build(source, rate);
        EXPECT_EQ(shared->sampleRate, rate);
        // Each shared table must equal a fresh build at its rate in every field and sample, while
        // its levels stay those of the 48 kHz table; the 8 kHz case has a maxFreq of 3920 Hz.
        EXPECT_EQ(shared->maxFreq, built->maxFreq) << rate;
        EXPECT_EQ(shared->baseFreq, built->baseFreq) << rate;
        EXPECT_NE(shared->serial, at48->serial);
        ASSERT_EQ(shared->levels.size(), built->levels.size()) << rate;
        for (size_t l = 0; l < built->levels.size(); ++l)
        {
            EXPECT_EQ(&shared->levels[l], &at48->levels[l]);
            EXPECT_EQ(shared->levels[l].harmonics, built->levels[l].harmonics);
            EXPECT_EQ(shared->levels[l].samples, built->levels[l].samples) << rate << " level " << l;
        }
        for (const double f : {20.0, 440.0, 5000.0, 20000.0})
            EXPECT_EQ(shared->levelIndex(f), built->levelIndex(f)) << rate << " " << f;
    }

    // With no table of the name alive, a rate is built again.
    vf::synth::releaseRetainedMipTables();
    const std::weak_ptr<const MipTable> watched = at48;
    // With the cache released and at48 dropped, no table of this name lives, so the next rate
    // needs a build.
    at48.reset();
    ASSERT_TRUE(watched.expired());
    const auto before = MipTable::buildCount();
    vf::synth::acquireMipTable(source, 44100.0);
    EXPECT_EQ(MipTable::buildCount(), before + 1);
}

TEST(MipTableCache, ConcurrentRequestsShareOneBuild)
{
    vf::synth::releaseRetainedMipTables();
    const auto source = testTable("RACED");
    const auto builds = MipTable::buildCount();
    std::shared_ptr<const MipTable> got[4];
    std::vector<std::thread> threads;
    for (auto& slot : got)
        threads.emplace_back([&source, &slot] { slot = vf::synth::acquireMipTable(source, 32000.0); });
    for (auto& t : threads)
        t.join();

    for (const auto& table : got)
        EXPECT_EQ(table, got[0]);
    EXPECT_EQ(MipTable::buildCount(), builds + 1);
}
