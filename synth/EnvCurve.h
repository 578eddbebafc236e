#pragma once

namespace vf::synth
{
/** The instrument's one segment-curve law on x in 0..1: straight for a bend near 0, rising fast
    and flattening for a positive bend, starting slowly for a negative one. It is 0 at x = 0 and 1
    at x = 1 for every bend. Envelope segments, modulation amounts, LFO segments and the envelope
    editor all draw with it, so they stay identical. */
float envCurve(float x, float bend) noexcept;
} // namespace vf::synth
