/*
 * Turns the compiled slots into per-destination sums of normalised offsets, then reads one
 * destination's sum back through its parameter for the editor's ring and the plain-value offset.
 * applyModSlots only ever sets touched, so the caller must clear it before each pass.
 */
#include "synth/ModulationSlots.h"

#include "synth/EnvCurve.h"
#include "synth/ModulationSources.h"

#include <algorithm>
#include <cmath>

namespace vf::synth
{
void applyModSlots(const CompiledModSlot* slots, const float* amounts, const float* sources, double t,
                   const double* fadeTimes, float* sums, bool* touched, int destinationCount) noexcept
{
    for (int k = 0; k < numModSlots; ++k)
    {
        const CompiledModSlot& slot = slots[k];
        const float amount = amounts[k];
        // Inactive slots, destinations outside the registered count and zero amounts add nothing
        // and touch nothing.
        if (slot.source < 0 || slot.destination < 0 || slot.destination >= destinationCount || amount == 0.0f)
            continue;

        const float v = sources[slot.source];
        float c;
        if (slot.source == modSource::pitchBend)
        {
            // Already signed: the curve bends each half, and polarity and fade-in do not apply.
            c = (v < 0.0f ? -1.0f : 1.0f) * envCurve(std::abs(v), slot.curve);
        }
        else
        {
            // Other sources are clamped to 0..1 before the curve. Bipolar then maps to -1..1, so a
            // curved 0.25 becomes -0.5.
            c = envCurve(juce::jlimit(0.0f, 1.0f, v), slot.curve);
            if (slot.bipolar)
                c = 2.0f * c - 1.0f;
            // Only sources 5..12, the LFOs, fade in. With a 2 s fade at t = 0.5 s, the
            // contribution is scaled by 0.25.
            const int lfo = slot.source - modSource::lfo1;
            if (lfo >= 0 && lfo < 8 && fadeTimes[lfo] > 0.0)
                c *= (float) std::min(t / fadeTimes[lfo], 1.0);
        }

        const int d = slot.destination;
        if (!touched[d])
        {
            touched[d] = true;
            sums[d] = 0.0f;
        }
        sums[d] += amount * c;
    }
}

ModulatedParameter convertModulation(const juce::RangedAudioParameter& parameter, bool touched, float sum) noexcept
{
    const float n = parameter.getValue();
    ModulatedParameter result;
    // A knob that is NaN or infinite returns the defaults: display 0 and moved false.
    if (!std::isfinite(n))
        return result;
    // The display is clamped, so a knob at 0.9 with a sum of 0.3 shows 1.0.
    result.display = touched ? juce::jlimit(0.0f, 1.0f, n + sum) : n;
    result.moved = touched && sum != 0.0f;
    if (result.moved)
    {
        // convertFrom0to1 limits to 0..1 and snaps to a legal value of the range.
        const float base = parameter.convertFrom0to1(n);
        result.modulated = parameter.convertFrom0to1(n + sum);
        // The difference is taken between two converted values, so on a stepped range it is whole
        // steps rather than the sum times the span.
        result.difference = result.modulated - base;
    }
    return result;
}
} // namespace vf::synth
