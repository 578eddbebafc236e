#include "synth/OscillatorReadLanes.h"

namespace vf::synth
{
namespace
{
#define VF_READ_LANES_TABLE(ns)                                                                                        \
    CopyReads{&ns::addCopies, &ns::readAt, &ns::readShifted, &ns::crossSample, &ns::sumCross, &ns::crossKernel}
constexpr CopyReads scalarReads = VF_READ_LANES_TABLE(readLanes1);
constexpr CopyReads sse2Reads = VF_READ_LANES_TABLE(readLanes2);
constexpr CopyReads avx2Reads = VF_READ_LANES_TABLE(readLanes4);
#undef VF_READ_LANES_TABLE
} // namespace

const CopyReads& copyReads(dsp::SimdPath path) noexcept
{
    if (path == dsp::SimdPath::avx2 && dsp::bestSimdPath() == dsp::SimdPath::avx2)
        return avx2Reads;
    if (path != dsp::SimdPath::scalar)
        return sse2Reads;
    return scalarReads;
}
} // namespace vf::synth
