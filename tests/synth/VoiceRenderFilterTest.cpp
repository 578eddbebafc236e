/*
 * These tests drive one voice's filter section directly. Section holds two filters' state for two
 * channels plus the resampler states. Its run method upsamples a sine, passes it through filter 0
 * with processVoiceFilter, and decimates it back, in chunks of 32 samples, while gainDb turns the
 * result into the tone's level in dB. The tests check that the resamplers are flat, that key
 * tracking moves the cutoff, and that a new filter type resets its model even mid-block.
 */
#include "support/TestConstants.h"
#include "synth/SynthEngine.h"
#include "synth/VoiceFilter.h"

#include "FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace vf::synth;
using namespace vf::dsp;
using vf::test::toDb;
using vf::test::twoPi;

using vf::test::fs;

/** One voice's filter section state: two filters by two channels and the resamplers. */
struct Section
{
    // The first index is the filter and the second the channel, as the last test's checks on
    // [0][0], [0][1] and [1][0] show.
    FilterState filters[2][2];
    HalfBandFilter<8> up8[2];
    HalfBandFilter<5> up5[2];
    HalfBandFilter<5> down5[2];
    Decimator2x down2[2];

    Section()
    {
        // The comb buffers are sized for four times the base rate, the highest factor run uses.
        for (auto& f : filters)
            for (auto& c : f)
                c.prepareComb(4 * fs);
    }

    /** A sine through the resamplers and filter 0 at factor x the base rate, in chunks of 32. */
    std::vector<float> run(EngineParams& p, float keyOctaves, int factor, double hz, int samples)
    {
        std::vector<float> out((size_t) samples);
        // The upsampled buffers hold 128 samples, enough for 32 samples at factor 4.
        float in[32], upL[128], upR[128], outR[32];
        for (int start = 0; start < samples; start += 32)
        {
            for (int n = 0; n < 32; ++n)
                in[n] = (float) std::sin(twoPi * hz / fs * (start + n));
            upsampleToFilterRate(up8, up5, in, in, upL, upR, 32, factor);
            const VoiceFilterContext context{p, keyOctaves, filters, fs * factor, start % 32 == 0, factor, 32};
            SynthEngine::processVoiceFilter(context, 0, upL, upR);
            // Only the left channel is kept; the right is decimated into outR and dropped.
            decimateFromFilterRate(down5[0], down5[1], down2[0], down2[1], upL, upR, out.data() + start, outR, 32,
                                   factor);
        }
        return out;
    }
};

double gainDb(Section& s, EngineParams& p, float keyOctaves, int factor, double hz)
{
    const auto y = s.run(p, keyOctaves, factor, hz, 16384);
    // hz / fs gives the tone's frequency in cycles per sample, as toneAmplitude expects.
    return toDb(vf::test::toneAmplitude(y, 8192, hz / fs));
}

TEST(VoiceFilter, ResamplersPassTheAudioBandUnchangedAtEveryFactor)
{
    for (int factor : {1, 2, 4})
        for (double hz : {100.0, 1000.0, 9000.0})
        {
            Section s;
            EngineParams p;
            p.filter[0].type = FilterModel::Clean;
            p.filter[0].mode = FilterMode::Lp12;
            p.filter[0].cutoff = 20000.0f * (factor > 1 ? 2.0f : 1.0f); // far above the tone
            const double db = gainDb(s, p, 0.0f, factor, hz);
            // At factor 1, a 9000 Hz tone lies near the 20 kHz cutoff, so it gets 1 dB of slack
            // instead of 0.1.
            EXPECT_NEAR(db, 0.0, factor == 1 && hz > 5000.0 ? 1.0 : 0.1) << factor << " " << hz;
        }
}

TEST(VoiceFilter, KeyTrackingMovesTheCutoffWithThePlayedPitch)
{
    struct Case
    {
        float keyOctaves, keyTrack;
        double cutoffHz;
    };
    // A 12 dB Butterworth low-pass sits at -3.01 dB at its cutoff.
    const Case cases[] = {
        {0.0f, 1.0f, 1000.0}, {1.0f, 1.0f, 2000.0}, {-1.0f, 1.0f, 500.0}, {2.0f, 0.5f, 2000.0}, {2.0f, 0.0f, 1000.0}};
    for (int factor : {1, 2, 4})
        for (const auto& c : cases)
        {
            Section s;
            EngineParams p;
            p.filter[0].type = FilterModel::Clean;
            p.filter[0].mode = FilterMode::Lp12;
            p.filter[0].cutoff = 1000.0f;
            p.filter[0].keyTrack = c.keyTrack;
            EXPECT_NEAR(gainDb(s, p, c.keyOctaves, factor, c.cutoffHz), -3.01, 0.15)
                << "factor " << factor << " key " << c.keyOctaves << " track " << c.keyTrack;
        }
}

TEST(VoiceFilter, ANewTypeResetsTheModelAtOnceEvenMidBlock)
{
    Section s;
    EngineParams p;
    p.filter[0].type = FilterModel::Clean;
    // An impulse goes in the first sample of each channel.
    float left[32] = {1.0f}, right[32] = {1.0f};
    SynthEngine::processVoiceFilter({p, 0.0f, s.filters, fs, true, 1, 32}, 0, left, right);
    EXPECT_EQ(s.filters[0][0].model, FilterModel::Clean);

    p.filter[0].type = FilterModel::Comb;
    // This second call is not at a block start, but the new type must still take effect at once.
    SynthEngine::processVoiceFilter({p, 0.0f, s.filters, fs, false, 1, 32}, 0, left, right);
    EXPECT_EQ(s.filters[0][0].model, FilterModel::Comb);
    EXPECT_EQ(s.filters[0][1].model, FilterModel::Comb);
    EXPECT_EQ(s.filters[1][0].model, FilterModel::None); // the other filter is untouched
}
} // namespace
