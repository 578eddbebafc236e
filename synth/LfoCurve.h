#pragma once

#include "dsp/EngineSizes.h"
#include "records/LfoPoint.h"

#include <array>
#include <cmath>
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

/** Linear interpolation of a table at a position in cycles; the read wraps. Inline: every
    sounding voice reads eight tables per control block. */
inline float readLfoTable(const LfoTable& table, double position) noexcept
{
    const double x = (position - std::floor(position)) * lfoTableSize;
    const int f = (int) std::floor(x);
    const int i = f < 0 ? 0 : (f > lfoTableSize - 1 ? lfoTableSize - 1 : f);
    return table[(size_t) i] + (table[(size_t) i + 1] - table[(size_t) i]) * (float) (x - i);
}
} // namespace vf::synth
