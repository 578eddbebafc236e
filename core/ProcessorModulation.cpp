#include "core/VirenFluxProcessor.h"

// Compiling the extra state into the engine and the arpeggiator.

void VirenFluxProcessor::compileModulation()
{
    const juce::ScopedLock lock(getCallbackLock());
    arp.steps = extraState.step;
}
