#include "FxTestRig.h"
#include "Spectrum.h"
#include "support/AllocationCounter.h"
#include "support/FxRackProbe.h"

#include "dsp/SimdPath.h"
#include "fx/FdnReverb.h"

#include <gtest/gtest.h>

#include <cmath>

using vf::synth::FdnReverb;
using vf::synth::ReverbSettings;

namespace
{
using vf::test::rate;

/** A reverb prepared as the rack prepares it. */
struct ReverbRig
{
    FdnReverb reverb;

    explicit ReverbRig(double sampleRate = rate, ReverbSettings settings = {})
    {
        reverb.prepare(sampleRate);
        reverb.sampleRate = sampleRate;
        reverb.setParameters(settings);
        reverb.reset();
    }

    /** The network's answer to one unit impulse, left and right. */
    void impulseResponse(size_t length, std::vector<float>& left, std::vector<float>& right)
    {
        left.assign(length, 0.0f);
        right.assign(length, 0.0f);
        for (size_t i = 0; i < length; ++i)
        {
            const auto out = reverb.processSample(i == 0 ? 1.0 : 0.0);
            left[i] = static_cast<float>(out.left);
            right[i] = static_cast<float>(out.right);
        }
    }
};

/** A rack with only the reverb on, at full mix. */
struct ReverbOnlyRack
{
    juce::ScopedJuceInitialiser_GUI juce;
    vf::test::FxParameterHost host;
    vf::synth::FxRack rack{host.parameters};
    vf::test::RackDriver driver{rack};

    ReverbOnlyRack()
    {
        for (auto* word : {"drive", "chorus", "flanger", "phaser", "eq", "comp", "filter", "delay"})
            host.set(juce::String("fx_") + word + "_on", 0.0f);
        host.set("fx_reverb_on", 1.0f);
        host.set("fx_reverb_mix", 100.0f);
        rack.prepare(rate);
    }
};

/** The signal through a fourth-order band-pass around `centre` (two cookbook biquads). */
std::vector<float> bandPassed(const std::vector<float>& x, double centre)
{
    const double w = 2.0 * juce::MathConstants<double>::pi * centre / rate;
    vf::synth::Biquad high, low;
    vf::synth::designButterworthHighPass(w / 1.4142, high.coef);
    vf::synth::designButterworthLowPass(w * 1.4142, low.coef);
    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = static_cast<float>(low.process(high.process(x[i])));
    return y;
}

/** Decay time to -60 dB from the Schroeder backward integral, fitted from -5 to -25 dB. */
double decayTime(const std::vector<float>& response)
{
    std::vector<double> energy(response.size());
    double sum = 0.0;
    for (size_t i = response.size(); i-- > 0;)
        energy[i] = sum += static_cast<double>(response[i]) * response[i];
    const auto at = [&](double db)
    {
        for (size_t i = 0; i < energy.size(); ++i)
            if (10.0 * std::log10(energy[i] / energy[0]) <= db)
                return static_cast<double>(i) / rate;
        return static_cast<double>(energy.size()) / rate;
    };
    return (at(-25.0) - at(-5.0)) * 3.0;
}
} // namespace

TEST(ReverbTest, LineLengthsScaleWithRateAndSize)
{
    struct Case
    {
        double sampleRate;
        float size;
        int32_t first, last;
    };
    const Case cases[] = {
        {48000.0, 0.5f, 1399, 4657}, {96000.0, 0.5f, 2798, 9314},
        {48000.0, 1.0f, 2099, 6986}, // 1399 * 1.5 = 2098.5 rounds away from zero
        {48000.0, 0.0f, 700, 2329},  {44100.0, 0.5f, 1285, 4279},
        {400.0, 0.0f, 6, 19},        {100.0, 0.0f, 4, 5}, // never below 4
    };
    for (const auto& c : cases)
    {
        ReverbSettings s;
        s.size = c.size;
        ReverbRig rig(c.sampleRate, s);
        EXPECT_EQ(rig.reverb.lines.length[0], c.first) << c.sampleRate << " " << c.size;
        EXPECT_EQ(rig.reverb.lines.length[15], c.last) << c.sampleRate << " " << c.size;
    }
}

