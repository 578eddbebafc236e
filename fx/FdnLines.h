#pragma once

#include "dsp/SimdPath.h"

#include <cstdint>
#include <vector>

namespace vf::synth
{
/** One stereo output sample of the reverb network. */
struct StereoSample
{
    double left = 0.0;
    double right = 0.0;
};

/** What a run of the network is given and where it stops. The counters are the reverb's own:
    the run moves them on sample by sample. */
struct FdnRun
{
    const double* x = nullptr; // pre-delayed mono input
    double* left = nullptr;
    double* right = nullptr;
    int n = 0;
    double depth = 0.0;       // modulation depth, samples
    uint32_t writeCount = 0;  // every line writes at writeCount & its mask
    int32_t modCount = 0;     // samples since the last modulation anchor
    int32_t quietRun = 0;     // consecutive samples with silent input, line outputs and band states
    int32_t restAfter = 1;    // quiet samples after which the network rests
    bool stopWhenResting = true; // stop before a silent input sample while the network rests
};

/** The 16 lines of the reverb network, one array per field (line j at index j), so the per-sample
    work over the lines runs as vector arithmetic. Every line's ring lives in one shared storage
    at its own offset; its size is a power of two, and it is followed by `guard` copies of its
    first samples, so the four neighbours of an interpolated read are always four consecutive
    values in memory. */
struct FdnLines
{
    static constexpr int count = 16;
    /** Copies of a ring's first samples kept after its end. */
    static constexpr int guard = 4;
    /** Samples between two exact settings of the modulation phasors. */
    static constexpr int32_t anchorInterval = 256;

    std::vector<double> storage;
    int32_t offset[count] = {};
    int32_t mask[count] = {};
    int32_t length[count] = {};          // target delay, samples
    int32_t smallestMask = 0;            // the shortest ring's mask
    // The ring that Hadamard output k feeds, by its mask and offset (the feedback permutation
    // taken into the write addresses).
    int32_t feedMask[count] = {};
    int32_t feedOffset[count] = {};
    alignas(64) double smoothedLength[count] = {}; // delay in use; 0 snaps to `length` on the next sample
    alignas(64) double maxDelay[count] = {};       // mask - 4: the farthest read
    alignas(64) double gainLow[count] = {};
    alignas(64) double gainMid[count] = {};
    alignas(64) double gainHigh[count] = {};
    alignas(64) double lowCoef[count] = {};
    alignas(64) double lowState[count] = {};
    alignas(64) double highCoef[count] = {};
    alignas(64) double highState[count] = {};

    // Modulation: `modPhase` is the phase (radians) at the last anchor; between anchors the
    // phasor (modCos, modSin) turns by `modStep` a sample by complex rotation, and every
    // `anchorInterval` samples it is set afresh from the anchor phase, so it never drifts.
    alignas(64) double modPhase[count] = {};
    alignas(64) double modStep[count] = {};
    alignas(64) double modRate[count] = {};
    alignas(64) double modCos[count] = {};
    alignas(64) double modSin[count] = {};
    alignas(64) double stepCos[count] = {};
    alignas(64) double stepSin[count] = {};

    /** Line j's ring. */
    double* buffer(int j) noexcept { return storage.data() + offset[j]; }
    const double* buffer(int j) const noexcept { return storage.data() + offset[j]; }
    /** Line j's size in samples (0 before preparation). */
    int32_t size(int j) const noexcept { return storage.empty() ? 0 : mask[j] + 1; }

    /** Sizes every ring (sizes[j] a power of two), zeroed. Allocates. */
    void allocate(const int32_t (&sizes)[count]);
    /** One complex rotation step of every phasor. */
    void rotatePhasors() noexcept;
    /** Every anchor phase moves on by a whole interval. */
    void advanceAnchors() noexcept;
    /** Every phasor from its anchor phase. */
    void setPhasorsFromAnchor() noexcept;

    /** Runs the network sample by sample (each sample's output pair into run.left and
        run.right) until n samples are done or, when run.stopWhenResting, a silent input sample
        meets a resting network. Returns the samples done. Every SIMD path gives the same bits. */
    int run(FdnRun& run, dsp::SimdPath path) noexcept;
};
/** The fast Walsh-Hadamard transform of 16 values in place, scaled by 0.25 (orthonormal). */
void hadamard16(double (&v)[16]) noexcept;
} // namespace vf::synth
