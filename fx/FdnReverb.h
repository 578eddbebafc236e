#pragma once

#include "fx/Biquad.h"
#include "fx/FdnLines.h"

#include <cstdint>
#include <vector>

namespace vf::synth
{
/** What the rack hands the reverb every control block. */
struct ReverbSettings
{
    float size = 0.5f;    // 0..1
    float decay = 2.0f;   // seconds
    float damping = 0.4f; // 0..1
    float preDelayMs = 10.0f;
};

/** The reverb of the last slot: 16 lines of prime lengths, each damped in three bands so lows,
    mids and highs decay in their own times, mixed back through a Hadamard matrix with a fixed
    permutation and signs. Mono in, stereo out (even lines left, odd lines right).

    It also carries its input path (150 Hz high-pass and pre-delay ring), which the rack runs
    itself. Everything recirculating is double precision.

    Silence costs nothing: once the input and the whole tail are silent (every line holds only its
    constant anti-denormal offset and every band state is 0, a state the network keeps exactly
    while its input stays 0), the work is skipped and only the positions and the modulation move
    on; the output is exact zeros, and when sound returns the network goes on exactly as if it had
    computed every sample. */
class FdnReverb
{
public:
    static constexpr int numLines = FdnLines::count;
    /** Line lengths in samples at 48 kHz for a size factor of 1. */
    static constexpr int32_t primes[numLines] = {1399, 1511, 1637, 1777, 1913, 2081, 2251, 2447,
                                                 2647, 2879, 3109, 3373, 3659, 3967, 4297, 4657};
    /** The seed of the draws that give every line its modulation rate and start phase. */
    static constexpr uint32_t modulationSeed = 20261118u;
    /** Samples between two exact settings of the modulation phasors. */
    static constexpr int32_t anchorInterval = FdnLines::anchorInterval;

    /** Sizes the network for the rate; the rack completes the preparation (input path, settings).
        Allocates. */
    void prepare(double rate);
    /** Once per control block; also sets the pre-delay in samples. */
    void setParameters(const ReverbSettings& newSettings) noexcept;
    /** One pre-delayed mono sample in, one stereo sample out. */
    StereoSample processSample(double x) noexcept;
    /** n pre-delayed mono samples in, n stereo samples out: the same as n single samples. */
    void processBlock(const double* x, double* left, double* right, int n) noexcept;
    /** Clears everything that carries sound, the input path included; the modulation runs on. */
    void reset() noexcept;

    /** For the rack, before it runs a block through the input path and the network: when the
        block's input (left and right, n samples) is silent and so is everything the reverb holds
        (input high-pass, pre-delay ring, network), moves the reverb past the block without
        computing it and returns true: the block's output is exact zeros. Otherwise returns false
        and changes nothing that carries sound. */
    bool skipSilentBlock(const float* left, const float* right, int n) noexcept;

    /** True while the network rests: its input and its whole tail have been silent long enough
        that its output is exact zeros for as long as its input stays 0. */
    bool isResting() const noexcept { return quietRun >= restAfter; }

    /** Each line's target length for the rate and the size factor. */
    void setLineLengths() noexcept;
    /** Each line's band coefficients and per-pass gains for its length and the band times. */
    void setDecay() noexcept;

    double sampleRate = 48000.0;

    double networkRate = 48000.0;
    double t60Low = 2.0, t60Mid = 2.0, t60High = 1.2; // seconds
    double crossoverLow = 250.0, crossoverHigh = 4000.0;
    double modDepthMs = 0.3;
    double sizeFactor = 1.0;
    FdnLines lines;
    uint32_t writeCount = 0;  // every line writes at writeCount & its mask
    int32_t modCount = 0;     // samples since the last modulation anchor
    bool phasorsStale = false; // the phasors must be rebuilt from the anchor before the next use

    Biquad inputHighPass;
    std::vector<float> preDelayRing;
    int32_t preDelayMask = 0;
    int32_t preDelayWrite = 0;
    int32_t preDelaySamples = 0;
    ReverbSettings settings;
    float appliedSize = -1.0f;
    bool decayDirty = true;

    /** Skipping silent work can be turned off (tests compare both paths). */
    bool skipSilence = true;
    /** Samples skipped while resting, since preparation. */
    int64_t skippedSamples = 0;

private:
    /** Moves positions, glides and modulation past n samples of rest. */
    void rest(int n) noexcept;
    double modDepthSamples() const noexcept;

    int32_t quietRun = 0;     // consecutive samples with silent input, line outputs and band states
    int32_t restAfter = 1;    // the longest ring: after that many quiet samples every ring is at rest
    int32_t ringQuietRun = 0; // consecutive samples written into the pre-delay ring as exact zeros
};
} // namespace vf::synth