TEST(ReverbTest, ModulationRatesComeFromTheSameDrawsOnEveryPlatform)
{
    const double expected[16] = {10, 3, 5, 11, 15, 13, 1, 6, 9, 4, 12, 0, 14, 7, 2, 8};
    ReverbRig rig;
    for (int line = 0; line < 16; ++line)
        EXPECT_DOUBLE_EQ(rig.reverb.lines.modRate[line], expected[line] / 15.0 + 0.5) << line;
}

TEST(ReverbTest, AnImpulseArrivesAfterTheShortestModulatedLineAndThePreDelay)
{
    // Through the rack: input high-pass, pre-delay ring, then the network.
    struct Case
    {
        float preDelayMs;
        double expectedMs;
    };
    for (const Case c : {Case{0.0f, 0.0}, Case{10.0f, 10.0}, Case{200.0f, 200.0}, Case{350.0f, 200.0}})
    {
        ReverbOnlyRack r;
        // The parameter stops at 200 ms; a modulated value may ask for more.
        vf::dsp::ModulatedValue preDelay{vf::synth::FxRackProbe::parameter(r.rack, vf::synth::FxRack::reverbPredelay),
                                         c.preDelayMs * 0.001f};
        r.driver.modulated = &preDelay;
        r.driver.modulatedCount = 1;

        vf::test::StereoBuses buses(24000);
        buses.mainL[0] = buses.mainR[0] = 1.0f;
        r.driver.run(buses, 256);
        size_t onset = 1;
        while (onset < buses.size() && std::abs(buses.mainL[onset]) < 1e-9f && std::abs(buses.mainR[onset]) < 1e-9f)
            ++onset;
        // Line 0 is 1399 samples long, its modulation swings it by 0.3 ms (14.4 samples).
        const double expected = c.expectedMs * 48.0 + 1399.0;
        EXPECT_GE(static_cast<double>(onset), expected - 14.4 - 2.0) << c.preDelayMs;
        EXPECT_LE(static_cast<double>(onset), expected + 14.4) << c.preDelayMs;
    }
}

TEST(ReverbTest, MeasuredDecayFollowsTheSettingAndDampingShortensTheHighs)
{
    struct Case
    {
        float decay, damping;
        double highShareLow, highShareHigh; // bounds of the 8 kHz decay time over the 700 Hz one
    };
    // The band splits are gentle one-poles, so 8 kHz keeps part of the mid band's decay; without
    // damping the interpolated reads still take a little more off the highs on each pass.
    const Case cases[] = {
        {0.5f, 0.0f, 0.8, 1.05}, {2.0f, 0.0f, 0.8, 1.05}, {5.0f, 0.0f, 0.8, 1.05},
        {2.0f, 0.5f, 0.6, 0.8},  {2.0f, 1.0f, 0.35, 0.5},
    };
    for (const auto& c : cases)
    {
        ReverbSettings s;
        s.decay = c.decay;
        s.damping = c.damping;
        ReverbRig rig(rate, s);
        std::vector<float> left, right;
        rig.impulseResponse(static_cast<size_t>((0.6 * c.decay + 0.3) * rate), left, right);
        for (const auto* side : {&left, &right})
        {
            const double mid = decayTime(bandPassed(*side, 700.0));
            const double high = decayTime(bandPassed(*side, 8000.0));
            EXPECT_NEAR(mid / c.decay, 1.0, 0.1) << c.decay << " " << c.damping;
            EXPECT_GE(high / mid, c.highShareLow) << c.decay << " " << c.damping;
            EXPECT_LE(high / mid, c.highShareHigh) << c.decay << " " << c.damping;
        }
    }
}

