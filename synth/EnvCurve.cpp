/*
 * Defines envCurve through EnvCurveLaw, so both always give identical values.
 */
#include "synth/EnvCurve.h"

namespace vf::synth
{
float envCurve(float x, float bend) noexcept { return EnvCurveLaw(bend)(x); }
} // namespace vf::synth
