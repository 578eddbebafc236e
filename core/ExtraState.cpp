/*
 * Builds the default extra state: each LFO curve a three-point shape, effect slots in index order,
 * macros named by number.
 */
#include "core/ExtraState.h"

std::vector<vf::synth::LfoPoint> ExtraState::defaultLfoCurve()
{
    return {{0.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
}

ExtraState::ExtraState()
{
    for (auto& curve : lfoCurve)
        curve = defaultLfoCurve();

    for (int i = 0; i < numFxSlots; ++i)
        fxOrder[(size_t) i] = i;

    for (int i = 0; i < numMacros; ++i)
        macroName[(size_t) i] = "MACRO " + juce::String(i + 1);
}
