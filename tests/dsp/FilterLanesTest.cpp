// The CLEAN and LADDER lane kernels against the one-channel filters: for every path and every
// lane count (one group, several groups side by side, leftovers on narrower kernels), each lane
// gives the samples and the states of its own SvfFilter or LadderFilter bit for bit.
#include "dsp/FilterLadder.h"
#include "dsp/FilterSvf.h"
#include "dsp/Lanes.h"
#include "dsp/SimdPath.h"
#include "support/SimdPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using vf::dsp::SimdPath;

// This count is also the glide length that filtersFor passes to update, so a gliding case ends its
// glide within the first round and the second round runs steady.
constexpr int samples = 64;
constexpr double rate = 96000.0;

/** One lane's own settings: cutoff, resonance and drive differ from lane to lane. */
vf::dsp::FilterSettings laneSettings(int lane, int mode, bool levelCompensation, bool later)
{
    vf::dsp::FilterSettings s;
    s.mode = mode;
    // Lane 2, for example, starts at 450 Hz and glides to 765 Hz.
    s.cutoff = 150.0f * (float) (lane + 1) * (later ? 1.7f : 1.0f);
    // Lane 3 goes from 9 % 11 → 0.9 to 11 % 11 → 0, so resonance spans 0..1 and can move in either
    // direction.
    s.resonance = (float) ((lane * 3 + (later ? 2 : 0)) % 11) / 10.0f;
    // Lanes 0, 3, 4, 6, 8 and so on get no drive and take the in-place path, while the others get
    // 0.25, 0.5 or 0.75.
    s.drive = lane % 3 == 0 ? 0.0f : 0.25f * (float) (lane % 4);
    s.levelCompensation = levelCompensation;
    return s;
}

/** Every fifth lane a slow loud swell that drives the ladder's saturator through its limit. */
float input(int lane, int i)
{
    // Only lanes 4, 9 and 14 get this input, so the counts of 1 and 3 lanes never exercise it.
    if (lane % 5 == 4)
        return 8.0f * std::sin(0.02f * (float) i);
    // The frequency is scaled by lane+1, so no two lanes see the same signal.
    return 0.8f * std::sin(0.05f * (float) ((lane + 1) * i)) + 0.3f * std::sin(0.71f * (float) i);
}

/** What the voice code hands a kernel: the driven input and the ramps' values per sample (or
    only the first when they hold still). */
struct LaneInput
{
    std::vector<float> in = std::vector<float>(samples);
    // k1 and k2 start as copies of g, each of length samples.
    std::vector<double> g = std::vector<double>(samples), k1 = g, k2 = g;
};

template <typename Ramp> void rampValues(Ramp& ramp, std::vector<double>& out, bool steady)
{
    // A steady ramp only fills slot 0 and is not advanced; a gliding ramp is advanced once per
    // sample, leaving the copy's ramp where the reference's own ramp will stand after its 64
    // process calls.
    for (int i = 0; i < (steady ? 1 : samples); ++i)
        out[(size_t) i] = steady ? ramp.current : ramp.advance();
}

/** The driven input in `in`; a lane without drive is filtered in place, as the voices do it: its
    input is the output buffer. */
