#include "core/VirenFluxProcessor.h"

#include <memory>

// Compiling the extra state into the engine and the arpeggiator.

void VirenFluxProcessor::compileModulation()
{
    // The curves are sampled before taking the lock, so editing a shape never holds up audio.
    auto tables = std::make_unique<vf::synth::LfoTables>();
    vf::synth::SynthEngine::computeLfoTables(extraState, *tables);

    const juce::ScopedLock lock(getCallbackLock());
    engine.loadModel(extraState, tables.get());
    arp.steps = extraState.step;
}
