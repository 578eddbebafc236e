#include "fx/FdnReverb.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vf::synth
{
void FdnReverb::prepare(double) {}

void FdnReverb::setParameters(const ReverbSettings& newSettings) noexcept
{
    settings = newSettings;
    preDelaySamples = static_cast<int32_t>(
        std::lround(juce::jlimit(0.0, 200.0, static_cast<double>(settings.preDelayMs)) * 0.001 * sampleRate));
}

StereoSample FdnReverb::processSample(double) noexcept
{
    return {};
}

void FdnReverb::reset() noexcept
{
    inputHighPass.clear();
    std::fill(preDelayRing.begin(), preDelayRing.end(), 0.0f);
    preDelayWrite = 0;
}
} // namespace vf::synth
