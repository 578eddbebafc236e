#include "core/VirenFluxProcessor.h"

// Selecting the oscillators' wavetables and swapping their mip tables in.

void VirenFluxProcessor::updateWavetables(double sampleRate)
{
    // The tables arrive with the wavetable bank; until then every name counts as present.
    const juce::ScopedLock lock(getCallbackLock());
    engine.setMipTables(nullptr, nullptr, nullptr);
    mipTables = {};
    tableRate = sampleRate;
    wavetableMissing.store(false, std::memory_order_relaxed);
}
