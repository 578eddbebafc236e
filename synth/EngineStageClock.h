#pragma once

#include <chrono>

namespace vf::synth
{
/** The render's stages, as the real-time report's stage breakdown names them. */
enum class EngineStage
{
    voices,     // oscillators, filter section, amplitude envelope and pan of every sounding voice
    modulation, // envelopes, LFOs, random sources and the modulation list, once per control block
    spatial,    // VIREN: placement, the two side renderers and the on/off crossfade
    effects,    // the rack's control update and processing
    count
};

/** Benchmarks only: the time the render spent in each stage, summed. The engine holds a null
    pointer to one in the product, so a stage section there costs one test of that pointer. */
struct EngineStageClock
{
    using Clock = std::chrono::steady_clock;
    double seconds[(int) EngineStage::count] = {};

    void clear() noexcept
    {
        for (auto& s : seconds)
            s = 0.0;
    }
};

/** Adds the time from its construction to its end to the stage, when there is a clock. */
class StageSection
{
public:
    StageSection(EngineStageClock* c, EngineStage s) noexcept : clock(c), stage(s)
    {
        if (clock != nullptr)
            start = EngineStageClock::Clock::now();
    }
    ~StageSection()
    {
        if (clock != nullptr)
            clock->seconds[(int) stage] +=
                std::chrono::duration<double>(EngineStageClock::Clock::now() - start).count();
    }
    StageSection(const StageSection&) = delete;
    StageSection& operator=(const StageSection&) = delete;

private:
    EngineStageClock* clock;
    EngineStage stage;
    EngineStageClock::Clock::time_point start{};
};
} // namespace vf::synth