const float* drivenInput(vf::dsp::LinearRamp& drive, int lane, std::vector<float>& in, std::vector<float>& out)
{
    // A drive still gliding counts as driven even when it is heading to 0.
    const bool driven = drive.isGliding() || drive.current > 0.0f;
    std::vector<float>& target = driven ? in : out;
    for (int i = 0; i < samples; ++i)
        target[(size_t) i] = vf::dsp::driveInput(input(lane, i), drive.advance());
    return target.data();
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Case
{
    SimdPath path;
    int lanes;
    int mode;
    bool steady;
    bool levelCompensation;

    std::string name() const
    {
        return std::string(vf::dsp::simdPathName(path)) + " lanes " + std::to_string(lanes) + " mode " +
               std::to_string(mode) + (steady ? " steady" : " gliding") + (levelCompensation ? " compensated" : "");
    }
};

std::vector<Case> cases()
{
    std::vector<Case> list;
    for (SimdPath path : vf::test::simdPathsHere())
        for (int lanes : {1, 3, 6, 9, 19})
            for (int mode = 0; mode < 6; ++mode)
                for (bool steady : {true, false})
                    list.push_back({path, lanes, mode, steady, mode % 2 == 0});
    return list;
}

/** Sets n filters up (gliding when asked) from their lanes' settings. */
template <typename Filter> std::vector<Filter> filtersFor(const Case& c)
{
    std::vector<Filter> filters((size_t) c.lanes);
    for (int l = 0; l < c.lanes; ++l)
    {
        Filter& f = filters[(size_t) l];
        f.prepare(rate);
        f.setup(laneSettings(l, c.mode, c.levelCompensation, false));
        if (!c.steady)
            f.update(laneSettings(l, c.mode, c.levelCompensation, true), samples);
    }
    return filters;
}

TEST(FilterLanes, CleanLanesMatchTheOneChannelFilter)
{
    for (const Case& c : cases())
    {
        SCOPED_TRACE(c.name());
        auto reference = filtersFor<vf::dsp::SvfFilter>(c);
        // The copy starts in the same state as the reference. The kernel updates the copy's states
        // through pointers, while the reference runs sample by sample through process.
        auto lanesFilters = reference;
        for (int round = 0; round < 2; ++round) // the second round starts from the first's states
        {
            std::vector<LaneInput> data((size_t) c.lanes);
            std::vector<std::vector<float>> out((size_t) c.lanes, std::vector<float>(samples));
            std::vector<vf::dsp::SvfLane> lanes;
            for (int l = 0; l < c.lanes; ++l)
            {
                auto& f = lanesFilters[(size_t) l];
                auto& d = data[(size_t) l];
                // The ramps themselves must agree with the case: gliding only in the first round
                // of a gliding case.
                const bool steady = !f.g.isGliding() && !f.k1.isGliding() && !f.k2.isGliding();
                ASSERT_EQ(steady, c.steady || round > 0);
                rampValues(f.g, d.g, steady);
                rampValues(f.k1, d.k1, steady);
                rampValues(f.k2, d.k2, steady);
                // For an undriven lane, in and out[l] are the same buffer.
                const float* in = drivenInput(f.drive, l, d.in, out[(size_t) l]);
                // The pointers go into the copy's stage states, so the kernel writes them in place
                // for the comparison below.
                lanes.push_back({in, d.g.data(), d.k1.data(), d.k2.data(), &f.stage1.ic1eq, &f.stage1.ic2eq,
                                 &f.stage2.ic1eq, &f.stage2.ic2eq, out[(size_t) l].data()});
            }
            vf::dsp::FilterRun run;
            run.mode = c.mode;
            run.steady = c.steady || round > 0;
            run.samples = samples;
            vf::dsp::runSvfLanes(c.path, lanes.data(), c.lanes, run);
            for (int l = 0; l < c.lanes; ++l)
            {
                auto& ref = reference[(size_t) l];
                for (int i = 0; i < samples; ++i)
                    ASSERT_TRUE(sameBits(out[(size_t) l][(size_t) i], ref.process(input(l, i))))
                        << "lane " << l << " sample " << i;
                const auto& f = lanesFilters[(size_t) l];
                EXPECT_TRUE(sameBits(f.stage1.ic1eq, ref.stage1.ic1eq) && sameBits(f.stage1.ic2eq, ref.stage1.ic2eq))
                    << "lane " << l;
                // Only the 24 dB modes use the second stage, so the states of the other modes are
                // not compared.
                if (c.mode == vf::dsp::FilterMode::Lp24 || c.mode == vf::dsp::FilterMode::Hp24)
                {
                    EXPECT_TRUE(sameBits(f.stage2.ic1eq, ref.stage2.ic1eq) &&
                                sameBits(f.stage2.ic2eq, ref.stage2.ic2eq))
                        << "lane " << l;
                }
            }
        }
    }
}

TEST(FilterLanes, LadderLanesMatchTheOneChannelFilter)
{
    for (const Case& c : cases())
    {
        SCOPED_TRACE(c.name());
        auto reference = filtersFor<vf::dsp::LadderFilter>(c);
        auto lanesFilters = reference;
        for (int round = 0; round < 2; ++round)
        {
            std::vector<LaneInput> data((size_t) c.lanes);
            std::vector<std::vector<float>> out((size_t) c.lanes, std::vector<float>(samples));
            std::vector<vf::dsp::LadderLane> lanes;
            for (int l = 0; l < c.lanes; ++l)
            {
                auto& f = lanesFilters[(size_t) l];
                auto& d = data[(size_t) l];
                // The ladder has a single resonance ramp k, and it travels in the k1 buffer.
                const bool steady = !f.g.isGliding() && !f.k.isGliding();
                ASSERT_EQ(steady, c.steady || round > 0);
                rampValues(f.g, d.g, steady);
                rampValues(f.k, d.k1, steady);
                const float* in = drivenInput(f.drive, l, d.in, out[(size_t) l]);
                // f.s is passed as the array of four stage states, updated in place.
                lanes.push_back({in, d.g.data(), d.k1.data(), f.s, out[(size_t) l].data()});
            }
            vf::dsp::FilterRun run;
            run.mode = c.mode;
            // Unlike the SVF run, the ladder run carries the level compensation flag.
            run.levelCompensation = c.levelCompensation;
            run.steady = c.steady || round > 0;
            run.samples = samples;
            vf::dsp::runLadderLanes(c.path, lanes.data(), c.lanes, run);
            for (int l = 0; l < c.lanes; ++l)
            {
                auto& ref = reference[(size_t) l];
                for (int i = 0; i < samples; ++i)
                    ASSERT_TRUE(sameBits(out[(size_t) l][(size_t) i], ref.process(input(l, i))))
                        << "lane " << l << " sample " << i;
                // All four ladder stages must match the reference bit for bit.
                for (int j = 0; j < 4; ++j)
                    EXPECT_TRUE(sameBits(lanesFilters[(size_t) l].s[j], ref.s[j])) << "lane " << l << " stage " << j;
            }
        }
    }
}
} // namespace
