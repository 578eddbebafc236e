#pragma once

#include "fx/Biquad.h"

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

/** One reverb output sample pair. */
struct StereoSample
{
    double left = 0.0;
    double right = 0.0;
};

/** One line of the reverb network: a power-of-two ring read at a slowly modulated fractional
    delay, and the per-pass gains of its three bands. */
struct FdnLine
{
    std::vector<double> buffer;
    int32_t mask = 0;
    int32_t writeIndex = 0;
    int32_t length = 0;          // target delay, samples
    double smoothedLength = 0.0; // delay in use; 0 snaps to `length` on the next sample
    double gainLow = 0.0, gainMid = 0.0, gainHigh = 0.0;
    double lowCoef = 0.0, lowState = 0.0;
    double highCoef = 0.0, highState = 0.0;
    double modPhase = 0.0, modStep = 0.0, modRate = 0.0;
};

/** The reverb of the last slot: 16 lines of prime lengths, each damped in three bands so lows,
    mids and highs decay in their own times, mixed back through a Hadamard matrix with a fixed
    permutation and signs. Mono in, stereo out (even lines left, odd lines right).

    It also carries its input path (150 Hz high-pass and pre-delay ring), which the rack runs
    itself. Everything recirculating is double precision. */
class FdnReverb
{
public:
    static constexpr int numLines = 16;
    /** Line lengths in samples at 48 kHz for a size factor of 1. */
    static constexpr int32_t primes[numLines] = {1399, 1511, 1637, 1777, 1913, 2081, 2251, 2447,
                                                 2647, 2879, 3109, 3373, 3659, 3967, 4297, 4657};
    /** The seed of the draws that give every line its modulation rate and start phase. */
    static constexpr uint32_t modulationSeed = 20261118u;

    /** Sizes the network for the rate; the rack completes the preparation (input path, settings).
        Allocates. */
    void prepare(double rate);
    /** Once per control block; also sets the pre-delay in samples. */
    void setParameters(const ReverbSettings& newSettings) noexcept;
    /** One pre-delayed mono sample in, one stereo sample out. */
    StereoSample processSample(double x) noexcept;
    /** Clears everything that carries sound, the input path included; the modulation runs on. */
    void reset() noexcept;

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
    FdnLine lines[numLines];

    Biquad inputHighPass;
    std::vector<float> preDelayRing;
    int32_t preDelayMask = 0;
    int32_t preDelayWrite = 0;
    int32_t preDelaySamples = 0;
    ReverbSettings settings;
    float appliedSize = -1.0f;
    bool decayDirty = true;
};

/** The fast Walsh-Hadamard transform of 16 values in place, scaled by 0.25 (orthonormal). */
void hadamard16(double (&v)[16]) noexcept;
} // namespace vf::synth
