#include "fx/FxFilterState.h"

namespace vf::synth
{
void FxFilterState::prepare(double rate)
{
    sampleRate = dsp::validFilterRate(rate);
    for (auto& c : channel)
        c.prepareComb(sampleRate);
    reset();
}

void FxFilterState::reset() noexcept
{
    for (auto& c : channel)
        c.model = dsp::FilterModel::None;
}

void FxFilterState::setParameters(int32_t type, const dsp::FilterSettings& settings) noexcept
{
    for (auto& c : channel)
        c.configure(type, settings, steps, sampleRate);
}

void FxFilterState::process(float* left, float* right, int n) noexcept
{
    if (n > 0 && left != nullptr && right != nullptr)
        dsp::FilterState::processBlock(channel[0], channel[1], left, right, n);
}
} // namespace vf::synth
