#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vf::synth
{
struct WavetableData;

/** The band-limited copies of one wavetable for one sample rate: about four levels per octave of
    playing pitch, each keeping only the harmonics that stay below the ceiling frequency at the
    pitches it serves. Immutable once built, shared between oscillators and instances as
    std::shared_ptr<const MipTable>; the audio thread only reads it. */
struct MipTable
{
    struct Level
    {
        int32_t harmonics = 0;        // highest harmonic kept (1..harmonics, no DC)
        int32_t size = 0;             // samples per frame, a power of two from 256 to 4096
        std::vector<float> samples;   // frames x (size + 1): each frame ends with a copy of its first sample
        std::vector<float> halfMeans; // per frame: the mean of its first half as the linear read sees it

        const float* frame(int index) const noexcept { return samples.data() + (size_t) index * (size_t) (size + 1); }
    };

    /** The levels, level 0 first. They depend on the source's frames alone, not on the rate, so
        the tables of one wavetable at several rates share one list; a change (only while a table
        is made) copies a list that another table shares first. */
    class Levels
    {
    public:
        size_t size() const noexcept { return list->size(); }
        bool empty() const noexcept { return list->empty(); }
        const Level& operator[](size_t i) const noexcept { return (*list)[i]; }
        const Level& back() const noexcept { return list->back(); }
        std::vector<Level>::const_iterator begin() const noexcept { return list->cbegin(); }
        std::vector<Level>::const_iterator end() const noexcept { return list->cend(); }

        void push_back(Level level) { own().push_back(std::move(level)); }
        void clear() { list = std::make_shared<std::vector<Level>>(); }

    private:
        std::vector<Level>& own()
        {
            if (list.use_count() > 1)
                list = std::make_shared<std::vector<Level>>(*list);
            return *list;
        }

        std::shared_ptr<std::vector<Level>> list = std::make_shared<std::vector<Level>>();
    };

    juce::String name;
    int32_t frames = 0;
    double sampleRate = 0.0;
    double maxFreq = 0.0;  // ceiling: min(0.49 x sampleRate, 24000) Hz
    double baseFreq = 0.0; // maxFreq / (frameSize / 2 - 1)
    Levels levels;

    /** Unique per build in the process and never reused. Oscillators key what they cache from a
        table by it rather than by the table's address, which a later table may be given. */
    uint64_t serial = 0;

    /** The level to play at f Hz: 0 below baseFreq, else floor(log2(f / baseFreq) x 4) + 1, capped
        at the last level. Real-time safe. */
    int levelIndex(double f) const noexcept;
    const Level& levelFor(double f) const noexcept { return levels[(size_t) levelIndex(f)]; }

    /** The mean over the first half cycle of frame f of level, between its samples linearly (the
        level's stored means, or computed when it has none). */
    static float firstHalfMean(const Level& level, int f) noexcept;
    /** Bytes held by the levels' samples. */
    size_t sampleBytes() const noexcept;

    /** The harmonic limit of each level for frames of frameSize samples, level 0 first. */
    static std::vector<int32_t> harmonicLimits(int frameSize, double maxFreq);

    /** Builds the levels of table for sampleRate (> 0). Slow: never on the audio thread. */
    static std::shared_ptr<const MipTable> build(const WavetableData& table, double sampleRate);
    /** The table of the same wavetable for sampleRate (> 0), sharing built's levels when the
        rate's harmonic limits are built's (they are at every rate: floor(N / 2^(L/4))): a few
        microseconds instead of a build. Null when they differ. Any thread but the audio thread. */
    static std::shared_ptr<const MipTable> atRate(const MipTable& built, int frameSize, double sampleRate);

    /** How many tables this process has built so far. */
    static uint64_t buildCount() noexcept;
};
} // namespace vf::synth
