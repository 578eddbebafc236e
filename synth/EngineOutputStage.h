#pragma once

namespace vf::synth
{
/** The end of the engine's signal path: output gain with its control-block ramp, a DC blocker per
    channel and a peak limiter with a ceiling of 1.0 and no look-ahead. */
class EngineOutputStage
{
public:
    void prepare(double sampleRate) noexcept;
    /** Clears the DC blocker and releases the limiter; the next gain target is taken at once. */
    void reset() noexcept;

    /** At a control-block start: the block's gain target. A modulated gain ramps to it across the
        block; any other change (the knob, a host's automation) ramps over a few milliseconds, so
        the output never steps from one sample to the next. */
    void setGainTarget(float target, bool modulated) noexcept;

    /** Gain and DC blocker in place on len samples (left, and right when not null), at most one
        control block; the gain ramp counts its own samples. */
    void process(float* left, float* right, int len) noexcept;

    /** Clears a channel's blocker, and its len samples, when its state is not a number. */
    void silenceIfBroken(float* const* channels, int len) noexcept;

    /** The limiter over a whole block (right may be null: it then counts as silent). */
    void limit(float* left, float* right, int n) noexcept;

    /** The gain of the last sample processed. */
    float gainInForce() const noexcept;

    float outGain = 1.0f;   // the gain the ramp goes to (linear)
    float prevGain = 1.0f;  // the gain the ramp started from
    int rampLength = 0;     // samples of the running ramp; 0 while the gain holds
    int rampDone = 0;       // samples of it already applied
    int settleLength = 256; // samples of a ramp after an unmodulated change
    bool settled = false;   // a gain target came since the reset
    float dcX1[2] = {0.0f, 0.0f};
    float dcY1[2] = {0.0f, 0.0f};
    float limEnv = 1.0f;
    float limRelease = 0.9998f;
};
} // namespace vf::synth