TEST(ReverbTest, ASizeChangeGlidesEveryLineToItsNewLength)
{
    ReverbRig rig;
    const auto noise = vf::test::whiteNoise(48000, 3);
    for (size_t i = 0; i < noise.size(); ++i)
    {
        if (i == 24000)
        {
            ReverbSettings s;
            s.size = 1.0f;
            rig.reverb.setParameters(s);
        }
        rig.reverb.processSample(noise[i]);
    }
    // 0.05 samples a sample: a short pitch glide rather than a jump of every read position.
    EXPECT_DOUBLE_EQ(rig.reverb.lines.smoothedLength[0], 2099.0);
    EXPECT_NEAR(rig.reverb.lines.smoothedLength[15], 4657.0 + 0.05 * 24000, 1e-6);
    EXPECT_EQ(rig.reverb.lines.length[15], 6986);
}

TEST(ReverbTest, StaysBoundedAtLongestDecayRepeatsExactlyAndNeverAllocates)
{
    ReverbSettings longest;
    longest.size = 1.0f;
    longest.decay = 40.0f; // held at 20 s
    longest.damping = 0.0f;
    ReverbRig a(rate, longest), b(rate, longest);
    const auto noise = vf::test::whiteNoise(static_cast<size_t>(6 * rate), 9);
    std::vector<float> outA(noise.size()), outB(noise.size());
    {
        vf::test::ScopedAllocationCounter allocations;
        for (size_t i = 0; i < noise.size(); ++i)
        {
            if (i % 32 == 0)
                a.reverb.setParameters(longest);
            // Input stops after four seconds.
            outA[i] = static_cast<float>(a.reverb.processSample(i < 4 * rate ? noise[i] : 0.0).left);
        }
        EXPECT_EQ(allocations.count(), 0u);
    }
    for (size_t i = 0; i < noise.size(); ++i)
        outB[i] = static_cast<float>(b.reverb.processSample(i < 4 * rate ? noise[i] : 0.0).left);
    EXPECT_EQ(outA, outB);

    double peak = 0.0;
    for (const float v : outA)
    {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, static_cast<double>(std::abs(v)));
    }
    // The network is lossless at most: its energy stays that of the input it has taken in.
    EXPECT_LT(peak, 20.0);
    const auto energy = [&](size_t from)
    {
        double sum = 0.0;
        for (size_t i = from; i < from + 24000; ++i)
            sum += static_cast<double>(outA[i]) * outA[i];
        return sum;
    };
    EXPECT_LT(energy(static_cast<size_t>(5.5 * rate)), energy(static_cast<size_t>(4.5 * rate)));
}

TEST(ReverbTest, TheReturnFollowsSpaceWhileVirenIsOn)
{
    struct Case
    {
        bool viren;
        float space;
        double gainDb; // against VIREN on at the default space of 30
    };
    const Case cases[] = {{true, 30.0f, 0.0},  {true, 15.0f, -6.02}, {true, 60.0f, 6.02},
                          {true, 90.0f, 6.02}, {false, 90.0f, 0.0},  {false, 5.0f, 0.0}};
    const auto noise = vf::test::whiteNoise(9600, 4);
    double reference = 0.0;
    for (const auto& c : cases)
    {
        ReverbOnlyRack r;
        r.driver.viren = c.viren;
        r.driver.space = c.space;
        // The same signal on both pairs, so the reverb hears the same whichever it takes.
        vf::test::StereoBuses buses(noise.size());
        buses.mainL = buses.mainR = buses.sendL = buses.sendR = noise;
        r.driver.run(buses, 512);
        double wet = 0.0;
        for (size_t i = 4800; i < noise.size(); ++i)
            wet += std::pow(static_cast<double>(buses.mainL[i]) - noise[i], 2.0);
        if (reference == 0.0)
            reference = wet;
        EXPECT_NEAR(10.0 * std::log10(wet / reference), c.gainDb, 0.01) << c.viren << " " << c.space;
    }
}

