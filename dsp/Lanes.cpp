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

/** Runs the lanes in steps of the path's width, then the rest on narrower paths: every path
    computes the same numbers, so a lane's result never depends on its neighbours. */
template <typename Lane, typename Run> void inSteps(SimdPath path, const Lane* lanes, int n, Run run) noexcept
{
    int done = 0;
    if (path == SimdPath::avx2)
        for (; n - done >= 4; done += 4)
            run(lanes + done, 4);
    if (path != SimdPath::scalar)
        for (; n - done >= 2; done += 2)
            run(lanes + done, 2);
    for (; done < n; ++done)
        run(lanes + done, 1);
}
} // namespace

void runUpsampleLanes(SimdPath path, const UpsampleLane* lanes, int n, int count, int factor) noexcept
{
    inSteps(path, lanes, n,
            [&](const UpsampleLane* l, int width)
            {
                if (width == 4)
                    lanes4::upsample(tables(), l, count, factor);
                else if (width == 2)
                    lanes2::upsample(tables(), l, count, factor);
                else
                    lanes1::upsample(tables(), l, count, factor);
            });
}

void runDecimateLanes(SimdPath path, const DecimateLane* lanes, int n, int count, int factor) noexcept
{
    inSteps(path, lanes, n,
            [&](const DecimateLane* l, int width)
            {
                if (width == 4)
                    lanes4::decimate(tables(), l, count, factor);
                else if (width == 2)
                    lanes2::decimate(tables(), l, count, factor);
                else
                    lanes1::decimate(tables(), l, count, factor);
            });
}

void runSvfLanes(SimdPath path, const SvfLane* lanes, int n, const FilterRun& run) noexcept
{
    inSteps(path, lanes, n,
            [&](const SvfLane* l, int width)
            {
                if (width == 4)
                    lanes4::svf(l, run);
                else if (width == 2)
                    lanes2::svf(l, run);
                else
                    lanes1::svf(l, run);
            });
}

void runLadderLanes(SimdPath path, const LadderLane* lanes, int n, const FilterRun& run) noexcept
{
    inSteps(path, lanes, n,
            [&](const LadderLane* l, int width)
            {
                if (width == 4)
                    lanes4::ladder(l, run);
                else if (width == 2)
                    lanes2::ladder(l, run);
                else
                    lanes1::ladder(l, run);
            });
}
} // namespace vf::dsp
