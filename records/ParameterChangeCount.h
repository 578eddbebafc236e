#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace vf::synth
{
/** Counts the changes of the parameters it listens to. A parameter's value is stored before its
    listeners hear of it, so a count read (acquire) before the values covers every value stored
    before that count was reached. Bumped by whichever thread sets a parameter; read by the
    render. */
struct ParameterChangeCount : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged(const juce::String&, float) override { count.fetch_add(1, std::memory_order_acq_rel); }
    std::atomic<uint32_t> count{0};
};
} // namespace vf::synth
