/*
 * Turns an LFO's point list into values over one wrapping cycle: a local helper copies and sorts
 * the list, using the default sine for an empty one, and bends each segment through envCurve by
 * its left point's curve. Values are taken one at a time or sampled into a table.
 */
#include "synth/LfoCurve.h"

#include "synth/EnvCurve.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vf::synth
{
namespace
{
/** A point list made ready for evaluation: default-filled and sorted by x, equal x kept in order. */
class SortedCurve
{
public:
    explicit SortedCurve(const std::vector<LfoPoint>& source) : points(source.empty() ? defaultLfoCurve() : source)
    {
        std::stable_sort(points.begin(), points.end(), [](const LfoPoint& a, const LfoPoint& b) { return a.x < b.x; });
    }

    float valueAt(double phase) const noexcept
    {
        if (points.size() == 1)
            return juce::jlimit(0.0f, 1.0f, points.front().y);

        // A tiny negative phase such as -1e-20 has floor -1 and a difference that rounds to
        // exactly 1.0, so that case is folded back to 0.
        double f = phase - std::floor(phase);
        if (f >= 1.0)
            f = 0.0;
        f = std::max(f, 0.0);

        const LfoPoint& first = points.front();
        const LfoPoint& last = points.back();
        double x0, x1;
        float y0, y1, bend;
        // For example, with points at x 0.25 and 0.75 and f at 0.1, x0 is -0.25 and x1 is 0.25, so
        // t is 0.35 / 0.5 = 0.7.
        if (f < first.x)
        {
            // The wrap from the last point round to the first.
            x0 = (double) last.x - 1.0, y0 = last.y, bend = last.curve;
            x1 = first.x, y1 = first.y;
        }
        else if (f >= last.x)
        {
            x0 = last.x, y0 = last.y, bend = last.curve;
            x1 = (double) first.x + 1.0, y1 = first.y;
        }
        else
        {
            // Here first.x <= f < last.x, so the first point above f is neither the first point
            // nor past the end, and end - 1 is valid.
            const auto end = std::upper_bound(points.begin(), points.end(), f,
                                              [](double value, const LfoPoint& p) { return value < p.x; });
            const LfoPoint& start = *(end - 1);
            x0 = start.x, y0 = start.y, bend = start.curve;
            x1 = end->x, y1 = end->y;
        }

        float value = y0;
        if (x1 - x0 > 1e-9)
        {
            const double t = juce::jlimit(0.0, 1.0, (f - x0) / (x1 - x0));
            value = y0 + (y1 - y0) * envCurve((float) t, bend);
        }
        return juce::jlimit(0.0f, 1.0f, value);
    }

private:
    std::vector<LfoPoint> points;
};
} // namespace

std::vector<LfoPoint> defaultLfoCurve()
{
    std::vector<LfoPoint> points;
    points.reserve(16);
    for (int i = 0; i < 16; ++i)
    {
        const double x = i / 16.0;
        points.push_back({(float) x, (float) (0.5 + 0.5 * std::sin(juce::MathConstants<double>::twoPi * x)), 0.0f});
    }
    return points;
}

float evaluateLfoCurve(const std::vector<LfoPoint>& points, double phase)
{
    return SortedCurve(points).valueAt(phase);
}

void fillLfoTable(const std::vector<LfoPoint>& points, LfoTable& table)
{
    const SortedCurve curve(points);
    for (int i = 0; i < lfoTableSize; ++i)
        table[(size_t) i] = curve.valueAt(i / (double) lfoTableSize);
    // The guard entry lets readLfoTable interpolate from the last sample back round to the first.
    table[lfoTableSize] = table[0];
}

void fillDefaultLfoTables(LfoTables& tables)
{
    for (auto& table : tables)
        fillLfoTable({}, table);
}
} // namespace vf::synth