TEST(ReverbTest, TheModulationPhasorsStayOnTheirSinesOverAMinute)
{
    ReverbRig rig;
    rig.reverb.skipSilence = false;
    double start[16];
    for (int j = 0; j < 16; ++j)
        start[j] = rig.reverb.lines.modPhase[j];
    const int64_t samples = 60 * 48000 + 123;
    for (int64_t i = 0; i < samples; ++i)
        rig.reverb.processSample(0.0);
    for (int j = 0; j < 16; ++j)
    {
        const double phase = start[j] + static_cast<double>(samples) * rig.reverb.lines.modStep[j];
        EXPECT_NEAR(rig.reverb.lines.modSin[j], std::sin(phase), 1e-9) << j;
        EXPECT_NEAR(rig.reverb.lines.modCos[j], std::cos(phase), 1e-9) << j;
    }
}

TEST(ReverbTest, ASilentTailStopsComputingAndSoundReturnsExactlyAsIfItHadRunOn)
{
    // Sound, silence until the tail has died, then sound again: against the same reverb that
    // never skips, sample for sample. Once through the network alone (it rests sample by sample)
    // and once through the rack (whole blocks skipped, input path included, size changed while
    // resting).
    const auto noise = vf::test::whiteNoise(static_cast<size_t>(16 * rate), 5);
    const size_t soundEnd = static_cast<size_t>(0.5 * rate), soundAgain = static_cast<size_t>(15 * rate);
    std::vector<float> input(noise.size(), 0.0f);
    for (size_t i = 0; i < input.size(); ++i)
        if (i < soundEnd || i >= soundAgain)
            input[i] = 0.5f * noise[i];
    const size_t restFrom = static_cast<size_t>(13 * rate); // a 2 s decay is 300 dB down by then

    {
        ReverbRig skipping, computing;
        computing.reverb.skipSilence = false;
        std::vector<double> outA(input.size()), outB(input.size());
        for (size_t i = 0; i < input.size(); ++i)
        {
            outA[i] = skipping.reverb.processSample(input[i]).left;
            outB[i] = computing.reverb.processSample(input[i]).left;
        }
        for (size_t i = restFrom; i < soundAgain; ++i)
            ASSERT_EQ(outA[i], 0.0) << i;
        EXPECT_GE(skipping.reverb.skippedSamples, static_cast<int64_t>(soundAgain - restFrom));
        EXPECT_EQ(computing.reverb.skippedSamples, 0);
        EXPECT_EQ(outA, outB);
    }
    {
        ReverbOnlyRack skipping, computing;
        vf::synth::FxRackProbe::reverb(computing.rack).skipSilence = false;
        vf::test::StereoBuses a(input.size()), b(input.size());
        a.mainL = a.mainR = b.mainL = b.mainR = input;
        // A size change while resting: the lines glide to their new lengths all the same.
        const size_t sizeChange = static_cast<size_t>(14 * rate);
        skipping.driver.run(a, 0, sizeChange, 256);
        computing.driver.run(b, 0, sizeChange, 256);
        skipping.host.set("fx_reverb_size", 90.0f);
        computing.host.set("fx_reverb_size", 90.0f);
        skipping.driver.run(a, sizeChange, a.size() - sizeChange, 256);
        computing.driver.run(b, sizeChange, b.size() - sizeChange, 256);
        for (size_t i = restFrom; i < soundAgain; ++i)
            ASSERT_EQ(a.mainL[i], 0.0f) << i;
        EXPECT_GE(vf::synth::FxRackProbe::reverb(skipping.rack).skippedSamples, static_cast<int64_t>(soundAgain - restFrom));
        EXPECT_EQ(a.mainL, b.mainL);
        EXPECT_EQ(a.mainR, b.mainR);
    }
}

