/*
 * Runs a stereo pair of dsp filter channels as a rack unit. prepare validates the rate and readies
 * each channel's comb. set maps six rows to a type and a FilterSettings, and setParameters
 * configures both channels alike.
 */
#include "fx/FxFilterState.h"

#include "dsp/Truncation.h"
#include "fx/FxFilterUnit.h"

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

void FxFilterState::set(const float* rowValues) noexcept
{
    dsp::FilterSettings s{dsp::FilterMode::Lp24, false, 8000.0f, 0.0f, 0.0f, true};
    // Mode is truncated into 0..5 and type into 0..3. The resonance and drive rows run 0..100 and
    // become 0..1.
    s.mode = dsp::truncateToInt(rowValues[1], 0, 5);
    s.negativePolarity = rowValues[2] >= 0.5f;
    s.cutoff = rowValues[3];
    s.resonance = rowValues[4] / 100.0f;
    s.drive = rowValues[5] / 100.0f;
    setParameters(dsp::truncateToInt(rowValues[0], 0, 3), s);
}

bool FxFilterState::settled() const noexcept
{
    return false; // its models glide on their own: set every block while it sounds
}

std::unique_ptr<FxUnit> createFxFilterState()
{
    return std::make_unique<FxFilterState>();
}
} // namespace vf::synth
