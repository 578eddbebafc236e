/*
 * Gives the extra state its defaults and its equality. The defaults are a triangle curve for each
 * LFO, the FX slots in their own order and numbered macro names. Equality compares every field
 * exactly, floats included, so the preset code's default and modified tests see any change at all.
 */
#include "records/ExtraState.h"

#include <algorithm>

std::vector<vf::synth::LfoPoint> ExtraState::defaultLfoCurve()
{
    // Rises from 0 to 1 at x 0.5 and falls back to 0 at x 1.
    return {{0.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
}

ExtraState::ExtraState()
{
    for (auto& curve : lfoCurve)
        curve = defaultLfoCurve();

    for (int i = 0; i < numFxSlots; ++i)
        fxOrder[(size_t) i] = i;

    // Index 0 is named "MACRO 1".
    for (int i = 0; i < numMacros; ++i)
        macroName[(size_t) i] = "MACRO " + juce::String(i + 1);
}

namespace
{
bool samePoint(const vf::synth::LfoPoint& a, const vf::synth::LfoPoint& b)
{
    return a.x == b.x && a.y == b.y && a.curve == b.curve;
}

bool sameCurve(const std::vector<vf::synth::LfoPoint>& a, const std::vector<vf::synth::LfoPoint>& b)
{
    // The four-iterator form makes curves of different lengths unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), samePoint);
}

bool sameRow(const ModRow& a, const ModRow& b)
{
    return a.src == b.src && a.dst == b.dst && a.bipolar == b.bipolar && a.curve == b.curve && a.on == b.on;
}

bool sameStep(const ArpStep& a, const ArpStep& b)
{
    return a.gate == b.gate && a.vel == b.vel && a.x == b.x && a.y == b.y && a.deg == b.deg && a.oct == b.oct;
}

template <typename T, size_t N, typename Same>
bool sameArray(const std::array<T, N>& a, const std::array<T, N>& b, Same same)
{
    // Both arrays have length N, so one end iterator is enough.
    return std::equal(a.begin(), a.end(), b.begin(), same);
}
} // namespace

bool ExtraState::stepsEqual(const std::array<ArpStep, numSteps>& a, const std::array<ArpStep, numSteps>& b)
{
    return sameArray(a, b, sameStep);
}

bool ExtraState::operator==(const ExtraState& other) const
{
    // Same order as the fields; the first difference decides.
    return oscTable == other.oscTable && sameArray(lfoCurve, other.lfoCurve, sameCurve) &&
           sameArray(mod, other.mod, sameRow) && fxOrder == other.fxOrder && macroName == other.macroName &&
           stepsEqual(step, other.step) && legacyFilterLevel == other.legacyFilterLevel;
}
