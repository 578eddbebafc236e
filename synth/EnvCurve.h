#pragma once

#include <cmath>

namespace vf::synth
{
/** The instrument's one segment-curve law on x in 0..1: straight for a bend near 0, rising fast
    and flattening for a positive bend, starting slowly for a negative one. It is 0 at x = 0 and 1
    at x = 1 for every bend. Envelope segments, modulation amounts, LFO segments and the envelope
    editor all draw with it, so they stay identical. */
float envCurve(float x, float bend) noexcept;

/** The curve law with its bend fixed: the denominator, constant for a bend, is computed once.
    Every value is the very one envCurve gives (envCurve is built on it). */
struct EnvCurveLaw
{
    explicit EnvCurveLaw(float bend) noexcept
        : straight(std::abs(bend) < 0.0001f), k(-6.0f * bend), denominator(straight ? 1.0f : 1.0f - std::exp(k))
    {
    }

    // Float arithmetic throughout: the editor draws the very same values the audio path uses.
    float operator()(float x) const noexcept { return straight ? x : (1.0f - std::exp(k * x)) / denominator; }

    /** Every value on 0..1 is finite (so times 0 it is exactly 0). */
    bool isBounded() const noexcept
    {
        return straight || (std::abs(k) <= 64.0f && std::isfinite(denominator) && denominator != 0.0f);
    }

    bool straight;
    float k;
    float denominator;
};
} // namespace vf::synth
