#pragma once

/** Sizes that the engine, its UI snapshot, the voices, the effects and the saved state share:
    each is defined here once and named by the types that hold one of them. */
namespace vf::dsp::sizes
{
/** LFOs per sound (global and per voice alike). */
inline constexpr int numLfos = 8;
/** Samples per control block: parameters are read once per block and glide inside it. */
inline constexpr int controlBlock = 32;
} // namespace vf::dsp::sizes
