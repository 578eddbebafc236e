#pragma once

namespace vf::synth
{
/** An effect unit that runs in line on one bus: the rack holds one per bus and calls it once per
    control block or sub-chunk, never per sample. Audio thread, except prepare. */
class FxUnit
{
public:
    virtual ~FxUnit() = default;

    /** Sizes the buffers and designs the fixed filters for the rate (may allocate). */
    virtual void prepare(double rate) = 0;
    /** Back to silence; the next settings set it up afresh. */
    virtual void reset() noexcept = 0;
    /** Once per control block: the values of the unit's parameter rows, in row order. */
    virtual void set(const float* rowValues) noexcept = 0;
    /** Whether setting it again from the same values would leave it as it is. */
    virtual bool settled() const noexcept = 0;
    /** Runs n samples (at most one control block) in place. */
    virtual void process(float* left, float* right, int n) noexcept = 0;
};
} // namespace vf::synth
