#include "synth/MipTable.h"

#include "dsp/PowerOfTwo.h"

#include "synth/WavetableBank.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vf::synth
{
namespace
{
std::atomic<uint64_t> builtSoFar{0};

int32_t levelSize(int32_t harmonics)
{
    // 64 samples per harmonic keeps the linear read clean; never fewer than 256 nor more than 4096.
    if (64 * harmonics < 1)
        return 256;
    return juce::jlimit(256, 4096, dsp::powerOfTwoAtLeast(64 * harmonics, 2));
}

// Threads beside the caller's that build a table's levels. More were slower on a busy machine,
// where the threads' first touches of their fresh memory contend.
constexpr int buildHelperThreads = 3;

/** Runs work on the calling thread and on up to `helpers` more, and returns when all are done; the
    first exception any of them threw is rethrown here. */
void runOnThreads(int helpers, const std::function<void()>& work)
{
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto guarded = [&]
    {
        try
        {
            work();
        }
        catch (...)
        {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (failure == nullptr)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    try
    {
        threads.reserve((size_t) juce::jmax(0, helpers));
        for (int t = 0; t < helpers; ++t)
            threads.emplace_back(guarded);
    }
    catch (const std::exception&)
    {
        // A helper that cannot be started leaves its share to the others.
    }
    guarded();
    for (auto& thread : threads)
        thread.join();
    if (failure != nullptr)
        std::rethrow_exception(failure);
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
    // The levels do not depend on one another: a few threads take them in turn, each level built
    // by one thread alone, so it holds the samples a lone build gives it.
    using Complex = juce::dsp::Complex<float>;
    const auto limits = harmonicLimits(frameSize, table->maxFreq);
    table->levels.resize(limits.size());
    const auto buildLevel = [&](size_t index)
    {
        const int32_t limit = limits[index];
        Level level;
        level.harmonics = std::min(all, limit);
        level.size = levelSize(level.harmonics);
        // Filled frame after frame, in order: reserved rather than zeroed first, which saves a
        // pass over a table of tens of megabytes.
        level.samples.reserve((size_t) table->frames * (size_t) (level.size + 1));

        juce::dsp::FFT inverse(juce::roundToInt(std::log2((double) level.size)));
        const float g = (float) level.size / (float) frameSize;
        std::vector<Complex> in((size_t) level.size), out((size_t) level.size);
        std::vector<float> frame((size_t) level.size + 1);
        // Appends the transform's real or imaginary part as the next frame, closed by its first sample.
        auto append = [&](bool imaginary)
        {
            for (int n = 0; n < level.size; ++n)
                frame[(size_t) n] = imaginary ? out[(size_t) n].imag() : out[(size_t) n].real();
            frame[(size_t) level.size] = frame[0];
            level.samples.insert(level.samples.end(), frame.begin(), frame.end());
        };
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

            append(false);
            if (f + 1 < table->frames)
                append(true);
        }
        level.halfMeans.reserve((size_t) table->frames);
        for (int f = 0; f < table->frames; ++f)
            level.halfMeans.push_back(firstHalfMean(level, f));
        return level;
    };
    std::atomic<size_t> nextLevel{0};
    const auto buildLevels = [&]
    {
        for (size_t index = nextLevel++; index < limits.size(); index = nextLevel++)
            table->levels[index] = buildLevel(index);
    };
    const int helpers =
        juce::jmin(buildHelperThreads, (int) std::thread::hardware_concurrency() - 1, (int) limits.size() - 1);
    runOnThreads(helpers, buildLevels);

    table->serial = ++builtSoFar;
    return table;
}

uint64_t MipTable::buildCount() noexcept
{
    return builtSoFar.load();
}
} // namespace vf::synth
