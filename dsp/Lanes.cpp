#include "dsp/Lanes.h"

#include "dsp/Decimator2x.h"
#include "dsp/HalfBandFilter.h"

namespace vf::dsp
{
namespace
{
const LaneTables& tables() noexcept
{
    static const LaneTables t{halfBandCoefs8.data(), halfBandCoefs5.data(), Decimator2x::sectionTable()};
    return t;
}

/** Runs the lanes in steps of the path's width times 4, 2 and 1 groups, then the rest on narrower
    paths: every path computes the same numbers, so a lane's result never depends on its
    neighbours. run (lanes, width, groups) handles width x groups lanes. */
template <typename Lane, typename Run>
void inSteps(SimdPath path, const Lane* lanes, int n, int maxGroups, Run run) noexcept
{
    int done = 0;
    for (int width : {4, 2, 1})
    {
        if (width > simdLanes(path))
            continue;
        for (int groups = maxGroups; groups >= 1; groups /= 2)
            for (; n - done >= width * groups; done += width * groups)
                run(lanes + done, width, groups);
    }
}

// How many groups of a path's width one call runs side by side. The filters' recursions are long
// chains (the ladder's saturator divides every sample): overlapping four groups pays. The
// resampling stages recur only section by section, the processor already overlaps their samples,
// and more groups only add spills of their many states.
int upsampleGroups(SimdPath) noexcept
{
    return 1;
}

int decimateGroups(SimdPath path) noexcept
{
    return path == SimdPath::sse2 ? 2 : 1;
}

int svfGroups(SimdPath) noexcept
{
    return maxLaneGroups;
}

int ladderGroups(SimdPath) noexcept
{
    return maxLaneGroups;
}
} // namespace

int laneBatch(SimdPath path) noexcept
{
    return simdLanes(path) * maxLaneGroups;
}

void runUpsampleLanes(SimdPath path, const UpsampleLane* lanes, int n, int count, int factor) noexcept
{
    inSteps(path, lanes, n, upsampleGroups(path),
            [&](const UpsampleLane* l, int width, int groups)
            {
                if (width == 4)
                    lanes4::upsample(tables(), l, groups, count, factor);
                else if (width == 2)
                    lanes2::upsample(tables(), l, groups, count, factor);
                else
                    lanes1::upsample(tables(), l, groups, count, factor);
            });
}

void runDecimateLanes(SimdPath path, const DecimateLane* lanes, int n, int count, int factor) noexcept
{
    inSteps(path, lanes, n, decimateGroups(path),
            [&](const DecimateLane* l, int width, int groups)
            {
                if (width == 4)
                    lanes4::decimate(tables(), l, groups, count, factor);
                else if (width == 2)
                    lanes2::decimate(tables(), l, groups, count, factor);
                else
                    lanes1::decimate(tables(), l, groups, count, factor);
            });
}

void runSvfLanes(SimdPath path, const SvfLane* lanes, int n, const FilterRun& run) noexcept
{
    inSteps(path, lanes, n, svfGroups(path),
            [&](const SvfLane* l, int width, int groups)
            {
                if (width == 4)
                    lanes4::svf(l, groups, run);
                else if (width == 2)
                    lanes2::svf(l, groups, run);
                else
                    lanes1::svf(l, groups, run);
            });
}

void runLadderLanes(SimdPath path, const LadderLane* lanes, int n, const FilterRun& run) noexcept
{
    inSteps(path, lanes, n, ladderGroups(path),
            [&](const LadderLane* l, int width, int groups)
            {
                if (width == 4)
                    lanes4::ladder(l, groups, run);
                else if (width == 2)
                    lanes2::ladder(l, groups, run);
                else
                    lanes1::ladder(l, groups, run);
            });
}
} // namespace vf::dsp