TEST(ReverbTest, EverySimdPathAndBlockLengthGivesTheSameBits)
{
    // The vector paths read each line's four neighbours as one run of memory (copies of a ring's
    // first samples follow its end); the reference reads them one by one through the mask. Sound,
    // a size change that glides every line, silence and sound again, in blocks of odd lengths,
    // against the reference one sample at a time.
    using vf::dsp::SimdPath;
    const SimdPath saved = vf::dsp::activeSimdPath();
    std::vector<SimdPath> paths{SimdPath::sse2};
    if (vf::dsp::bestSimdPath() == SimdPath::avx2)
        paths.push_back(SimdPath::avx2);

    for (const double sampleRate : {22050.0, 48000.0, 96000.0})
    {
        const auto noise = vf::test::whiteNoise(static_cast<size_t>(1.5 * sampleRate), 11);
        std::vector<double> input(noise.begin(), noise.end());
        for (size_t i = input.size() / 2; i < input.size() / 2 + 3000; ++i)
            input[i] = 0.0;
        const size_t sizeChange = input.size() / 3;
        const auto render = [&](SimdPath path, bool blocks)
        {
            vf::dsp::forceSimdPath(path);
            ReverbRig rig(sampleRate);
            std::vector<double> left(input.size()), right(input.size());
            const int lengths[] = {1, 7, 32, 100, 3};
            size_t start = 0;
            for (int b = 0; start < input.size(); ++b)
            {
                if (start == sizeChange)
                    rig.reverb.setParameters({0.9f, 2.0f, 0.4f, 10.0f});
                const size_t end = start < sizeChange ? sizeChange : input.size();
                const size_t n = std::min<size_t>(blocks ? lengths[b % 5] : 1, end - start);
                if (blocks)
                    rig.reverb.processBlock(input.data() + start, left.data() + start, right.data() + start,
                                            static_cast<int>(n));
                else
                {
                    const auto out = rig.reverb.processSample(input[start]);
                    left[start] = out.left;
                    right[start] = out.right;
                }
                start += n;
            }
            return std::make_pair(left, right);
        };
        const auto reference = render(SimdPath::scalar, false);
        EXPECT_EQ(render(SimdPath::scalar, true), reference) << sampleRate;
        for (SimdPath path : paths)
        {
            EXPECT_EQ(render(path, true), reference) << sampleRate << " " << vf::dsp::simdPathName(path);
            EXPECT_EQ(render(path, false), reference) << sampleRate << " " << vf::dsp::simdPathName(path);
        }
    }
    vf::dsp::forceSimdPath(saved);
}

TEST(ReverbTest, ReadsThatReachTheClampGiveTheSameBitsOnEveryPath)
{
    // A modulation deeper than the shortest line: its reads run into the clamp at 4 samples, so
    // the vector paths' step that leaves the clamp out must not be taken.
    using vf::dsp::SimdPath;
    const SimdPath saved = vf::dsp::activeSimdPath();
    const auto noise = vf::test::whiteNoise(static_cast<size_t>(0.5 * rate), 5);
    const std::vector<double> input(noise.begin(), noise.end());
    const auto render = [&](SimdPath path)
    {
        vf::dsp::forceSimdPath(path);
        ReverbRig rig;
        rig.reverb.modDepthMs = 40.0;
        EXPECT_LT(rig.reverb.lines.length[0] - 0.001 * rig.reverb.modDepthMs * rate, 4.0);
        std::vector<double> left(input.size()), right(input.size());
        for (size_t start = 0; start < input.size(); start += 32)
            rig.reverb.processBlock(input.data() + start, left.data() + start, right.data() + start,
                                    static_cast<int>(std::min<size_t>(32, input.size() - start)));
        return std::make_pair(left, right);
    };
    const auto reference = render(SimdPath::scalar);
    for (SimdPath path : {SimdPath::sse2, SimdPath::avx2})
    {
        if (vf::dsp::forceSimdPath(path) == path)
        {
            EXPECT_EQ(render(path), reference) << vf::dsp::simdPathName(path);
        }
    }
    vf::dsp::forceSimdPath(saved);
}
