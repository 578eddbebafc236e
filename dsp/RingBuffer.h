#pragma once

#include "dsp/PowerOfTwo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vf::dsp
{
/** A delay line whose length is a power of two, so every index wraps by masking. Samples are
    written at the write position, which moves on only when told, so a unit may read before or
    after it writes the current sample. Reads name a slot by its distance behind the write
    position (0 is the write position itself) or by a fractional slot position. */
template <typename T>
class RingBuffer
{
public:
    /** Allocates (prepare time only): room for at least minimumLength samples, all 0. */
    void resize(double minimumLength, int32_t minimumSize = 1)
    {
        const int32_t length = powerOfTwoAtLeast(minimumLength, minimumSize);
        samples.assign(static_cast<size_t>(length), T(0));
        mask = length - 1;
        writePos = 0;
    }

    /** Silence, and the write position back to 0. */
    void clear() noexcept
    {
        std::fill(samples.begin(), samples.end(), T(0));
        writePos = 0;
    }

    bool empty() const noexcept { return samples.empty(); }
    int32_t size() const noexcept { return static_cast<int32_t>(samples.size()); }
    int32_t writePosition() const noexcept { return writePos; }

    /** Stores x at the write position; the position does not move. */
    void write(T x) noexcept { samples[static_cast<size_t>(writePos)] = x; }
    /** Moves the write position on by one sample. */
    void advance() noexcept { writePos = (writePos + 1) & mask; }

    /** The slot at any index, wrapped into the line. */
    T at(int32_t index) const noexcept { return samples[static_cast<size_t>(index & mask)]; }
    /** The slot `delay` whole samples behind the write position. */
    T tap(int32_t delay) const noexcept { return at(writePos - delay); }

    /** Linear read at a fractional slot position (wrapped): between slot floor(position) and the
        next one, weighted by the position's fraction. */
    double readAt(double position) const noexcept
    {
        const double whole = std::floor(position);
        const int32_t i = static_cast<int32_t>(whole);
        return interpolate(at(i), at(i + 1), position - whole);
    }

    /** Linear read a fractional delay behind the write position: between the slots floor(delay)
        and floor(delay) + 1 behind it, weighted by the delay's fraction. The same point as
        readAt(writePosition() - delay), but the fraction is taken from the delay itself, so it is
        not rounded by the subtraction. */
    double readBehind(double delay) const noexcept
    {
        const double whole = std::floor(delay);
        const int32_t i = static_cast<int32_t>(whole);
        return interpolate(tap(i), tap(i + 1), delay - whole);
    }

private:
    static double interpolate(T a, T b, double fraction) noexcept { return a * (1.0 - fraction) + b * fraction; }

    std::vector<T> samples;
    int32_t mask = 0;
    int32_t writePos = 0;
};
} // namespace vf::dsp
