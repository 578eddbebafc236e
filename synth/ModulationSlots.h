#pragma once

#include "synth/ModulationDestinations.h"

#include <cstdint>

namespace vf::synth
{
/** A modulation row compiled into plain indices for the audio thread. */
struct CompiledModSlot
{
    int32_t source = -1;      // source index 0..26, -1 inactive
    int32_t destination = -1; // destination index, -1 none
    bool bipolar = false;
    float curve = 0.0f; // -1..1
};

constexpr int numModSlots = 64;

/** Runs every slot with a non-zero amount into per-destination sums of normalised offsets. A
    destination is touched (and its sum started at 0) by the first slot that reaches it.
    fadeTimes are the eight LFOs' fade-in times, t the age they fade in over. */
void applyModSlots(const CompiledModSlot* slots, const float* amounts, const float* sources, double t,
                   const double* fadeTimes, float* sums, bool* touched, int destinationCount) noexcept;

/** A destination's modulation read back through its parameter's range, skew and step. */
struct ModulatedParameter
{
    float display = 0.0f; // normalised value with the offset, 0..1: what the editor's ring shows
    // Only with a non-zero sum: the legal plain value at the offset normalised value, and how far
    // that lies from the legal plain value of the knob alone.
    float modulated = 0.0f;
    float difference = 0.0f;
    // Touched with a non-zero sum, from a knob that holds a number: the offset applies.
    bool moved = false;
};

/** Converts one destination. sum is its total normalised offset; with touched false the display
    value is the knob's own and nothing moves. A knob that holds no number (a host may hand a
    stepped parameter a NaN) moves nothing either, and shows 0. */
ModulatedParameter convertModulation(const juce::RangedAudioParameter& parameter, bool touched, float sum) noexcept;
} // namespace vf::synth
