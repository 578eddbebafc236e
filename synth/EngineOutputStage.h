#pragma once

namespace vf::synth
{
/** The end of the engine's signal path: output gain with its control-block ramp, a DC blocker per
    channel and a peak limiter with a ceiling of 1.0 and no look-ahead. */
class EngineOutputStage
{
public:
    void prepare(double sampleRate) noexcept;
    /** Clears the DC blocker and releases the limiter; the gain in force stays. */
    void reset() noexcept;

    /** At a control-block start: the block's gain target. The gain ramps across the block while it
        is modulated and for as long afterwards as it keeps changing; otherwise it steps. */
    void setGainTarget(float target, bool modulated) noexcept;

    /** Gain and DC blocker in place on len samples (left, and right when not null) that start at
        position controlPos of the control block. */
    void process(float* left, float* right, int len, int controlPos) noexcept;

    /** The limiter over a whole block (right may be null: it then counts as silent). */
    void limit(float* left, float* right, int n) noexcept;

    float outGain = 1.0f; // gain at the end of the current control block (linear)
    float prevGain = 1.0f;
    bool gainRamp = false;
    float dcX1[2] = {0.0f, 0.0f};
    float dcY1[2] = {0.0f, 0.0f};
    float limEnv = 1.0f;
    float limRelease = 0.9998f;
};
} // namespace vf::synth
