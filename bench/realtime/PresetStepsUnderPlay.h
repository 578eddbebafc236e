#pragma once

namespace vf::bench
{
/** Plays a held chord on an audio thread of its own, paced as a sound card paces it (a block of
    256 samples at 48 kHz every 5.33 ms, each under the callback lock as the VST3 wrapper takes
    it), while this thread, the message thread, presses the preset bar's next chevron `steps`
    times, each step followed by a reload of the sound it brought. Prints, for steps and reloads
    apart, the blocks over their deadline per 100 actions and the worst block, split into its wait
    for the callback lock and its processBlock; then, on one thread with nothing beside it, the
    first block after a step and after a reload, whole and by stage of the render. Run pinned to
    two cores (taskset -c 2,3) for a host's case. */
void printPresetStepsUnderPlay(int steps, double secondsBetweenSteps);
} // namespace vf::bench
