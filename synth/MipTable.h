#pragma once

namespace vf::synth
{
/** The band-limited copies of one wavetable for one sample rate, shared between instances. */
struct MipTable;
} // namespace vf::synth
