#include "core/VirenFluxProcessor.h"

#include "synth/MipTableSelection.h"

#include <cmath>
#include <utility>

// Selecting the oscillators' wavetables and swapping their mip tables in.

void VirenFluxProcessor::updateWavetables(double sampleRate)
{
    // A rate that is not a positive number cannot size a table (nor key the cache): build for the
    // default rate, as callers without a rate do.
    const double rate = (std::isfinite(sampleRate) && sampleRate > 0.0) ? sampleRate : 48000.0;

    // Built (or shared) here, outside the callback lock, so the audio thread never waits on a build.
    auto tables = vf::synth::selectMipTables(extraState.oscTable, mipTables, tableRate, rate);
    wavetableMissing.store(vf::synth::anyMipTableMissing(tables), std::memory_order_relaxed);

    {
        const juce::ScopedLock lock(getCallbackLock());
        engine.setMipTables(tables[0].get(), tables[1].get(), tables[2].get());
        std::swap(tables, mipTables);
        tableRate = rate;
    }
    // tables now holds the previous set: a table no one else uses is freed here, after the lock.
}
