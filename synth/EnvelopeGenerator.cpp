#include "synth/EnvelopeGenerator.h"

#include "synth/EnvCurve.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vf::synth
{
namespace
{
bool isTimed(EnvelopeStage stage) noexcept
{
    return (stage >= EnvelopeStage::Delay && stage <= EnvelopeStage::Decay) || stage == EnvelopeStage::Release;
}

/** The step of a timed stage of the given length, as advance takes it. */
double stageIncrement(float seconds, double sampleRate) noexcept
{
    return 1.0 / std::max(static_cast<double>(seconds) * sampleRate, 1.0);
}

/** One step of the progress: in double precision, stored back as a float. */
float progressStep(float p, double increment) noexcept
{
    return static_cast<float>(std::min(1.0, static_cast<double>(p) + increment));
}

template <typename To, typename From>
To bitCast(From from) noexcept
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

/** Up to n steps of progress' = float(min(1, double(progress) + increment)), each step's progress
    into out unless it is null; stops after the step that reaches 1 and returns the steps taken.

    Inside one binade [B, 2B) of the float progress (2B <= 1) the steps are taken in closed form.
    There the float progress lies on the float grid u = B / 2^23, which is 2^29 spacings g of the
    double grid, so the double sum adds the same offset D to every progress (round to nearest on
    a uniform grid, ties to even on an even position), and rounding back to a float adds the same
    multiple s of u, unless D falls exactly half way between two multiples (then ties to even
    depend on the progress: stepped one by one). Each run ends before a sum reaches 2B, where the
    grids change; that step, and those from a progress below the normal floats, are plain steps. */
int advanceProgress(float& progress, double increment, float* out, int n) noexcept
{
    constexpr int64_t gridRatio = int64_t(1) << 29; // u / g
    constexpr int64_t half = gridRatio / 2;
    constexpr int64_t top = int64_t(1) << 53; // 2B / g
    constexpr float smallest = 0x1p-100f;     // below it, plain steps keep every grid normal
    float p = progress;
    int i = 0;
    while (i < n)
    {
        const double sum = static_cast<double>(p) + increment;
        if (p >= smallest && p < 1.0f)
        {
            // p = mantissa * u with a 24-bit mantissa, u = 2^(exponent - 150), 2B = 2^(exponent - 126).
            const auto bits = bitCast<uint32_t>(p);
            const int exponent = static_cast<int>(bits >> 23);
            const int64_t mantissa = (bits & 0x7fffff) | 0x800000;
            const auto twiceBinade = bitCast<double>(static_cast<uint64_t>(exponent - 126 + 1023) << 52);
            if (sum < twiceBinade)
            {
                const auto perSpacing = bitCast<double>(static_cast<uint64_t>(1023 + 179 - exponent) << 52); // 1 / g
                const int64_t position = mantissa * gridRatio;                                              // p / g
                const auto offset = static_cast<int64_t>((sum - static_cast<double>(p)) * perSpacing);      // D / g
                const int64_t rest = offset % gridRatio;
                if (rest != half)
                {
                    const int64_t step = offset / gridRatio + (rest > half ? 1 : 0); // s / u
                    const int64_t stride = step * gridRatio;
                    int64_t runs = n - i;
                    // Every step j of a run keeps position + j * stride + offset below 2B.
                    const int64_t last = mantissa + (runs - 1) * step; // before the last step, over u
                    if (last >= (int64_t(1) << 24) || last * gridRatio + offset >= top)
                        runs = (top - position - offset + stride - 1) / stride;
                    const auto base = static_cast<int32_t>(mantissa);
                    const auto s = static_cast<int32_t>(step);
                    const auto k = static_cast<int32_t>(runs);
                    const auto unit = bitCast<float>(static_cast<uint32_t>(exponent - 23) << 23);
                    if (out != nullptr)
                        for (int32_t j = 0; j < k; ++j)
                            out[i + j] = static_cast<float>(base + (j + 1) * s) * unit;
                    p = static_cast<float>(base + k * s) * unit;
                    i += k;
                    if (p >= 1.0f)
                        break;
                    continue;
                }
            }
        }
        p = progressStep(p, increment);
        if (out != nullptr)
            out[i] = p;
        ++i;
        if (p >= 1.0f)
            break;
    }
    progress = p;
    return i;
}
} // namespace

void EnvelopeGenerator::enter(EnvelopeStage next) noexcept
{
    stage = next;
    progress = 0.0f;
    sustainSteps = 0;
}

bool EnvelopeGenerator::advance(float seconds) noexcept
{
    progress = progressStep(progress, stageIncrement(seconds, sampleRate));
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

float EnvelopeGenerator::stageSeconds() const noexcept
{
    switch (stage)
    {
    case EnvelopeStage::Delay: return delay;
    case EnvelopeStage::Attack: return attack;
    case EnvelopeStage::Hold: return hold;
    case EnvelopeStage::Decay: return decay;
    default: return release;
    }
}

int EnvelopeGenerator::runTimedStage(float* out, int n) noexcept
{
    const EnvelopeStage current = stage;
    const int steps = advanceProgress(progress, stageIncrement(stageSeconds(), sampleRate), out, n);
    const bool done = progress >= 1.0f;
    // Without the step that ends the stage: that one sets the level itself, as tick does.
    const int curved = done ? steps - 1 : steps;

    // out holds each step's progress; this makes them the steps' levels: curve(x) * scale + offset.
    const auto levels = [&](const EnvCurveLaw& law, float scale, float offset)
    {
        if (out == nullptr)
            return;
        if (law.straight)
            for (int j = 0; j < curved; ++j)
                out[j] = out[j] * scale + offset;
        else
            for (int j = 0; j < curved; ++j)
                out[j] = law(out[j]) * scale + offset;
    };

    switch (current)
    {
    case EnvelopeStage::Attack:
    {
        const EnvCurveLaw law(curveA);
        const float scale = 1.0f - startLevel;
        levels(law, scale, startLevel);
        if (!done)
        {
            level = law(progress) * scale + startLevel;
            break;
        }
        level = 1.0f;
        enter(hold > 0.0f ? EnvelopeStage::Hold : EnvelopeStage::Decay);
        break;
    }

    case EnvelopeStage::Decay:
    {
        const EnvCurveLaw law(curveD);
        const float scale = sustain - 1.0f;
        // A decay to a sustain of 1 stays exactly 1: a finite curve times 0, plus 1.
        if (scale == 0.0f && law.isBounded())
        {
            if (out != nullptr)
                std::fill_n(out, curved, 1.0f);
            if (!done)
                level = 1.0f;
        }
        else
        {
            levels(law, scale, 1.0f);
            if (!done)
                level = law(progress) * scale + 1.0f;
        }
        if (done)
        {
            level = sustain;
            enter(EnvelopeStage::Sustain);
        }
        break;
    }

    case EnvelopeStage::Release:
    {
        const EnvCurveLaw law(curveR);
        if (out != nullptr)
            for (int j = 0; j < curved; ++j)
                out[j] = (1.0f - law(out[j])) * startLevel;
        if (!done)
            level = (1.0f - law(progress)) * startLevel;
        else
        {
            level = 0.0f;
            stage = EnvelopeStage::Idle;
        }
        break;
    }

    default: // delay and hold: the level stands still
        if (out != nullptr)
            std::fill_n(out, curved, level);
        if (done)
            enter(current == EnvelopeStage::Delay ? EnvelopeStage::Attack : EnvelopeStage::Decay);
        break;
    }
    if (done && out != nullptr)
        out[steps - 1] = level;
    return steps;
}

void EnvelopeGenerator::render(float* out, int n) noexcept
{
    for (int i = 0; i < n;)
    {
        if (isTimed(stage))
            i += runTimedStage(out + i, n - i);
        else if (stage == EnvelopeStage::Sustain && sustainSteps > 0)
            out[i++] = tick();
        else
        {
            // Idle or a settled sustain, where most of a note is spent: one step gives them all.
            std::fill_n(out + i, n - i, tick());
            return;
        }
    }
}

void EnvelopeGenerator::stepMovingBlock() noexcept
{
    // Only the level after the block is kept: a timed stage moves its progress alone, and its
    // level is set once, for the last step it takes in the block.
    for (int i = 0; i < stepsPerBlock;)
    {
        if (isTimed(stage))
            i += runTimedStage(nullptr, stepsPerBlock - i);
        else if (stage == EnvelopeStage::Sustain && sustainSteps > 0)
        {
            tick();
            ++i;
        }
        else
        {
            tick(); // idle or a settled sustain: the further steps change nothing
            return;
        }
    }
}
} // namespace vf::synth
