#pragma once

#include "records/ExtraState.h"

#include <array>
#include <cstdint>

namespace vf::ui
{
using StepArray = std::array<ArpStep, ExtraState::numSteps>;

/** Writes a musical step sequence into the sixteen steps: gates, accents, scale degrees and
    octaves (always 0); x and y stay as they were. The degrees walk the scale and stay inside the
    bounds the range choice gives ("0..+1", "-1..+1", "-1..+2" octaves of the scale, never beyond
    -7..14). A deterministic function of its inputs; seed 0 counts as 0x6D2B79F5. */
void randomizeSequence(StepArray& steps, uint32_t seed, int scaleIndex, int range, float density);

/** Writes a movement of the VIREN point into the steps' x and y, in one of three styles chosen
    by the seed (ping-pong, sweep, scatter); nothing else changes. Deterministic like above. */
void randomizeXyPattern(StepArray& steps, uint32_t seed);
} // namespace vf::ui
