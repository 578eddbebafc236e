#pragma once

namespace vf::synth
{
/** Taps of the VIREN ear filters; every filter delays by half of them. */
inline constexpr int spatialFirTaps = 32;
inline constexpr int spatialFirCentre = 16;

/** The head shadow on the ear away from a source at `angle` radians off centre: a windowed-sinc
    low-pass whose cutoff falls geometrically from just under Nyquist straight ahead to 1500 Hz
    at the side, normalised to unity gain at 0 Hz. */
void makeHeadShadowFir(double sampleRate, double angle, float* taps) noexcept;

/** A unit tap at the centre: the input delayed like the head-shadow filters. */
void makePassThroughFir(float* taps) noexcept;

/** sum of taps[i] * newest[-i] for i = 0..31: `newest` points at the latest of 32 contiguous samples. */
float convolve32(const float* newest, const float* taps) noexcept;
} // namespace vf::synth
