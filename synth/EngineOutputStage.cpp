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
constexpr int controlBlock = 32;
constexpr double settleSeconds = 0.005;

bool isSilent(const float* x, int len) noexcept
{
    for (int i = 0; i < len; ++i)
        if (x[i] != 0.0f)
            return false;
    return true;
}
} // namespace

void EngineOutputStage::prepare(double sampleRate) noexcept
{
    limRelease = (float) std::exp(-1.0 / (limiterReleaseSeconds * sampleRate));
    limEnv = 1.0f;
    // Whole control blocks, so a ramp ends where the next target may arrive.
    settleLength = controlBlock * (int) std::max(1L, std::lround(settleSeconds * sampleRate / controlBlock));
}

void EngineOutputStage::reset() noexcept
{
    std::fill(std::begin(dcX1), std::end(dcX1), 0.0f);
    std::fill(std::begin(dcY1), std::end(dcY1), 0.0f);
    limEnv = 1.0f;
    settled = false;
}

void EngineOutputStage::setGainTarget(float target, bool modulated) noexcept
{
    if (!settled)
    {
        // Nothing has sounded since the reset: the gain starts where the sound wants it.
        settled = true;
        if (!modulated)
        {
            prevGain = outGain = target;
            rampLength = 0;
            return;
        }
    }
    if (modulated)
    {
        // Modulation moves the gain every block: it follows its values exactly, one block each.
        prevGain = gainInForce();
        outGain = target;
        rampLength = controlBlock;
        rampDone = 0;
    }
    else if (target != outGain)
    {
        prevGain = gainInForce();
        outGain = target;
        rampLength = settleLength;
        rampDone = 0;
    }
}

float EngineOutputStage::gainInForce() const noexcept
{
    if (rampLength <= 0 || rampDone >= rampLength)
        return outGain;
    return prevGain + (outGain - prevGain) * (float) rampDone / (float) rampLength;
}

void EngineOutputStage::process(float* left, float* right, int len) noexcept
{
    float gains[controlBlock];
    len = std::min(len, controlBlock);
    const bool ramping = rampLength > 0;
    if (ramping)
    {
        const float step = 1.0f / (float) rampLength;
        for (int i = 0; i < len; ++i)
        {
            gains[i] =
                rampDone < rampLength ? prevGain + (outGain - prevGain) * (float) (rampDone + 1) * step : outGain;
            rampDone = std::min(rampDone + 1, rampLength);
        }
        if (rampDone >= rampLength)
            rampLength = 0;
    }

    float* channels[2] = {left, right};
    bool runs[2];
    for (int k = 0; k < 2; ++k)
        // Silence into a blocker at rest stays silence: nothing to compute.
        runs[k] = channels[k] != nullptr &&
                  (ramping || dcX1[k] != 0.0f || dcY1[k] != 0.0f || !isSilent(channels[k], len));
    if (runs[0] && runs[1])
    {
        // The two recursions side by side, each as alone.
        float x1[2] = {dcX1[0], dcX1[1]}, y1[2] = {dcY1[0], dcY1[1]};
        for (int i = 0; i < len; ++i)
        {
            const float g = ramping ? gains[i] : outGain;
            for (int k = 0; k < 2; ++k)
            {
                const float in = g * channels[k][i];
                const float out = in - x1[k] + dcPole * y1[k];
                x1[k] = in;
                y1[k] = out;
                channels[k][i] = out;
            }
        }
        for (int k = 0; k < 2; ++k)
        {
            dcX1[k] = x1[k];
            dcY1[k] = y1[k];
        }
        silenceIfBroken(channels, len);
        return;
    }
    for (int k = 0; k < 2; ++k)
    {
        float* x = channels[k];
        if (!runs[k])
            continue;
        float x1 = dcX1[k], y1 = dcY1[k];
        for (int i = 0; i < len; ++i)
        {
            const float g = ramping ? gains[i] : outGain;
            const float in = g * x[i];
            const float out = in - x1 + dcPole * y1;
            x1 = in;
            y1 = out;
            x[i] = out;
        }
        dcX1[k] = x1;
        dcY1[k] = y1;
    }
    silenceIfBroken(channels, len);
}

void EngineOutputStage::silenceIfBroken(float* const* channels, int len) noexcept
{
    // A NaN or an infinity that reached the blocker would stay in its state for good (its last
    // output tells): it starts again from silence, and so does the chunk.
    for (int k = 0; k < 2; ++k)
        if (!std::isfinite(dcY1[k]) || !std::isfinite(dcX1[k]))
        {
            dcX1[k] = dcY1[k] = 0.0f;
            if (channels[k] != nullptr)
                std::fill_n(channels[k], len, 0.0f);
        }
}

void EngineOutputStage::limit(float* left, float* right, int n) noexcept
{
    // At rest (the envelope at 1) the envelope moves only on a sample above the ceiling; a block
    // without one leaves it at 1 and every sample as it is. The test runs as vector code.
    if (limEnv == 1.0f && limRelease < 1.0f)
    {
        bool over = false;
        for (int i = 0; i < n; ++i)
        {
            const float peak = std::max(std::abs(left[i]), right != nullptr ? std::abs(right[i]) : 0.0f);
            over |= 1.0f < peak;
        }
        if (!over)
            return;
    }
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
