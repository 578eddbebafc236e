#pragma once

#include <cstdint>

namespace vf::dsp
{
/** The instrument's one random generator: a 48-bit linear congruential generator. Every random
    choice on the audio path (voice starts, noise, random sources, note motion, MOVE figures) runs
    its own state of it, so a sound behaves the same on every run from the same starting state. */
struct Random48
{
    static constexpr uint64_t multiplier = 0x5DEECE66Dull;
    static constexpr uint64_t increment = 11;
    static constexpr uint64_t mask = (uint64_t{1} << 48) - 1;

    /** The largest value a draw gives: 1 - 2^-23 (0.99999988), so a draw stays below 1 even once
        it is stored as a float. */
    static constexpr double maxValue = 1.0 - 1.0 / 8388608.0;

    /** The state that follows s. */
    static constexpr uint64_t nextState(uint64_t s) noexcept { return (s * multiplier + increment) & mask; }

    /** Bits 16 to 47 of a state, the 32 bits a draw is made of. */
    static constexpr uint32_t bitsOf(uint64_t s) noexcept { return static_cast<uint32_t>(s >> 16); }

    /** The uniform value of a state: its 32 high bits times 2^-32, capped below 1. */
    static constexpr double valueOf(uint64_t s) noexcept
    {
        const double u = static_cast<double>(bitsOf(s)) * (1.0 / 4294967296.0);
        return u < maxValue ? u : maxValue;
    }

    /** Advances one step and returns the 32 high bits of the new state. */
    uint32_t nextBits() noexcept
    {
        state = nextState(state);
        return bitsOf(state);
    }

    /** Advances one step and returns its 32 high bits times 2^-32, uncapped, in [0, 1); for the
        callers that bound the value themselves. */
    double nextUnit() noexcept { return static_cast<double>(nextBits()) * (1.0 / 4294967296.0); }

    /** Advances one step and returns the value of the new state, in 0 to 0.99999988. */
    double next() noexcept
    {
        state = nextState(state);
        return valueOf(state);
    }

    uint64_t state = 0;
};
} // namespace vf::dsp
