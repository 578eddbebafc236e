#pragma once

#include <juce_core/juce_core.h>

namespace vf::ui
{
/** One of an oscillator's two warp stages, as the oscillator preview draws it. */
struct OscWarpStage
{
    int mode = 0;             // 0 off, 1 BEND, 2 SYNC, 3 PWM, 4 MIRROR, 5 FM, 6 RM
    float amount = 0.0f;      // 0..1
    double ratio = 1.0;       // source oscillator's frequency over this one's (FM and RM)
    juce::String sourceTable; // the source oscillator's table name (FM and RM)
    float sourcePos = 0.0f;   // the source oscillator's table position 0..1
};
} // namespace vf::ui
