#include "HostedSound.h"
#include "support/TestConstants.h"

#include <juce_dsp/juce_dsp.h>

#include <functional>

// A host sends one automation value per audio block. Whatever the block size, a continuous
// parameter's sweep must sound as smooth as when the host sends a value every 32 samples: steps
// once per block would ring as sidebands around the note at the block rate.
namespace
{
using vf::test::HostedSound;

using vf::test::fs;
constexpr double tone = 440.0; // the sub's sine an octave below A5

/** Energy more than 80 Hz away from the tone, against all of it, in dB, over one second of the
    left channel from `start` (Hann window). */
double sidebandDb(const juce::AudioBuffer<float>& audio, int start)
{
    constexpr int order = 16, size = 1 << order, length = (int) fs;
    std::vector<float> data(2 * size, 0.0f);
    for (int n = 0; n < length; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * n / (length - 1));
        data[(size_t) n] = (float) (w * audio.getSample(0, start + n));
    }
    juce::dsp::FFT(order).performFrequencyOnlyForwardTransform(data.data(), true);
    double side = 0.0, all = 0.0;
    for (int b = 1; b <= size / 2; ++b)
    {
        const double e = (double) data[(size_t) b] * data[(size_t) b];
        all += e;
        if (std::abs(b * fs / size - tone) > 80.0)
            side += e;
    }
    return 10.0 * std::log10(side / all);
}

struct Sweep
{
    const char* name;
    std::vector<vf::test::Setting> sound;
    const char* id;
    std::function<float(double)> value; // plain value at t seconds into the 1 s sweep
};

/** A held note, then the sweep sent as a host does: one value at the start of every block. */
double sweptSidebandDb(const Sweep& sweep, int blockSize)
{
    HostedSound sound(sweep.sound, {}, blockSize);
    sound.set(sweep.id, sweep.value(0.0));
    const double settle = 0.25;
    std::vector<juce::AudioBuffer<float>> parts{sound.render({{81, 0.0, 10.0}}, settle)};
    // The second of the sweep and one block more, in which the sound reaches its last point.
    const int blocks = ((int) fs + blockSize - 1) / blockSize + 1;
    for (int b = 0; b < blocks; ++b)
    {
        sound.set(sweep.id, sweep.value(std::min(1.0, b * blockSize / fs)));
        parts.push_back(sound.hold(blockSize / fs));
    }
    // The sound draws the host's line one host block late (a glide reaches each point as the next
    // one comes): the second heard is the one that starts a block after the sweep.
    return sidebandDb(vf::test::joined(parts), (int) std::llround(settle * fs) + blockSize);
}

/** Up and back down over the second: 0 at both ends, 1 in the middle. */
double triangle(double t)
{
    return 1.0 - std::abs(2.0 * t - 1.0);
}

TEST(HostAutomationSmoothnessTest, SweepsSoundAlikeAtEveryHostBlockSize)
{
    // A 440 Hz sine alone: the sub through filter 1, no effects.
    const std::vector<vf::test::Setting> sine{
        {"osca_on", 0.0f}, {"sub_on", 1.0f}, {"sub_level", 100.0f}, {"fx_delay_on", 0.0f}, {"fx_reverb_on", 0.0f}};
    auto with = [&](std::vector<vf::test::Setting> extra)
    {
        extra.insert(extra.begin(), sine.begin(), sine.end());
        return extra;
    };
    const Sweep sweeps[] = {
        // LP24 at RESO 50, 300 Hz to 3 kHz and back, even in octaves.
        {"cutoff", with({{"flt1_reso", 50.0f}}), "flt1_cutoff",
         [](double t) { return (float) (300.0 * std::pow(10.0, triangle(t))); }},
        // The output level, -20 dB to 0 dB and back, past the filter.
        {"out", with({{"sub_dest", 3.0f}}), "out", [](double t) { return (float) (-20.0 + 20.0 * triangle(t)); }},
    };
    for (const auto& sweep : sweeps)
    {
        SCOPED_TRACE(sweep.name);
        const double fine = sweptSidebandDb(sweep, 32);
        for (const int blockSize : {512, 4096})
        {
            const double coarse = sweptSidebandDb(sweep, blockSize);
            EXPECT_LE(coarse, fine + 6.0)
                << "a value every " << blockSize << " samples, against every 32: " << coarse << " dB against " << fine
                << " dB";
        }
    }
}
} // namespace
