#include "synth/EngineOutputStage.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vf::synth
{
namespace
{
constexpr double limiterReleaseSeconds = 0.05;
constexpr float dcPole = 0.9995f;
constexpr float controlBlockStep = 0.03125f; // 1 / 32
} // namespace

void EngineOutputStage::prepare(double sampleRate) noexcept
{
    limRelease = (float) std::exp(-1.0 / (limiterReleaseSeconds * sampleRate));
    limEnv = 1.0f;
}

void EngineOutputStage::reset() noexcept
{
    std::fill(std::begin(dcX1), std::end(dcX1), 0.0f);
    std::fill(std::begin(dcY1), std::end(dcY1), 0.0f);
    limEnv = 1.0f;
}

void EngineOutputStage::setGainTarget(float target, bool modulated) noexcept
{
    prevGain = outGain;
    gainRamp = modulated || (gainRamp && target != prevGain);
    outGain = target;
}

void EngineOutputStage::process(float* left, float* right, int len, int controlPos) noexcept
{
    float* channels[2] = {left, right};
    for (int k = 0; k < 2; ++k)
    {
        float* x = channels[k];
        if (x == nullptr)
            continue;
        float x1 = dcX1[k], y1 = dcY1[k];
        for (int i = 0; i < len; ++i)
        {
            const float g =
                gainRamp ? prevGain + (outGain - prevGain) * (float) (controlPos + i + 1) * controlBlockStep : outGain;
            const float in = g * x[i];
            const float out = in - x1 + dcPole * y1;
            x1 = in;
            y1 = out;
            x[i] = out;
        }
        dcX1[k] = x1;
        dcY1[k] = y1;
    }
}

void EngineOutputStage::limit(float* left, float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float peak = std::max(std::abs(left[i]), right != nullptr ? std::abs(right[i]) : 0.0f);
        limEnv = std::max({1.0f, peak, limRelease * limEnv});
        if (limEnv > 1.0f)
        {
            const float gain = 1.0f / limEnv;
            left[i] *= gain;
            if (right != nullptr)
                right[i] *= gain;
        }
    }
}
} // namespace vf::synth
