#include "fx/VirenDelay.h"

namespace vf::synth
{
void VirenDelay::prepare(double rate)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    reset();
}

void VirenDelay::reset() noexcept
{
    moveX = moveY = 0.0f;
}

void VirenDelay::setParameters(const VirenDelaySettings& newSettings) noexcept
{
    settings = newSettings;
}

void VirenDelay::process(juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>&) noexcept
{
    output.setNotClear();
}
} // namespace vf::synth
