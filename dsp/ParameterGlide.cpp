#include "dsp/ParameterGlide.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vf::dsp
{
namespace
{
// Bits, not values: -0 after 0 counts as a change, as the value read is what the sound takes.
uint32_t bitsOf(float v) noexcept
{
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// A value that has never changed takes its first change as one after a long pause.
constexpr int64_t neverChanged = std::numeric_limits<int64_t>::min() / 2;
} // namespace

void ParameterGlide::bind(const std::atomic<float>* const* sources, const bool* glides, int size,
                          const GlideScale* scales)
{
    count = std::max(0, size);
    entries = std::make_unique<Entry[]>((size_t) count);
    current = std::make_unique<std::atomic<float>[]>((size_t) count);
    active = std::make_unique<int32_t[]>((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        entries[i].source = sources[i];
        entries[i].glides = glides[i];
        if (scales != nullptr)
            entries[i].scale = scales[i];
        entries[i].lastChange = neverChanged;
        current[i].store(0.0f, std::memory_order_relaxed);
    }
    activeCount = 0;
}

void ParameterGlide::setGlideLengths(GlideLengths lengths) noexcept
{
    glideLengths = {std::max(1, lengths.longestSpacing), std::max(1, lengths.lone)};
}

void ParameterGlide::jumpToSources() noexcept
{
    for (int i = 0; i < count; ++i)
    {
        Entry& e = entries[i];
        if (e.source == nullptr)
            continue;
        const float v = e.source->load(std::memory_order_relaxed);
        if (std::isfinite(v))
            e.target = v;
        e.remaining = 0;
        e.lastChange = neverChanged;
        current[i].store(e.target, std::memory_order_relaxed);
    }
    activeCount = 0;
}

void ParameterGlide::settle() noexcept
{
    for (int k = 0; k < activeCount; ++k)
    {
        Entry& e = entries[active[k]];
        e.remaining = 0;
        current[active[k]].store(e.target, std::memory_order_relaxed);
    }
    activeCount = 0;
    // What came before a settle (a reset) says nothing about the spacing of what comes after.
    for (int i = 0; i < count; ++i)
        entries[i].lastChange = neverChanged;
}

bool ParameterGlide::load() noexcept
{
    bool changed = false;
    for (int i = 0; i < count; ++i)
    {
        Entry& e = entries[i];
        if (e.source == nullptr)
            continue;
        const float v = e.source->load(std::memory_order_relaxed);
        if (!std::isfinite(v) || bitsOf(v) == bitsOf(e.target))
            continue;

        e.target = v;
        if (!e.glides)
        {
            current[i].store(v, std::memory_order_relaxed);
            changed = true;
            continue;
        }
        // Over the time since the previous change: the host's spacing of its points.
        const int64_t since = blocks - e.lastChange;
        const int32_t length =
            since <= glideLengths.longestSpacing ? (int32_t) std::max<int64_t>(since, 1) : glideLengths.lone;
        e.lastChange = blocks;
        // From where the value is, on the scale: mid-glide that is where the glide has come to.
        float from;
        if (e.remaining == 0)
        {
            active[activeCount++] = i;
            from = e.scale.positionOf(current[i].load(std::memory_order_relaxed));
        }
        else
            from = e.targetPosition - e.step * (float) e.remaining;
        e.targetPosition = e.scale.positionOf(v);
        e.remaining = length;
        e.step = (e.targetPosition - from) / (float) length;
    }
    return changed;
}

bool ParameterGlide::advance() noexcept
{
    ++blocks;
    const bool changed = activeCount > 0;
    for (int k = 0; k < activeCount;)
    {
        const int i = active[k];
        Entry& e = entries[i];
        if (--e.remaining > 0)
        {
            // Counted back from the target, so no rounding piles up over a long glide.
            current[i].store(e.scale.valueAt(e.targetPosition - e.step * (float) e.remaining),
                             std::memory_order_relaxed);
            ++k;
            continue;
        }
        current[i].store(e.target, std::memory_order_relaxed);
        active[k] = active[--activeCount];
    }
    return changed;
}
} // namespace vf::dsp
