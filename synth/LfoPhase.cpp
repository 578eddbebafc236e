/*
 * Resets and reads an LFO's running state; the restart flag set by reset makes advanceBy take its
 * next output without slew.
 */
#include "synth/LfoPhase.h"

namespace vf::synth
{
void LfoPhase::reset() noexcept
{
    phase = 0.0;
    finished = false;
    restart = true;
}

double LfoPhase::cyclePosition() const noexcept
{
    return finished ? 1.0 : phase - std::floor(phase);
}
} // namespace vf::synth
