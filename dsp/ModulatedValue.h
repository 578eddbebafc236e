#pragma once

#include <atomic>

namespace vf::dsp
{
/** One modulated effect value handed to the effects rack per control block: the parameter's raw
    value pointer (its identity) and its modulated plain value. */
struct ModulatedValue
{
    const std::atomic<float>* param = nullptr;
    float value = 0.0f;
};
} // namespace vf::dsp
