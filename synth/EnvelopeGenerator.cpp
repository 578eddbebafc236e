#include "synth/EnvelopeGenerator.h"

#include "synth/EnvCurve.h"

#include <algorithm>

namespace vf::synth
{
namespace
{
constexpr int stepsPerBlock = 32;
} // namespace

void EnvelopeGenerator::enter(EnvelopeStage next) noexcept
{
    stage = next;
    progress = 0.0f;
    sustainSteps = 0;
}

bool EnvelopeGenerator::advance(float seconds) noexcept
{
    const double stepsInStage = std::max(static_cast<double>(seconds) * sampleRate, 1.0);
    progress = static_cast<float>(std::min(1.0, static_cast<double>(progress) + 1.0 / stepsInStage));
    return progress >= 1.0f;
}

void EnvelopeGenerator::start(const EnvParams& settings) noexcept
{
    static_cast<EnvParams&>(*this) = settings;
    startLevel = level;
    enter(delay > 0.0f ? EnvelopeStage::Delay : EnvelopeStage::Attack);
}

void EnvelopeGenerator::beginRelease() noexcept
{
    if (stage == EnvelopeStage::Idle || stage == EnvelopeStage::Release)
        return;
    startLevel = level;
    enter(EnvelopeStage::Release);
}

void EnvelopeGenerator::setSettings(const EnvParams& settings) noexcept
{
    if (stage == EnvelopeStage::Sustain && settings.sustain != sustain)
        sustainSteps = stepsPerBlock;
    static_cast<EnvParams&>(*this) = settings;
}

float EnvelopeGenerator::tick() noexcept
{
    switch (stage)
    {
    case EnvelopeStage::Idle:
        return 0.0f;

    case EnvelopeStage::Delay:
        if (advance(delay))
            enter(EnvelopeStage::Attack);
        return level;

    case EnvelopeStage::Attack:
    {
        const bool done = advance(attack);
        level = envCurve(progress, curveA) * (1.0f - startLevel) + startLevel;
        if (!done)
            return level;
        level = 1.0f;
        enter(hold > 0.0f ? EnvelopeStage::Hold : EnvelopeStage::Decay);
        return 1.0f;
    }

    case EnvelopeStage::Hold:
        if (advance(hold))
            enter(EnvelopeStage::Decay);
        return level;

    case EnvelopeStage::Decay:
    {
        const bool done = advance(decay);
        level = envCurve(progress, curveD) * (sustain - 1.0f) + 1.0f;
        if (!done)
            return level;
        level = sustain;
        enter(EnvelopeStage::Sustain);
        return sustain;
    }

    case EnvelopeStage::Sustain:
        if (sustainSteps > 0)
        {
            // Equal parts of the remaining distance: a straight glide that lands exactly.
            level += (sustain - level) / static_cast<float>(sustainSteps);
            --sustainSteps;
        }
        else
        {
            level = sustain;
        }
        return level;

    case EnvelopeStage::Release:
    {
        const bool done = advance(release);
        level = (1.0f - envCurve(progress, curveR)) * startLevel;
        if (done)
        {
            level = 0.0f;
            stage = EnvelopeStage::Idle;
        }
        return level;
    }
    }
    return level;
}

void EnvelopeGenerator::render(float* out, int n) noexcept
{
    // Most of a held note is spent steady: its steps need not be taken one by one.
    if (isSteady())
    {
        std::fill_n(out, n, stage == EnvelopeStage::Idle ? 0.0f : level);
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = tick();
}

void EnvelopeGenerator::stepBlock() noexcept
{
    if (isSteady())
        return;
    // Only the level after the block is kept: inside a curved stage the steps move the progress
    // alone, and the curve is evaluated once, for the last step the stage takes in the block.
    for (int i = 0; i < stepsPerBlock && stage != EnvelopeStage::Idle;)
    {
        const EnvelopeStage curved = stage;
        if (curved != EnvelopeStage::Attack && curved != EnvelopeStage::Decay && curved != EnvelopeStage::Release)
        {
            tick();
            ++i;
            continue;
        }
        const float seconds =
            curved == EnvelopeStage::Attack ? attack : (curved == EnvelopeStage::Decay ? decay : release);
        // The same steps as advance takes, one by one.
        const double increment = 1.0 / std::max(static_cast<double>(seconds) * sampleRate, 1.0);
        bool done = false;
        for (; i < stepsPerBlock && !done; ++i)
        {
            progress = static_cast<float>(std::min(1.0, static_cast<double>(progress) + increment));
            done = progress >= 1.0f;
        }
        // The step that ends a stage sets the level itself, as tick does.
        if (curved == EnvelopeStage::Attack)
        {
            if (!done)
                level = envCurve(progress, curveA) * (1.0f - startLevel) + startLevel;
            else
            {
                level = 1.0f;
                enter(hold > 0.0f ? EnvelopeStage::Hold : EnvelopeStage::Decay);
            }
        }
        else if (curved == EnvelopeStage::Decay)
        {
            if (!done)
                level = envCurve(progress, curveD) * (sustain - 1.0f) + 1.0f;
            else
            {
                level = sustain;
                enter(EnvelopeStage::Sustain);
            }
        }
        else if (!done)
            level = (1.0f - envCurve(progress, curveR)) * startLevel;
        else
        {
            level = 0.0f;
            stage = EnvelopeStage::Idle;
        }
    }
}
} // namespace vf::synth
