#include "synth/MipTable.h"

#include "dsp/PowerOfTwo.h"

#include "synth/WavetableBank.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>

namespace vf::synth
{
namespace
{
std::atomic<uint64_t> builtSoFar{0};
std::atomic<uint64_t> serialsSoFar{0};

int32_t levelSize(int32_t harmonics)
{
    // 64 samples per harmonic keeps the linear read clean; never fewer than 256 nor more than 4096.
    if (64 * harmonics < 1)
        return 256;
    return juce::jlimit(256, 4096, dsp::powerOfTwoAtLeast(64 * harmonics, 2));
}
} // namespace

int MipTable::levelIndex(double f) const noexcept
{
    if (!(f >= baseFreq)) // NaN too
        return 0;
    const double level = std::floor(std::log2(f / baseFreq) * 4.0) + 1.0;
    const auto last = (double) levels.size() - 1.0;
    return (int) juce::jlimit(0.0, last, level);
}

float MipTable::firstHalfMean(const Level& level, int f) noexcept
{
    if ((size_t) f < level.halfMeans.size())
        return level.halfMeans[(size_t) f];
    // The trapezoid over samples 0..size/2: exact for the straight lines the read draws between them.
    const float* x = level.frame(f);
    const int half = level.size / 2;
    double sum = 0.5 * ((double) x[0] + (double) x[half]);
    for (int n = 1; n < half; ++n)
        sum += x[n];
    return half > 0 ? (float) (sum / half) : x[0];
}

size_t MipTable::sampleBytes() const noexcept
{
    size_t bytes = 0;
    for (const auto& level : levels)
        bytes += level.samples.size() * sizeof(float);
    return bytes;
}

std::vector<int32_t> MipTable::harmonicLimits(int frameSize, double maxFreq)
{
    const int32_t all = frameSize / 2 - 1;
    const double baseFreq = maxFreq / all;
    std::vector<int32_t> limits{all};
    for (int level = 1;; ++level)
    {
        const double a = std::floor(maxFreq / (std::pow(2.0, level * 0.25) * baseFreq));
        limits.push_back(a < 2.0 ? 1 : (int32_t) a);
        if (a <= 1.0)
            return limits;
    }
}

std::shared_ptr<const MipTable> MipTable::build(const WavetableData& source, double sampleRate)
{
    jassert(sampleRate > 0.0 && source.frames > 1 && source.frameSize >= 4);

    auto table = std::make_shared<MipTable>();
    table->name = source.name;
    table->frames = source.frames;
    table->sampleRate = sampleRate;
    table->maxFreq = std::min(0.49 * sampleRate, 24000.0);
    const int32_t all = source.frameSize / 2 - 1;
    table->baseFreq = table->maxFreq / all;

    // The spectrum of every frame: bins 0..frameSize / 2 as interleaved real and imaginary parts.
    const int frameSize = source.frameSize;
    const auto binFloats = (size_t) frameSize + 2;
    std::vector<float> spectra((size_t) source.frames * binFloats);
    {
        juce::dsp::FFT forward(juce::roundToInt(std::log2((double) frameSize)));
        std::vector<float> work((size_t) frameSize * 2);
        for (int f = 0; f < source.frames; ++f)
        {
            std::fill(work.begin(), work.end(), 0.0f);
            std::copy_n(source.samples.data() + (size_t) f * (size_t) frameSize, frameSize, work.data());
            forward.performRealOnlyForwardTransform(work.data(), true);
            std::copy_n(work.data(), binFloats, spectra.data() + (size_t) f * binFloats);
        }
    }

    // Each level is its frames' Fourier series cut above the level's limit, resynthesised at the
    // level's size; g keeps the amplitudes of the source. Both spectra are Hermitian, so one
    // complex inverse transform yields two frames at once: one in its real part, the next in its
    // imaginary part. That halves the build, which is almost all inverse transforms.
    using Complex = juce::dsp::Complex<float>;
    for (const int32_t limit : harmonicLimits(frameSize, table->maxFreq))
    {
        Level level;
        level.harmonics = std::min(all, limit);
        level.size = levelSize(level.harmonics);
        level.samples.resize((size_t) table->frames * (size_t) (level.size + 1));

        juce::dsp::FFT inverse(juce::roundToInt(std::log2((double) level.size)));
        const float g = (float) level.size / (float) frameSize;
        std::vector<Complex> in((size_t) level.size), out((size_t) level.size);
        auto bin = [&](int f, int k)
        {
            if (f >= table->frames)
                return Complex(); // an odd frame count leaves the last imaginary half empty
            const float* bins = spectra.data() + (size_t) f * binFloats;
            return Complex(g * bins[2 * k], g * bins[2 * k + 1]);
        };

        for (int f = 0; f < table->frames; f += 2)
        {
            std::fill(in.begin(), in.end(), Complex());
            for (int k = 1; k <= level.harmonics; ++k)
            {
                const Complex a = bin(f, k), b = bin(f + 1, k);
                const Complex i(0.0f, 1.0f);
                in[(size_t) k] = a + i * b;
                in[(size_t) (level.size - k)] = std::conj(a) + i * std::conj(b);
            }
            inverse.perform(in.data(), out.data(), true);

            float* first = level.samples.data() + (size_t) f * (size_t) (level.size + 1);
            for (int n = 0; n < level.size; ++n)
                first[n] = out[(size_t) n].real();
            first[level.size] = first[0];
            if (f + 1 < table->frames)
            {
                float* second = first + level.size + 1;
                for (int n = 0; n < level.size; ++n)
                    second[n] = out[(size_t) n].imag();
                second[level.size] = second[0];
            }
        }
        level.halfMeans.reserve((size_t) table->frames);
        for (int f = 0; f < table->frames; ++f)
            level.halfMeans.push_back(firstHalfMean(level, f));
        table->levels.push_back(std::move(level));
    }

    ++builtSoFar;
    table->serial = ++serialsSoFar;
    return table;
}

std::shared_ptr<const MipTable> MipTable::atRate(const MipTable& built, int frameSize, double sampleRate)
{
    jassert(sampleRate > 0.0 && frameSize >= 4);
    const double maxFreq = std::min(0.49 * sampleRate, 24000.0);
    const int32_t all = frameSize / 2 - 1;
    const auto limits = harmonicLimits(frameSize, maxFreq);
    if (limits.size() != built.levels.size())
        return nullptr;
    for (size_t l = 0; l < limits.size(); ++l)
        if (std::min(all, limits[l]) != built.levels[l].harmonics)
            return nullptr;

    auto table = std::make_shared<MipTable>(built); // the level list is shared, not copied
    table->sampleRate = sampleRate;
    table->maxFreq = maxFreq;
    table->baseFreq = maxFreq / all;
    table->serial = ++serialsSoFar;
    return table;
}

uint64_t MipTable::buildCount() noexcept
{
    return builtSoFar.load();
}
} // namespace vf::synth
