#pragma once

#include "dsp/EngineSizes.h"
#include "synth/LfoPoint.h"

#include <array>
#include <vector>

namespace vf::synth
{
/** Points per LFO cycle in a table; one guard point after them repeats the first. */
constexpr int lfoTableSize = 2048;
using LfoTable = std::array<float, lfoTableSize + 1>;
constexpr int numLfoTables = dsp::sizes::numLfos;
using LfoTables = std::array<LfoTable, numLfoTables>;

/** The curve an empty point list plays: a sine sampled at 16 points with straight segments. */
std::vector<LfoPoint> defaultLfoCurve();

/** The value 0..1 of a point list at a phase (in cycles; the shape wraps). Works on its own copy
    of the list, so it can run on any thread. */
float evaluateLfoCurve(const std::vector<LfoPoint>& points, double phase);

/** Samples a point list into a table, sorting the list once for all points. */
void fillLfoTable(const std::vector<LfoPoint>& points, LfoTable& table);

/** Every table becomes the default curve. */
void fillDefaultLfoTables(LfoTables& tables);

/** Linear interpolation of a table at a position in cycles; the read wraps. */
float readLfoTable(const LfoTable& table, double position) noexcept;
} // namespace vf::synth
