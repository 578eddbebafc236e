#pragma once

#include "dsp/SimdPath.h"

namespace vf::dsp
{
/** The recursions of a filter section over many channels at once: each entry below is one
    channel's state and buffers, as plain pointers, and the runners take a list of them and run
    them side by side as SIMD lanes of the chosen path. Each lane computes exactly what the
    one-channel code computes (same operations in the same order), so every path's output is
    bit-identical to the scalar reference. Buffers hold at most maxLaneSamples samples at the
    lower rate of a resampling step. */
inline constexpr int maxLaneBaseSamples = 32;

/** One channel doubled (once, factor 2; twice, factor 4): a HalfBandFilter<8>'s and a
    HalfBandFilter<5>'s states, count samples in, count x factor out. */
struct UpsampleLane
{
    double* in8;
    double* out8;
    double* in5;
    double* out5;
    const float* source;
    float* destination;
};

/** One channel halved (factor 2), or quartered through a HalfBandFilter<5> first (factor 4): the
    source holds count x factor samples (and may be used as scratch); the destination receives
    count. */
struct DecimateLane
{
    double* in5;
    double* out5;
    double* s1; // Decimator2x's six section states
    double* s2;
    float* source;
    float* destination;
};

/** One channel of the zero-delay state-variable filter: per-sample input (drive applied) and
    settings, its two stages' states, the buffer the output goes to (which may be the input). */
struct SvfLane
{
    const float* in;
    const double* g;
    const double* k1;
    const double* k2;
    double* ic1; // first stage
    double* ic2;
    double* ic1b; // second stage (24 dB modes)
    double* ic2b;
    float* out;
};

/** One channel of the four-stage ladder with saturated feedback. */
struct LadderLane
{
    const float* in;
    const double* g;
    const double* k;
    double* s; // four stage states
    float* out;
};

/** The fixed coefficients the kernels read. */
struct LaneTables
{
    const double* halfBand8; // 8
    const double* halfBand5; // 5
    const double* decimator; // six sections of b0, b1, b2, a1, a2
};

/** What the filter kernels need beside the lanes: the response mode, whether the ladder's low
    passes make up for resonance, whether the settings hold still over the run (then only the
    first entry of each settings array is read). */
struct FilterRun
{
    int mode = 0;
    bool levelCompensation = true;
    bool steady = false;
    int samples = 0;
};

/** The ladder's and the SVF's mode numbers, as FilterMode gives them. */
struct LaneMode
{
    enum : int
    {
        lp12 = 0,
        lp24 = 1,
        hp12 = 2,
        hp24 = 3,
        bp = 4,
        notch = 5,
    };
};

/** The most lanes one kernel call of a path takes: its width times the most groups a kernel runs
    side by side. Callers gather up to this many alike channels for one run. */
inline constexpr int maxLaneGroups = 4;
int laneBatch(SimdPath path) noexcept;

void runUpsampleLanes(SimdPath path, const UpsampleLane* lanes, int n, int count, int factor) noexcept;
void runDecimateLanes(SimdPath path, const DecimateLane* lanes, int n, int count, int factor) noexcept;
void runSvfLanes(SimdPath path, const SvfLane* lanes, int n, const FilterRun& run) noexcept;
void runLadderLanes(SimdPath path, const LadderLane* lanes, int n, const FilterRun& run) noexcept;

/** The kernels of one path, each for `groups` (1, 2 or 4) times as many lanes as the path has. */
#define VF_DECLARE_LANE_KERNELS(ns)                                                                                    \
    namespace ns                                                                                                       \
    {                                                                                                                  \
    void upsample(const LaneTables& t, const UpsampleLane* lanes, int groups, int count, int factor) noexcept;         \
    void decimate(const LaneTables& t, const DecimateLane* lanes, int groups, int count, int factor) noexcept;         \
    void svf(const SvfLane* lanes, int groups, const FilterRun& run) noexcept;                                         \
    void ladder(const LadderLane* lanes, int groups, const FilterRun& run) noexcept;                                   \
    }
VF_DECLARE_LANE_KERNELS(lanes1)
VF_DECLARE_LANE_KERNELS(lanes2)
VF_DECLARE_LANE_KERNELS(lanes4)
#undef VF_DECLARE_LANE_KERNELS
} // namespace vf::dsp
