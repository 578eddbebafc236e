#pragma once

#include "dsp/EngineSizes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

namespace vf::dsp
{
/** A duration in whole control blocks, at least one. */
inline int controlBlocksOf(double seconds, double sampleRate) noexcept
{
    return std::max(1, (int) std::lround(seconds * sampleRate / sizes::controlBlock));
}

/** The glide lengths of a host's changes at a sample rate: changes up to 100 ms apart (the points
    of a host's automation, one per block of up to 4096 samples at 44.1 kHz) glide from one to the
    next; a change after a longer pause, or the first, is taken as the first point of such a line
    and glides over one host block, at most as long as the longest spacing (`lone`, set by the
    engine at every render). */
struct GlideLengths
{
    int longestSpacing = 1; // control blocks
    int lone = 1;           // control blocks

    static GlideLengths at(double sampleRate) noexcept
    {
        return {controlBlocksOf(0.1, sampleRate), controlBlocksOf(0.02, sampleRate)};
    }
};

/** The scale a value glides on: a host draws its automation as straight lines on a parameter's
    own scale (the normalised 0..1 of its range), not on the plain value, so a glide steps there
    and takes the plain value back at every control block. Without functions the scale is the
    plain value itself. Both functions run on the audio thread: no allocation, no lock. */
struct GlideScale
{
    const void* context = nullptr;
    float (*toScale)(const void* context, float value) noexcept = nullptr;
    float (*fromScale)(const void* context, float position) noexcept = nullptr;

    bool isPlain() const noexcept { return toScale == nullptr || fromScale == nullptr; }
    float positionOf(float value) const noexcept { return isPlain() ? value : toScale(context, value); }
    float valueAt(float position) const noexcept { return isPlain() ? position : fromScale(context, position); }
};

/** The values of a table of bound parameters as the sound takes them, loaded once per control
    block. A value that is not finite is never taken: the last good one holds. A change of a
    continuous value glides, in equal steps per control block on its scale, over the time since
    that value's previous change (at least one block), so automation sent once per host block is
    drawn as the host's lines between its points rather than as steps; a change that comes after a
    longer pause than such points ever have glides over one host block. A switch, a choice or a
    whole number jumps.
    Bound on the message thread; used on the audio thread, where nothing allocates. */
class ParameterGlide
{
public:
    /** The table: `count` sources (a null source is never read and reads as 0), which of them
        glide and, when `scales` is given, the scale each glides on (else the plain value).
        Allocates; not on the audio thread. */
    void bind(const std::atomic<float>* const* sources, const bool* glides, int count,
              const GlideScale* scales = nullptr);

    /** The glide lengths, in control blocks. */
    void setGlideLengths(GlideLengths lengths) noexcept;
    /** The glide of a lone change in control blocks: the host's block length (at most the
        longest spacing). */
    void setLoneGlide(int blocks) noexcept { glideLengths.lone = std::clamp(blocks, 1, glideLengths.longestSpacing); }

    /** Takes every source's value at once, with no glide (the first load). */
    void jumpToSources() noexcept;
    /** Every glide lands on its target at once. */
    void settle() noexcept;

    /** Loads the sources. A changed value that glides starts its glide here and moves at the next
        advance; one that jumps is in force at once. Returns whether a value in force changed. */
    bool load() noexcept;
    /** One control block on: every glide takes its step, the last landing on its target exactly.
        Returns whether a value in force changed. */
    bool advance() noexcept;

    bool isGliding() const noexcept { return activeCount > 0; }
    int size() const noexcept { return count; }

    /** The value in force. In an atomic only so that readers may take it through the same kind
        of pointer as a parameter's value; written and read on the audio thread alone. */
    const std::atomic<float>& value(int index) const noexcept { return current[index]; }

private:
    struct Entry
    {
        const std::atomic<float>* source = nullptr;
        GlideScale scale;
        float target = 0.0f;         // the last good value loaded
        float targetPosition = 0.0f; // the target on the scale, while gliding
        float step = 0.0f;           // on the scale, per control block
        int32_t remaining = 0;       // blocks left in the glide
        int64_t lastChange = 0;
        bool glides = false;
    };

    std::unique_ptr<Entry[]> entries;
    std::unique_ptr<std::atomic<float>[]> current;
    std::unique_ptr<int32_t[]> active; // the entries gliding, in no order
    int count = 0;
    int activeCount = 0;
    GlideLengths glideLengths;
    int64_t blocks = 0; // control blocks advanced
};
} // namespace vf::dsp
