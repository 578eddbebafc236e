/*
 * Chooses the path the lane kernels use, once per process: the widest this processor runs, unless
 * VF_SIMD names another path it runs. The choice is kept in one atomic that forceSimdPath can move
 * to any other runnable path.
 */
#include "dsp/SimdPath.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace vf::dsp
{
namespace
{
bool runs(SimdPath path) noexcept
{
#if defined(__x86_64__) || defined(_M_X64)
    // __builtin_cpu_supports also checks that the system saves the wide registers.
    return path != SimdPath::avx2 || __builtin_cpu_supports("avx2");
#else
    return path == SimdPath::scalar;
#endif
}

SimdPath fromEnvironment() noexcept
{
    SimdPath path = bestSimdPath();
    if (const char* wanted = std::getenv("VF_SIMD"))
    {
        // An unknown name, or a path this processor does not run, leaves the widest path in place.
        for (SimdPath p : {SimdPath::scalar, SimdPath::sse2, SimdPath::avx2})
            if (std::strcmp(wanted, simdPathName(p)) == 0 && runs(p))
                path = p;
    }
    return path;
}

std::atomic<int>& active() noexcept
{
    // This static is initialised on first use, so VF_SIMD is read only once and later changes to
    // the environment are ignored.
    static std::atomic<int> path{(int) fromEnvironment()};
    return path;
}
} // namespace

SimdPath bestSimdPath() noexcept
{
    if (runs(SimdPath::avx2))
        return SimdPath::avx2;
    return runs(SimdPath::sse2) ? SimdPath::sse2 : SimdPath::scalar;
}

SimdPath activeSimdPath() noexcept
{
    return (SimdPath) active().load(std::memory_order_relaxed);
}

SimdPath forceSimdPath(SimdPath path) noexcept
{
    // A path the processor cannot run is ignored, and the return value shows which path stays
    // active.
    if (runs(path))
        active().store((int) path, std::memory_order_relaxed);
    return activeSimdPath();
}

const char* simdPathName(SimdPath path) noexcept
{
    switch (path)
    {
    case SimdPath::sse2:
        return "sse2";
    case SimdPath::avx2:
        return "avx2";
    default:
        return "scalar";
    }
}

int simdLanes(SimdPath path) noexcept
{
    return path == SimdPath::avx2 ? 4 : path == SimdPath::sse2 ? 2 : 1;
}
} // namespace vf::dsp
