#include "arp/ArpEngine.h"

namespace vf::synth
{
ArpEngine::ArpEngine()
{
    for (auto& word : captured)
        word.store(0, std::memory_order_relaxed);
}

void ArpEngine::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    currentStep.store(-1, std::memory_order_relaxed);
}

void ArpEngine::processBlock(int, const ArpSettings& newSettings, const NoteEvent*, int, std::vector<NoteEvent>&,
                             std::vector<ArpXyEvent>&)
{
    settings = newSettings;
}
} // namespace vf::synth
