/*
 * Hands callers the table of read functions built for one SIMD path, returned by reference so they
 * call through its pointers. There are three fixed tables, from the one-, four- and eight-float
 * builds.
 */
#include "synth/OscillatorReadLanes.h"

namespace vf::synth
{
namespace
{
constexpr CopyReads scalarReads{&readLanes1::addCopies,   &readLanes1::readAt,   &readLanes1::readShifted,
                                &readLanes1::crossSample, &readLanes1::sumCross, &readLanes1::crossKernel};
constexpr CopyReads sse2Reads{&readLanes2::addCopies,   &readLanes2::readAt,   &readLanes2::readShifted,
                              &readLanes2::crossSample, &readLanes2::sumCross, &readLanes2::crossKernel};
constexpr CopyReads avx2Reads{&readLanes4::addCopies,   &readLanes4::readAt,   &readLanes4::readShifted,
                              &readLanes4::crossSample, &readLanes4::sumCross, &readLanes4::crossKernel};
} // namespace

const CopyReads& copyReads(dsp::SimdPath path) noexcept
{
    // AVX2 reads are given only when they are asked for and the processor's best path is also
    // AVX2.
    if (path == dsp::SimdPath::avx2 && dsp::bestSimdPath() == dsp::SimdPath::avx2)
        return avx2Reads;
    // Any other non-scalar request, including AVX2 on a processor without it, gets the SSE2 reads.
    if (path != dsp::SimdPath::scalar)
        return sse2Reads;
    return scalarReads;
}
} // namespace vf::synth
