#pragma once

#include <cstdint>

namespace vf::dsp
{
/** Response modes of the CLEAN and LADDER models, as the filter mode parameter lists them. */
struct FilterMode
{
    enum : int32_t
    {
        Lp12 = 0,
        Lp24 = 1,
        Hp12 = 2,
        Hp24 = 3,
        Bp = 4,
        Notch = 5,
    };
};

/** The rate a model runs at: a rate of 0 or less falls back to 48000 Hz. */
inline double validFilterRate(double rate) noexcept
{
    return rate > 0.0 ? rate : 48000.0;
}

/** What every owner of a filter fills once per control block. */
struct FilterSettings
{
    int32_t mode = FilterMode::Lp12;
    bool negativePolarity = false; // COMB only
    float cutoff = 20000.0f;       // Hz, after key tracking and envelope amount
    float resonance = 0.0f;        // 0..1
    float drive = 0.0f;            // 0..1
    bool levelCompensation = true; // LADDER low-pass modes and FORMANT
};
} // namespace vf::dsp
