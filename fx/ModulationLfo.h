#pragma once

#include <cmath>

namespace vf::synth
{
/** The sine LFOs of the chorus, flanger and phaser run on a phase of 0..1 whose rate is given
    as a period; a period or rate of 0 or less stops the LFO where it is. */
inline double lfoIncrement(float period, double rate) noexcept
{
    return period > 0.0f && rate > 0.0 ? 1.0 / (static_cast<double>(period) * rate) : 0.0;
}

inline void advanceLfo(double& phase, double increment) noexcept
{
    phase += increment;
    if (phase >= 1.0)
        phase -= std::floor(phase);
}

/** The modulation units' fallback when a rate is not given. */
inline double modulationRate(double rate) noexcept
{
    return rate > 0.0 ? rate : 44100.0;
}
} // namespace vf::synth
