#pragma once

#include "dsp/SimdPath.h"

#include <cstring>
#include <vector>

namespace vf::test
{
/** The SIMD paths this processor runs, the scalar reference first. */
inline std::vector<dsp::SimdPath> simdPathsHere()
{
    std::vector<dsp::SimdPath> paths{dsp::SimdPath::scalar, dsp::SimdPath::sse2};
    if (dsp::bestSimdPath() == dsp::SimdPath::avx2)
        paths.push_back(dsp::SimdPath::avx2);
    return paths;
}

/** Restores the path in use when a test that forces paths ends. */
struct SimdPathGuard
{
    ~SimdPathGuard() { dsp::forceSimdPath(saved); }
    dsp::SimdPath saved = dsp::activeSimdPath();
};

inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
} // namespace vf::test
