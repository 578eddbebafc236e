#pragma once

#include "synth/EngineParams.h"
#include "synth/MipTable.h"
#include "synth/Voice.h"

namespace vf::synth
{
/** What the oscillators take from the engine: the three tables (each may be null), the base
    rate, and the control clock's position at the start of the call. */
struct OscillatorContext
{
    const MipTable* const* tables = nullptr;
    double sampleRate = 48000.0;
    int controlPos = 0;
};

/** The gains that place an oscillator's three kinds of copy (side A, side B, both sides) on a
    left and a right channel: its PAN, with its unison sides spread around that place. */
struct OscillatorPlacement
{
    float leftA = 1.0f, rightA = 0.0f;
    float leftB = 0.0f, rightB = 1.0f;
    float leftBoth = 0.5f, rightBoth = 0.5f;
};

/** Placement of an oscillator at pan -1..1 with the voice's unison spread, equal power: each copy
    keeps its loudness wherever it sits. At pan 0 a copy lands where the voice's side pan puts it. */
OscillatorPlacement placeOscillator(float pan, float spread) noexcept;

/** Left and right channel buses for oscillators whose copies are placed by their PAN rather than
    kept on their unison sides. */
struct PlacedOutput
{
    float* const* left = nullptr;
    float* const* right = nullptr;
    OscillatorPlacement placement[3];
};

/** Renders the voice's oscillators whose bit is set in mask for count samples at rate (the base
    rate times the call's factor), adding each into its own pair of buses: left[i] and right[i]
    for oscillator i. blockStart marks the first chunk of a control block, where the ramps toward
    the new position, level and warp amounts are set up. Audio thread; never allocates. */
void renderOscillators(const OscillatorContext& context, Voice& voice, const EngineParams& own, float* const* left,
                       float* const* right, int count, double rate, bool blockStart, int mask) noexcept;

/** The same, writing the side buses (left and right, either may be null: then skipped) and, when
    placed is not null, the placed buses beside them from the same copies. */
void renderOscillators(const OscillatorContext& context, Voice& voice, const EngineParams& own, float* const* left,
                       float* const* right, const PlacedOutput* placed, int count, double rate, bool blockStart,
                       int mask) noexcept;
} // namespace vf::synth
