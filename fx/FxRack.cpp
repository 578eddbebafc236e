#include "fx/FxRack.h"

namespace vf::synth
{
FxRack::FxRack(juce::AudioProcessorValueTreeState&) {}

void FxRack::prepare(double)
{
    reset();
}

void FxRack::reset() {}

void FxRack::update(const int32_t (&)[numSlots], bool, float, double, double, const ModulatedValue*, int) {}

void FxRack::process(float*, float*, float*, float*, int, int) {}
} // namespace vf::synth
