#pragma once

#include "fx/FxRack.h"

namespace vf::synth
{
/** Opens the effects rack's state to the tests: its bound values, order, mixes and units. */
struct FxRackProbe
{
    static const std::atomic<float>* parameter(const FxRack& rack, int index) { return rack.params[index]; }
    static const int32_t* order(const FxRack& rack) { return rack.order; }
    static float mixTarget(const FxRack& rack, int slot) { return rack.mixTarget[slot]; }
    static VirenDelay& delay(FxRack& rack) { return rack.delay; }
    static FdnReverb& reverb(FxRack& rack) { return rack.reverb; }
};
} // namespace vf::synth
